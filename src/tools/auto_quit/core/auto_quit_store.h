#pragma once

// Auto Quit's one store: the settings, the table of tracked apps, the break
// holds and the activity log; and the decision loop that hides apps or asks
// them to quit once they have gone unused for their rule's time.

#include "kit/base/main_loop.h"
#include "tools/auto_quit/core/activity_signals.h"
#include "tools/auto_quit/core/auto_quit_log.h"
#include "tools/auto_quit/core/auto_quit_observers.h"
#include "tools/auto_quit/core/auto_quit_settings.h"

#include <QObject>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

namespace vantrel {

class LoginItemService;
class SystemPermissions;
class UserDefaults;
class WorkGate;

struct TrackedApp {
    struct Phase {
        enum class Kind { quitRequested, skipped, waiting, hiddenByVantrel, alreadyHidden, quitNotConfirmed };
        Kind kind = Kind::waiting;
        double since = 0;    // quitRequested
        double retryAt = 0;  // skipped
        std::int64_t attempt = 0;
        QString reason;
        bool unknown = false;
    };
    struct QuitAsked {
        double at = 0;
        bool reported = false;
    };

    std::int32_t pid = 0;
    QString bundleID;
    QString name;
    std::optional<QDateTime> launchDate;
    std::int64_t period = 0;
    std::optional<double> backgroundSince; // monotonic; none while in front
    Phase phase;
    std::set<QString> loggedSkips;
    std::optional<QuitAsked> quitAsked;
    // The store's lookup of this app's rule, good while the settings are
    // those of `revision` (a pass asks for it once per app per action).
    struct RuleMemo {
        std::uint64_t revision = 0;
        const AutoQuitRule* rule = nullptr;
        bool keptOpenOrSnoozed = false;
    };
    mutable RuleMemo ruleMemo;

    // The running app is this very process instance (pids are reused).
    bool isSame(const WorkspaceApp& app) const;
};

enum class LoginItemStatus { enabled, requiresApproval, notRegistered, notFound };

// The status line of one rule.
struct RuleStatus {
    enum class Tone { quiet, normal, done, attention };
    QString text;
    Tone tone = Tone::quiet;
    std::optional<double> due; // monotonic
    std::optional<QString> detail;
    bool operator==(const RuleStatus&) const = default;

    QString textAt(double now) const;
};

// "<prefix> until you resume", or " until " and the date (its day left out today).
QString untilText(const QDateTime& date, const QString& prefix, const QDateTime& now);
QString shortTimeText(const QDateTime& date);
QString abbreviatedDateText(const QDateTime& date);

class AutoQuitStore final : public QObject {
    Q_OBJECT
public:
    // Runs `job` off the main thread and hands its report to `done` on the main loop.
    using CheckRunner = std::function<void(std::function<ActivitySignals::Report()> job,
                                           std::function<void(ActivitySignals::Report)> done)>;

    struct Dependencies {
        MainLoop* loop = nullptr;
        UserDefaults* defaults = nullptr;
        Workspace* workspace = nullptr;
        SessionEvents* session = nullptr;
        SystemPermissions* permissions = nullptr;
        LoginItemService* loginItems = nullptr;
        ActivitySignals::Sources sources;
        QString applicationSupport;
        QString ownBundleID;
        // Defaults to a worker thread; tests may run checks on the loop.
        CheckRunner runChecks;
    };

    static constexpr int kActionsPerPass = 50;
    static constexpr double kHideCheckDelay = 0.8;
    static constexpr double kQuitCheckDelay = 15;
    static constexpr double kQuitAnswerWindow = 180;
    static constexpr double kLatenessLimit = 300;

    explicit AutoQuitStore(Dependencies deps, QObject* parent = nullptr);
    ~AutoQuitStore() override;

    const AutoQuitSettings& settings() const { return m_settings; }
    void setSettings(const AutoQuitSettings& settings);
    const std::map<std::int32_t, TrackedApp>& tracked() const { return m_tracked; }
    const std::vector<AutoQuitEvent>& events() const { return m_events; }
    const std::set<QString>& holds() const { return m_holds; }
    std::int64_t generation() const { return m_generation; }
    AutoQuitObservers& observers() { return *m_observers; }
    const AutoQuitObservers& observers() const { return *m_observers; }
    MainLoop& loop() const { return *m_deps.loop; }
    double monotonicNow() const;
    QDateTime wallNow() const;

    std::function<void()> openPage = [] {};

    bool isActive() const;
    std::vector<TrackedApp> trackedApps(const QString& bundleID) const;

    // Operations of the page, the menu items, the directory and links.
    void pause(std::optional<std::int64_t> minutes);
    void pauseUntilTomorrow();
    void resume();
    void snooze(const QString& bundleID, std::optional<std::int64_t> minutes);
    void unsnooze(const QString& bundleID);
    void selectProfile(const QString& id);
    QString addProfile(const QString& name, const std::optional<AutoQuitProfile>& copyOf = std::nullopt);
    void renameProfile(const QString& id, const QString& name);
    void deleteProfile(const QString& id);
    QString uniqueProfileName(const QString& name) const;
    void addRule(const AppIdentity& app);
    void updateRule(const AutoQuitRule& rule);
    void removeRule(const QString& id);
    void clearLog();

    // Events of the observers.
    void handleAppEvent(AutoQuitObservers::AppEvent event, const WorkspaceApp& app);
    void handleSessionEvent(AutoQuitObservers::SessionChange event);

    // The decision loop.
    void scheduleNextCheck();
    std::optional<double> dueTime(const TrackedApp& app) const;
    // dueTime() split in two: the bookkeeping alone, and whether the app is
    // still there to act on (a workspace query, the costly half).
    // The active profile's rule for an app, as AutoQuitSettings::rule() finds it, through the index.
    std::optional<AutoQuitRule> ruleCopy(const QString& bundleID) const;
    std::optional<double> dueByRule(const TrackedApp& app) const;
    bool canActOn(const TrackedApp& app) const;
    std::optional<std::int32_t> nextDueApp() const;
    std::optional<QString> blocker(const TrackedApp& app, const AutoQuitRule& rule) const;
    bool isDeciding() const { return m_deciding; }
    bool hasTimer() const;
    void handleLink(const QString& link);

    std::optional<WorkspaceApp> runningApp(const AutoQuitEvent& event) const;
    bool canShowAgain(const AutoQuitEvent& event) const;
    void showAgain(const AutoQuitEvent& event);

    // Rule status and the tool's one-line summary.
    RuleStatus status(const AutoQuitRule& rule) const;
    QString summary() const;

    // Login item and Accessibility, as the page reads and asks.
    LoginItemStatus loginItemStatus() const;
    std::function<LoginItemStatus()> loginItemStatusOverride; // test doubles
    void openAtLogin();
    void openLoginItemsSettings();
    bool isAccessibilityTrusted() const;
    void requestAccessibility();
    void openAccessibilitySettings();
    bool audioCheckSupported() const;
    std::vector<WorkspaceApp> manageableRunningApps() const { return m_observers->manageableRunningApps(); }

    void waitForLogWrites() const { m_log.waitForWrites(); }

Q_SIGNALS:
    void changed();

private:
    void settingsChanged(const AutoQuitSettings& old);
    void reactToSettingsChange(const AutoQuitSettings& old);
    void editSettings(const std::function<void(AutoQuitSettings&)>& edit);
    // The active profile's rule of an app without a search of the list (a
    // decision pass asks for every tracked app, again for each action).
    void indexRules();
    const AutoQuitRule* activeRule(const QString& bundleID) const;
    void startOrStop();
    void trackRunningApps();
    void track(const WorkspaceApp& app);
    void breakBegan();
    void breakEnded();
    void restartAllCountdowns();
    void restartCountdowns(const QString& bundleID);
    void restartCountdown(std::int32_t pid);
    void restartEntry(TrackedApp& app);
    bool screenIsLocked() const;

    void timerFired();
    void requestDecision();
    void continueDeciding();
    void afterAct();
    // True while an activity check runs; its end continues the pass.
    bool act(std::int32_t pid);
    void finishAct(std::int32_t pid, const AutoQuitRule& rule, const ActivitySignals::Report& report);
    void hide(std::int32_t pid, const QString& reason);
    void askToQuit(std::int32_t pid, const QString& reason);
    void skip(std::int32_t pid, const QString& reason, bool unknown);
    void appTerminated(const WorkspaceApp& app);
    bool isTerminated(const TrackedApp& app) const;
    void log(const TrackedApp& app, AutoQuitEvent::Kind kind, const QString& reason);
    void publishEvents();

    Dependencies m_deps;
    AutoQuitSettings m_settings;
    std::unordered_map<QString, std::size_t> m_ruleIndex;
    std::uint64_t m_rulesRevision = 0; // changes with every settings change; 0 is never current
    std::optional<QByteArray> m_unreadableSettings;
    std::map<std::int32_t, TrackedApp> m_tracked;
    std::vector<AutoQuitEvent> m_events;
    std::set<QString> m_holds;
    std::unique_ptr<AutoQuitObservers> m_observers;
    AutoQuitLog m_log;
    std::int64_t m_generation = 0;
    ScopedTimer m_timer;
    bool m_deciding = false;
    bool m_decideAgain = false;
    int m_actions = 0;
    std::optional<double> m_breakStarted;
    std::map<std::int32_t, QString> m_quitReasons;
    std::unique_ptr<WorkGate> m_gate;
};

} // namespace vantrel
