#pragma once

#include "kit/catalog/tool_id.h"
#include "model/directory/tool_hooks.h"
#include "model/directory/tool_reader.h"
#include "model/navigation/sidebar_item.h"

#include <QPointer>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

class AppNavigator;
class AppSettingsStore;
class Clock;
class PermissionCenter;

// Answers, for any tool, what the app's surfaces ask without knowing its
// store: is it offered on this Mac, is it on, switch it, open its page, its
// status line, issues, pause and activity lines, and the app's quick
// actions. Nothing is cached: every answer is read anew from the stores,
// and changed() fires when any of them changes. Main thread only.
class ToolDirectory final : public ToolReader {
    Q_OBJECT

public:
    struct Members {
        AppNavigator* navigator = nullptr;
        PermissionCenter* permissions = nullptr;
        AppSettingsStore* appSettings = nullptr; // optional
        const Clock* clock = nullptr;
        MachineFacts machine;
    };

    // Installs the permission centre's helper-state and open-Battery-Care actions.
    explicit ToolDirectory(Members members, QObject* parent = nullptr);
    ~ToolDirectory() override;

    AppNavigator& navigator() const override { return *m_members.navigator; }
    PermissionCenter& permissions() const { return *m_members.permissions; }
    AppSettingsStore* appSettings() const { return m_members.appSettings; }

    // A store joins: its tool becomes available. `store`, when given, is
    // followed through its changed() signal, and its destruction takes the
    // tool out again.
    void registerTool(ToolID tool, ToolHooks hooks, QObject* store = nullptr);
    void unregisterTool(ToolID tool);
    bool isRegistered(ToolID tool) const;

    // The global-shortcut catalogue's entries of one tool.
    void setShortcutEntries(std::function<std::vector<ToolShortcutEntry>(ToolID)> provider);

    // What the machine offers: a connected trackpad now; a battery, read once.
    bool hasTrackpad() const override;
    bool hasBattery() const override { return batteryFlag(); }

    // Visibility and switching.
    bool isAvailable(ToolID tool) const override;
    // The rule behind isAvailable for any machine and any set of stores: not
    // held back, the trackpad or battery it needs is there, and its store
    // (for a parent page, one of its parts') is registered.
    // The machine's facts are asked only for the tools that need them.
    static bool isAvailable(ToolID tool, const MachineFacts& machine, const std::function<bool(ToolID)>& isRegistered);
    // Whether the tool has an on/off switch at all (a fixed fact of the tool).
    static bool hasSwitch(ToolID tool);
    // Nothing for a tool without a switch.
    std::optional<bool> isOn(ToolID tool) const override;
    void setOn(bool on, ToolID tool) override;
    // Held-back and unbuilt tools open the overview instead.
    void open(const SidebarItem& item) override;

    // Issues, notes, quick actions.
    std::vector<ToolIssue> issues(ToolID tool) const override;
    std::optional<QString> pausedNote(ToolID tool) const override;
    std::optional<QString> activityNote(ToolID tool) const override;
    std::vector<QuickAction> quickActions() const override;

    // "Paused until …", "Paused", or none for no date or a past one.
    static std::optional<QString> pauseLine(const std::optional<QDateTime>& until, const QDateTime& now,
                                            const QLocale& locale);

public Q_SLOTS:
    // The connected trackpads changed.
    void trackpadsChanged() { Q_EMIT changed(); }

private:
    const ToolHooks* hooks(ToolID tool) const;
    bool batteryFlag() const;
    void appendOwnIssues(ToolID tool, std::vector<ToolIssue>& out) const;
    std::vector<ToolShortcutEntry> shortcutEntries(ToolID tool) const;
    std::optional<QuickAction> makeQuickAction(const QString& id, ToolID tool, const QString& title,
                                               const QString& symbol) const;

    Members m_members;
    std::map<ToolID, ToolHooks> m_tools;
    std::map<ToolID, std::vector<QMetaObject::Connection>> m_connections;
    std::function<std::vector<ToolShortcutEntry>(ToolID)> m_shortcutEntries;
    mutable std::optional<bool> m_battery;
};

} // namespace vantrel
