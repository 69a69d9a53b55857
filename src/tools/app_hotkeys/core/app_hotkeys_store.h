#pragma once

// The App Shortcuts store: the bindings and the pause switch, one hot key
// per binding that is on, in scope and free of clashes, a status per
// binding, the app each binding resolves to and each binding's last run.
// Main thread only.

#include "kit/services/shortcuts/shortcut_registry.h"
#include "tools/app_hotkeys/core/app_binding.h"
#include "tools/app_hotkeys/core/app_launcher.h"
#include "tools/app_hotkeys/core/app_resolver.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vantrel {

class HotKey;
class HotKeyRegistry;
class KeyboardLayouts;
class LaunchServices;
class MainLoop;
class UserDefaults;
class WorkGate;
class Workspace;

struct BindingStatus {
    enum class Kind { failed, active, waiting, off, paused };
    Kind kind = Kind::off;
    QString message; // failed only

    static BindingStatus failed(QString message) { return {Kind::failed, std::move(message)}; }
    static BindingStatus of(Kind kind) { return {kind, {}}; }
    bool operator==(const BindingStatus&) const = default;
};

struct LastRun {
    HotkeyOutcome outcome;
    QDateTime date;
    bool operator==(const LastRun&) const = default;
};

// A toast the store posts: source "appShortcuts", normal priority, one action.
struct AppShortcutsToast {
    QString text;
    QString symbol;
    QString actionTitle;
    std::function<void()> action;
};

// What the relink panel shows.
struct RelinkPanel {
    QString message;
    QString prompt;
    QString startFolder;
};

class AppHotkeysStore final : public QObject {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFirstNumber = 1000;
    static constexpr std::uint32_t kLastNumber = 1999;
    static constexpr double kRestoreReportDelay = 2.0;
    static inline const QString kOwnerName = QStringLiteral("App Shortcuts");
    static inline const QString kToastSource = QStringLiteral("appShortcuts");

    struct Dependencies {
        MainLoop* loop = nullptr;
        UserDefaults* defaults = nullptr;
        Workspace* workspace = nullptr;
        LaunchServices* launchServices = nullptr;
        HotKeyRegistry* hotKeys = nullptr;
        ShortcutRegistry* shortcuts = nullptr;
        const KeyboardLayouts* layouts = nullptr;
        ResolverPlaces places;
        std::int32_t ownProcessId = 0;
        std::function<void()> activateSelf;
        std::function<void(const AppShortcutsToast&)> showToast;
        // Runs work off the main thread; default: the shared thread pool.
        std::function<void(std::function<void()>)> background;
        // The relink panel: the app bundle the user chose; none when cancelled.
        std::function<std::optional<QString>(const RelinkPanel&)> chooseApp;
    };

    explicit AppHotkeysStore(Dependencies deps, QObject* parent = nullptr);
    ~AppHotkeysStore() override;

    // ---- state
    const AppHotkeysSettings& settings() const { return m_settings; }
    void setSettings(const AppHotkeysSettings& settings);
    const std::map<QUuid, BindingStatus>& statuses() const { return m_statuses; }
    const std::map<QUuid, Resolution>& resolutions() const { return m_resolutions; }
    const std::map<QUuid, LastRun>& lastRuns() const { return m_lastRuns; }
    std::optional<QUuid> highlighted() const { return m_highlighted; }
    void setHighlighted(std::optional<QUuid> id);
    bool wantsNewBinding() const { return m_wantsNewBinding; }
    void setWantsNewBinding(bool wants);
    std::int64_t pressCount() const { return m_pressCount; }
    int restoreProblems() const { return m_restoreProblems; }
    bool isRecording() const { return m_isRecording; }
    AppLauncher& launcher() { return *m_launcher; }
    const KeyboardLayouts* layouts() const { return m_deps.layouts; }

    std::function<void()> openPage = [] {};
    std::function<std::vector<LabelledCombo>()> otherToolShortcuts = [] { return std::vector<LabelledCombo>{}; };

    BindingStatus status(const QUuid& id) const;
    void togglePause();
    int problemCount() const;
    // The bindings that are on, labelled for other tools' clash messages.
    std::vector<LabelledCombo> ownedShortcuts() const;
    // ⌥⌘S: the combination text of every message.
    QString comboText(const KeyCombo& combo) const;

    // ---- registration and scope
    void refresh();
    void beginRecording();
    void endRecording();
    void frontmostAppChanged();
    void shutDown();
    std::optional<std::uint32_t> nextFreeID();
    QString registrationProblem(const KeyCombo& combo, std::int32_t status) const;
    std::optional<QString> ownerName(const KeyCombo& combo) const;
    void handlePress(const QUuid& id);
    // The hot-key numbers in use.
    const std::set<std::uint32_t>& usedIDs() const { return m_usedIDs; }
    bool hasHotKey(const QUuid& id) const { return m_hotKeys.contains(id); }

    // ---- validation and clashes
    std::optional<QString> save(const AppBinding& binding);
    std::optional<QString> setEnabled(bool on, const QUuid& id);
    void remove(const QUuid& id);
    std::optional<QString> problem(const KeyCombo& combo, const HotkeyScope& scope,
                                   const std::optional<QUuid>& excluding) const;

    // ---- runs, resolution, relinking
    void run(const AppBinding& binding, bool showsProblems);
    void show(const QUuid& id);
    void resolveApps();
    void relink(const QUuid& id);
    void revealInFileViewer(const QString& path);
    // The app picker's list: installed apps plus the running regular apps and
    // `current`, scanned off the main thread; `running` holds the running
    // apps' resolved paths. `done` runs on the main thread.
    struct InstalledAppsLoad {
        std::vector<InstalledApp> apps;
        QSet<QString> running;
    };
    void loadInstalledApps(const std::optional<QString>& current, std::function<void(InstalledAppsLoad)> done);

Q_SIGNALS:
    void changed();

private:
    struct Registered {
        std::unique_ptr<HotKey> hotKey;
        KeyCombo combo;
        std::uint32_t number = 0;
    };

    void settingsDidChange(const AppHotkeysSettings& previous);
    std::optional<QString> registerBinding(const AppBinding& binding);
    void unregister(const QUuid& id);
    std::optional<QString> frontmostBundleID() const;
    void reportRestoreProblems();
    void postToast(const QString& text, const QString& actionTitle, std::function<void()> action);
    void setResolutions(std::map<QUuid, Resolution> resolutions);

    Dependencies m_deps;
    std::unique_ptr<WorkGate> m_gate;
    AppHotkeysSettings m_settings;
    std::optional<QByteArray> m_unreadable;
    std::map<QUuid, BindingStatus> m_statuses;
    std::map<QUuid, Resolution> m_resolutions;
    std::map<QUuid, LastRun> m_lastRuns;
    std::optional<QUuid> m_highlighted;
    bool m_wantsNewBinding = false;
    std::int64_t m_pressCount = 0;
    int m_restoreProblems = 0;
    std::unique_ptr<AppLauncher> m_launcher;
    std::map<QUuid, Registered> m_hotKeys;
    std::set<std::uint32_t> m_usedIDs;
    bool m_isRecording = false;
    bool m_shutDown = false;
    std::uint64_t m_appObserver = 0;
};

} // namespace vantrel
