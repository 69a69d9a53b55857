#pragma once

// A tool reader double for the shell's tests: trackpad and battery switches,
// on/off per tool and scripted issues. Availability and which tools have a
// switch are the tool directory's own rules.

#include "model/directory/tool_directory.h"
#include "model/directory/tool_reader.h"
#include "model/navigation/app_navigator.h"

#include <map>

namespace vantrel::testing {

class FakeToolReader final : public ToolReader {
public:
    bool trackpad = true;
    bool battery = true;
    std::map<ToolID, bool> on;
    std::map<ToolID, std::vector<ToolIssue>> issueTable;
    std::vector<std::pair<ToolID, bool>> switched;
    std::vector<SidebarItem> opened;
    mutable AppNavigator appNavigator;

    bool hasTrackpad() const override { return trackpad; }
    bool hasBattery() const override { return battery; }
    std::optional<bool> isOn(ToolID tool) const override {
        if (!ToolDirectory::hasSwitch(tool)) return std::nullopt;
        auto it = on.find(tool);
        return it == on.end() ? false : it->second;
    }
    void setOn(bool value, ToolID tool) override {
        switched.emplace_back(tool, value);
        on[tool] = value;
        Q_EMIT changed();
    }
    // The directory's own rule, with every store registered.
    bool isAvailable(ToolID tool) const override {
        const MachineFacts machine{[this] { return trackpad; }, [this] { return battery; }};
        return ToolDirectory::isAvailable(tool, machine, [](ToolID) { return true; });
    }
    void open(const SidebarItem& item) override { opened.push_back(item); }
    AppNavigator& navigator() const override { return appNavigator; }
    std::vector<ToolIssue> issues(ToolID tool) const override {
        auto it = issueTable.find(tool);
        return it == issueTable.end() ? std::vector<ToolIssue>{} : it->second;
    }
    std::optional<QString> pausedNote(ToolID) const override { return std::nullopt; }
    std::optional<QString> activityNote(ToolID) const override { return std::nullopt; }
    std::vector<QuickAction> quickActions() const override { return {}; }

    void addIssue(ToolIssue issue) {
        issueTable[issue.tool].push_back(issue);
        Q_EMIT changed();
    }
};

inline ToolIssue permissionIssue(ToolID tool, AppPermission permission) {
    return {tool, ToolIssue::Kind::permission(permission), QStringLiteral("Needs ") + title(permission) + QLatin1Char('.')};
}
inline ToolIssue problemIssue(ToolID tool, const QString& text) { return {tool, ToolIssue::Kind::problem(), text}; }
inline ToolIssue shortcutIssue(ToolID tool) {
    return {tool, ToolIssue::Kind::shortcuts(), QStringLiteral("A shortcut can't be used.")};
}

} // namespace vantrel::testing
