#pragma once

#include "kit/testing/test_environment.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "model/navigation/sidebar_item.h"
#include "tools/command_bar/catalogue/command_catalogue.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <set>

namespace vantrel::testing {

// A directory double: every tool counts as built unless `unbuilt` names it;
// held-back tools stay out by the directory's own rule.
class CatalogueDirectory final : public ToolReader {
public:
    bool trackpad = true;
    bool battery = true;
    std::set<ToolID> unbuilt;
    std::map<ToolID, bool> on;
    std::vector<std::pair<ToolID, bool>> switched;
    std::vector<SidebarItem> opened;
    std::vector<QuickAction> actions;
    mutable AppNavigator appNavigator;

    bool hasTrackpad() const override { return trackpad; }
    bool hasBattery() const override { return battery; }
    bool isAvailable(ToolID tool) const override {
        const MachineFacts machine{[this] { return trackpad; }, [this] { return battery; }};
        return ToolDirectory::isAvailable(tool, machine, [this](ToolID t) { return !unbuilt.contains(t); });
    }
    std::optional<bool> isOn(ToolID tool) const override {
        if (!ToolDirectory::hasSwitch(tool)) return std::nullopt;
        auto it = on.find(tool);
        return it == on.end() ? false : it->second;
    }
    void setOn(bool value, ToolID tool) override {
        switched.emplace_back(tool, value);
        on[tool] = value;
    }
    void open(const SidebarItem& item) override { opened.push_back(item); }
    AppNavigator& navigator() const override { return appNavigator; }
    std::vector<ToolIssue> issues(ToolID) const override { return {}; }
    std::optional<QString> pausedNote(ToolID) const override { return std::nullopt; }
    std::optional<QString> activityNote(ToolID) const override { return std::nullopt; }
    std::vector<QuickAction> quickActions() const override { return actions; }
};

inline QStringList ids(const std::vector<VantrelCommand>& commands) {
    QStringList out;
    for (const auto& c : commands) out << c.id;
    return out;
}

inline QStringList titles(const std::vector<VantrelCommand>& commands) {
    QStringList out;
    for (const auto& c : commands) out << c.title;
    return out;
}

inline const VantrelCommand* findCommand(const std::vector<VantrelCommand>& commands, const QString& id) {
    auto it = std::find_if(commands.begin(), commands.end(), [&](const VantrelCommand& c) { return c.id == id; });
    return it == commands.end() ? nullptr : &*it;
}

inline VantrelCommand plainCommand(const QString& id, const QString& title, QStringList keywords = {},
                                   bool onlyWhenSearched = false) {
    VantrelCommand c;
    c.id = id;
    c.title = title;
    c.keywords = std::move(keywords);
    c.onlyWhenSearched = onlyWhenSearched;
    c.run = [] {};
    return c;
}

} // namespace vantrel::testing
