#pragma once

// A tool directory double for the shell's tests: trackpad and battery
// switches, on/off per tool and scripted issues.

#include "model/directory/tool_directory.h"
#include "shell/shell_directory.h"

#include <map>

namespace vantrel::testing {

class FakeShellDirectory final : public ShellDirectory {
public:
    bool trackpad = true;
    bool battery = true;
    std::map<ToolID, bool> on;
    std::map<ToolID, std::vector<ShellIssue>> issueTable;
    std::vector<std::pair<ToolID, bool>> switched;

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
    std::vector<ShellIssue> issues(ToolID tool) const override {
        auto it = issueTable.find(tool);
        return it == issueTable.end() ? std::vector<ShellIssue>{} : it->second;
    }

    void addIssue(ShellIssue issue) {
        issueTable[issue.tool].push_back(issue);
        Q_EMIT changed();
    }
};

inline ShellIssue permissionIssue(ToolID tool, AppPermission permission) {
    return {tool, ShellIssue::Kind::permission, permission, QStringLiteral("Needs ") + title(permission) + QLatin1Char('.')};
}
inline ShellIssue problemIssue(ToolID tool, const QString& text) {
    return {tool, ShellIssue::Kind::problem, std::nullopt, text};
}
inline ShellIssue shortcutIssue(ToolID tool) {
    return {tool, ShellIssue::Kind::shortcuts, std::nullopt, QStringLiteral("A shortcut can't be used.")};
}

} // namespace vantrel::testing
