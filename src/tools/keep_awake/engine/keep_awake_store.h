#pragma once

#include "kit/base/main_loop.h"
#include "model/shortcuts/shortcut_stores.h"
#include "platform/permissions/system_permissions.h"
#include "tools/battery_care/battery_care.h"
#include "tools/keep_awake/engine/keep_awake_settings.h"
#include "tools/keep_awake/engine/power_assertions.h"
#include "tools/keep_awake/engine/sleep_guard.h"
#include "tools/keep_awake/keep_awake.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QThreadPool;

namespace vantrel {

class AISessionScanner;
class ClaudeSessionsWatcher;
class HotKey;
class HotKeyRegistry;
class LidHelper;
class MainLoop;
class ProcessTable;
class SessionEvents;
class SleepCountdown;
class UserDefaults;
class VantrelNotifier;
class WorkGate;
class Workspace;
struct BatteryCareLink;

// Keep Awake's one store: the manual session, the app rules and the AI
// watches that hold the machine awake, battery protection, the power
// assertions, the agent-session scan, lid-closed mode and the last-stop note.
// Main thread only; scans and system calls that may block run on the
// background runner and come back through the loop.
class KeepAwakeStore final : public QObject, public FixedShortcutStore {
    Q_OBJECT
public:
    static constexpr const char* kAssertionName = "Keep Awake in Vantrel";
    static constexpr std::uint32_t kHotKeyLabel = 4;

    struct Manual {
        std::optional<QDateTime> endsAt; // none: until turned off
        bool operator==(const Manual&) const = default;
    };
    struct AIWatch {
        QString id;
        QString label;
        bool sawWork = false;
        std::optional<QDateTime> quietSince;
        bool operator==(const AIWatch&) const = default;
    };
    struct PendingSleep {
        int generation = 0;
        QString what;
        QString time;
        bool operator==(const PendingSleep&) const = default;
    };
    struct Ending {
        QString label;
        KeepAwakeSleepGuard::Completion completion;
    };
    enum class Hold : std::uint8_t { manual, ai, apps };

    struct Dependencies {
        MainLoop* loop = nullptr;
        UserDefaults* defaults = nullptr;
        PowerSources* power = nullptr;
        Workspace* workspace = nullptr;
        SessionEvents* session = nullptr;
        const ProcessTable* processes = nullptr;
        HotKeyRegistry* hotKeys = nullptr;
        VantrelNotifier* notifier = nullptr;
        LidHelper* lidHelper = nullptr;
        // Battery Care's link while its store runs; none otherwise.
        std::function<const BatteryCareLink*()> batteryCare;
        // The user's home, where Claude Code keeps its files.
        QString home;
        std::int32_t ownPid = 0;
        // Where blocking work runs (scans, assertions); unset: inline, or
        // with `threaded` one worker thread of the store's own.
        BackgroundRunner background;
        bool threaded = false;
        // The lid helper when the store owns it.
        std::shared_ptr<LidHelper> ownedLidHelper;
        // The display name of an app by bundle identifier; unset: the workspace's name.
        std::function<QString(const QString& bundleID)> appName;
        // The notification click: show the AI sessions section.
        std::function<void()> showSessions;
    };

    explicit KeepAwakeStore(Dependencies deps, QObject* parent = nullptr);
    ~KeepAwakeStore() override;

    // Observed state.
    const KeepAwakeSettings& settings() const { return m_settings; }
    void setSettings(const KeepAwakeSettings& settings);
    const std::optional<Manual>& manual() const { return m_manual; }
    const QStringList& openApps() const { return m_openApps; }
    bool appsDismissed() const { return m_appsDismissed; }
    bool isOn() const { return m_isOn; }
    const std::optional<QString>& lastStop() const { return m_lastStop; }
    const PowerSource::State& power() const { return m_power; }
    const std::optional<QString>& shortcutProblem() const { return m_shortcutProblem; }
    const std::vector<AISession>& aiSessions() const { return m_aiSessions; }
    const std::vector<AIWatch>& aiWatches() const { return m_aiWatches; }
    const std::optional<PendingSleep>& pendingSleep() const { return m_pendingSleep; }
    bool lidAwakeHeld() const { return m_lidAwakeHeld; }
    const std::optional<QString>& lidProblem() const { return m_lidProblem; }
    const std::optional<QStringList>& otherHolds() const { return m_otherHolds; }
    // The system refused the assertion while Keep Awake is on.
    const std::optional<QString>& holdProblem() const { return m_holdProblem; }
    const std::vector<Ending>& aiEndings() const { return m_aiEndings; }
    bool hasInternalBattery() const { return m_hasBattery; }

    // Manual sessions, app rules, holds.
    void startManual(std::optional<int> minutes);
    void addTime(int minutes);
    void turnOff();
    void dismissApps();
    void stopManualSession();
    void stopAIWatching();
    void clearLastStop();
    void applyHolds();
    std::vector<Hold> activeHolds() const;
    std::optional<QString> holdSummary() const;
    QString aiSummary() const;
    std::optional<QString> batteryStopReason() const;
    struct HoldParts {
        bool manual = false;
        QStringList aiLabels;
        QStringList appNames;
    };
    HoldParts holdParts() const;
    KeepAwakeSleepGuard::Snapshot otherHoldsSnapshot(bool includeLid) const;
    // Reads every process's assertions (in the background) and updates otherHolds.
    void refreshOtherHolds();
    QString displayName(const QString& bundleID) const;

    // AI sessions.
    void refreshSessions();
    void watch(const AISession& session);
    void stopWatching(const QString& id);
    bool isWatching(const QString& id) const;
    std::vector<AISession> watchedSessions() const;
    void setTellsWhenAgentsNeedYou(bool on);
    // Views that show sessions count themselves here while visible.
    void pageShown();
    void pageHidden();
    int pagesShowing() const { return m_pagesShowing; }

    // Pending sleep and its countdown.
    void beginPendingSleep(const QString& what, const QString& time);
    void cancelPendingSleep(const KeepAwakeSleepGuard::Ending& ending);
    SleepCountdown& countdown() { return *m_countdown; }
    std::function<void(std::function<void(bool)>)> sleepDispatcher;
    std::function<std::optional<std::vector<PowerAssertionRecord>>()> outsideAssertionsReader;

    // Lid-closed mode.
    void setKeepsRunningWithLidClosed(bool on);
    void updateLidAwake(bool want);
    bool appsMayHoldLid() const;
    ChargeOrigin holdOrigin() const;
    void installLidHelper();
    BatteryHelperInstallState lidHelperInstallState() const;

    // The global shortcut (slot 0 of the keepAwake fixed store).
    void registerShortcut();
    std::optional<KeyCombo> shortcut(int slot) const override;
    void setShortcut(int slot, const std::optional<KeyCombo>& combo, bool cleared) override;
    std::optional<QString> shortcutProblem(int slot) const override;
    void unregisterHotKey(int slot) override;
    void suspendShortcuts() override;
    void registerShortcuts() override;

    // The time of day in the short style, as every note shows it.
    static QString shortTime(const QDateTime& date);
    QDateTime now() const;
    MainLoop& loop() const { return m_loop; }

Q_SIGNALS:
    void changed();

private:
    template <class T>
    void setObserved(T& field, const T& value);
    void settingsDidSet(const KeepAwakeSettings& old);
    void scheduleEnd();
    void checkManualEnd();
    void countdownFinished(int generation);
    void countdownCancelled(int generation);
    void scanPass();
    void applyScan(std::vector<AISession> sessions);
    void notifyAgents(const std::vector<AISession>& old, const std::vector<AISession>& fresh);
    void updateWatches();
    void watchesEnded(const std::vector<std::pair<AIWatch, std::optional<AISession>>>& ended);
    QSet<QString> runningBundleIDs() const;
    QStringList insideHolds(bool includeLid) const;
    void runBackground(std::function<void()> job);
    void post(std::function<void()> work);
    // Lid-closed mode.
    void lidRequest(bool wanted, ChargeOrigin origin, bool mayAsk, bool oldHeld, bool allowed);
    QString lidFailureText(bool neededAdministrator, const std::optional<QString>& problem, bool forApps) const;
    void startLidWatch();
    void lidRecover();

    Dependencies m_deps;
    MainLoop& m_loop;
    std::shared_ptr<bool> m_alive;
    std::unique_ptr<WorkGate> m_gate;
    std::unique_ptr<QThreadPool> m_pool;

    KeepAwakeSettings m_settings;
    std::optional<Manual> m_manual;
    QStringList m_openApps;
    bool m_appsDismissed = false;
    bool m_isOn = false;
    std::optional<QString> m_lastStop;
    PowerSource::State m_power;
    std::optional<QString> m_shortcutProblem;
    std::vector<AISession> m_aiSessions;
    std::vector<AIWatch> m_aiWatches;
    std::optional<PendingSleep> m_pendingSleep;
    bool m_lidAwakeHeld = false;
    std::optional<QString> m_lidProblem;
    std::optional<QStringList> m_otherHolds = QStringList();
    std::optional<QString> m_holdProblem;

    std::unique_ptr<PowerAssertions> m_assertions;
    std::unique_ptr<PowerSource> m_powerSource;
    std::unique_ptr<HotKey> m_hotKey;
    ScopedTimer m_endTask;
    std::vector<std::uint64_t> m_appObservers;
    std::vector<std::uint64_t> m_sessionObservers;
    std::unique_ptr<AISessionScanner> m_scanner;
    std::unique_ptr<ClaudeSessionsWatcher> m_sessionsWatcher;
    ScopedTimer m_scanTask;
    ScopedTimer m_refreshTask;
    bool m_refreshQueued = false;
    bool m_scanRunning = false;
    int m_pagesShowing = 0;
    bool m_scannedOnce = false;
    bool m_lidAwakeWanted = false;
    ScopedTimer m_lidTask;
    std::optional<bool> m_lidWasClosed;
    ChargeOrigin m_manualOrigin = ChargeOrigin::interactive;
    ChargeOrigin m_aiWatchOrigin = ChargeOrigin::interactive;
    ChargeOrigin m_lidRequestedOrigin = ChargeOrigin::keepAwake;
    bool m_lidHeldForApps = false;
    bool m_lidPromptPending = false;
    std::unique_ptr<SleepCountdown> m_countdown;
    int m_sleepGeneration = 0;
    int m_sleepCountdownSeconds = 60;
    std::vector<Ending> m_aiEndings;
    bool m_heldScreenOn = true;
    bool m_holding = false; // assertions asked for and not released since
    int m_holdGeneration = 0;
    bool m_hasBattery = false;
};

} // namespace vantrel
