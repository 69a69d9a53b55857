#include "shell/tool_directory_bridge.h"

#include "model/directory/tool_directory.h"
#include "model/shortcuts/global_shortcut.h"

namespace vantrel {

ToolDirectoryBridge::ToolDirectoryBridge(ToolDirectory& directory, QObject* parent)
    : ShellDirectory(parent), m_directory(directory) {
    connect(&directory, &ToolDirectory::changed, this, &ShellDirectory::changed);
}

bool ToolDirectoryBridge::hasTrackpad() const { return m_directory.hasTrackpad(); }
bool ToolDirectoryBridge::hasBattery() const { return m_directory.hasBattery(); }
bool ToolDirectoryBridge::isAvailable(ToolID tool) const { return m_directory.isAvailable(tool); }
std::optional<bool> ToolDirectoryBridge::isOn(ToolID tool) const { return m_directory.isOn(tool); }
void ToolDirectoryBridge::setOn(bool on, ToolID tool) { m_directory.setOn(on, tool); }

std::vector<ShellIssue> ToolDirectoryBridge::issues(ToolID tool) const {
    std::vector<ShellIssue> out;
    for (const ToolIssue& issue : m_directory.issues(tool)) {
        ShellIssue s;
        s.tool = issue.tool;
        s.text = issue.text;
        if (auto permission = issue.kind.permissionValue()) {
            s.kind = ShellIssue::Kind::permission;
            s.permission = permission;
        } else if (issue.kind == ToolIssue::Kind::shortcuts()) {
            s.kind = ShellIssue::Kind::shortcuts;
        } else {
            s.kind = ShellIssue::Kind::problem;
        }
        out.push_back(std::move(s));
    }
    return out;
}

ShortcutServices shortcutServices(std::shared_ptr<ShortcutStores> stores, const KeyboardLayouts* layouts,
                                  QObject* source) {
    ShortcutServices services;
    services.layouts = layouts;
    services.source = source;
    services.catalogue = [stores](ToolID tool) {
        std::vector<ShortcutEntry> out;
        for (const GlobalShortcut& g : GlobalShortcut::catalogue(tool, stores)) {
            ShortcutEntry e;
            e.id = g.id;
            e.tool = g.tool;
            e.title = g.title;
            e.group = g.group;
            e.clashName = g.clashName;
            e.get = g.get;
            if (g.set) e.set = [set = g.set](std::optional<KeyCombo> combo) { set(combo); };
            e.defaultCombo = g.defaultCombo;
            e.suspend = g.suspend;
            e.resume = g.resume;
            e.problem = g.problem;
            // The catalogue's own check covers the entry's rule, its tool's
            // other shortcuts and the app-wide clashes.
            e.validate = [g, stores](const KeyCombo& combo) { return GlobalShortcut::clashProblem(combo, g, stores); };
            e.note = g.note;
            out.push_back(std::move(e));
        }
        return out;
    };
    return services;
}

} // namespace vantrel
