#pragma once

// Battery Care's one store: the settings and their one door to the charge
// helper, the battery reading and its timers, the helper's state, the
// requests of links, the command line and agents, and the agent log.

#include "platform/power/power_sources.h"
#include "shared/charge/charge_messages.h"
#include "tools/battery_care/battery_care.h"
#include "tools/battery_care/services/battery_helper_client.h"
#include "tools/battery_care/services/energy.h"
#include "kit/services/batteries/mobile_battery.h"
#include "tools/battery_care/store/battery_care_settings.h"
#include "tools/battery_care/store/battery_history.h"
#include "tools/battery_care/store/trip_calendar.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QUrl>
#include <map>
#include <memory>

namespace vantrel {

class Alerts;
struct AlertRequest;
class ProcFolder;
class ChargeHelperService;
class MainLoop;
class PowerSources;
class ProcessRunner;
class UserDefaults;
class Workspace;

struct HealthSummary {
    QString title;
    QString message;
    bool isWarning = false;
    bool operator==(const HealthSummary&) const = default;
};

class BatteryCareStore final : public QObject {
    Q_OBJECT
public:
    using InstallState = BatteryHelperClient::InstallState;

    struct Dependencies {
        MainLoop* loop = nullptr;
        UserDefaults* defaults = nullptr;
        PowerSources* power = nullptr;        // none: no battery
        Alerts* alerts = nullptr;             // none: every question reads as refused
        ChargeHelperService* service = nullptr; // none: the helper is never installed
        std::unique_ptr<BatteryHelperClient> client;
        QString supportFolder;                // the app's data folder
        CalendarStore* calendar = nullptr;    // none: no trips are found
        QTimeZone zone = QTimeZone::systemTimeZone();
        // Posts a user notice (identifier, title, body).
        std::function<void(const QString& id, const QString& title, const QString& body)> notify;
        std::function<void()> bringToFront;
        // Energy use by group, agents and devices. None: the store meters the
        // process folder through `power` and signals with the system's kill().
        std::function<std::vector<EnergyGroup>()> measureGroups;
        std::function<void(std::int32_t pid, int signal)> signalProcess;
        Workspace* workspace = nullptr;      // quitting apps as their menu would
        ProcessRunner* processes = nullptr;  // the simulator's shutdown
        std::int64_t ownPid = 0;             // 0: this process
        MobileDeviceWatching mobile;
        QString processFolder = QStringLiteral("/proc"); // where the store meters processes
        bool atLeastMacOS15 = true; // the wording of System Settings' places
    };

    // A power-mode change the helper hasn't taken yet, one per origin.
    struct PendingPowerModes {
        PowerModesRequest modes;
        ChargeOrigin origin = ChargeOrigin::interactive;
        QDateTime since;
        BatteryCareSettings previous;
    };

    explicit BatteryCareStore(Dependencies deps);
    ~BatteryCareStore() override;

    // The living store, if any.
    static BatteryCareStore* current();

    // --- settings: the one door to the helper ---
    const BatteryCareSettings& settings() const { return m_settings; }
    void setSettings(const BatteryCareSettings& settings);
    void pushCurrentSettings(bool mayAsk, std::function<void()> done = {});
    void pushSettingsWhenAllowed();

    // --- observed state ---
    const std::optional<BatteryState>& state() const { return m_state; }
    ThermalState thermal() const { return m_thermal; }
    // The weak-charger test: plugged in, draining over 2 W, drawing more than the charger gives.
    bool chargerCantKeepUp() const;
    InstallState helperState() const { return m_helperState; }
    const std::optional<HelperStatus>& helper() const { return m_helper; }
    bool helperUnreachable() const { return m_helperUnreachable; }
    const std::optional<QString>& helperProblem() const { return m_helperProblem; }
    bool helperNeedsAdministrator() const { return m_helperNeedsAdministrator; }
    bool helperNeedsSettings() const { return m_helperNeedsSettings; }
    bool helperOutdated() const { return m_helperOutdated; }
    bool canForceRemoval() const { return m_canForceRemoval; }
    const std::optional<QString>& installMessage() const { return m_installMessage; }
    const std::optional<BatteryHelperClient::LegacyInstallation>& legacy() const { return m_legacy; }
    const std::vector<AgentAction>& agentLog() const { return m_agentLog; }
    bool isPageVisible() const { return m_pageVisible; }
    void setPageVisible(bool visible);
    double sampleInterval() const { return m_sampleInterval; }
    // Where an unreadable agent log was set aside at start; empty when it wasn't.
    const QString& agentLogSetAside() const { return m_agentLogSetAside; }
    // The daily history, recorded every minute; where an unreadable history file was set aside.
    const BatteryHistory& history() const { return m_history; }
    const QString& historySetAside() const { return m_historySetAside; }
    QDateTime currentDate() const { return now(); }
    const QTimeZone& timeZone() const { return m_deps.zone; }

    // --- texts ---
    QString statusLine() const;
    HealthSummary healthSummary() const;
    static QString durationText(double seconds);

    // --- timers and refreshes ---
    void sampleTick();
    void minuteTick();
    void sampleState();
    void refreshInstallState();
    void refreshHelperStatus(std::function<void()> done = {});
    void applyHelperStatus(const std::optional<HelperStatus>& status);
    void adoptHelperConfig(const HelperStatus& status, bool force);
    void resync(std::function<void()> done = {});

    // --- one-shot actions and schedules ---
    void topUp();
    void runDown();
    void calibrate();
    void finishOneShotModes();
    void runSchedules();
    // Tops up once before a trip found in the calendar (every minute while on).
    void checkSmartTopUp();
    TripCalendar& calendar() { return m_calendar; }
    void confirmRunDown();

    // --- requests from links, the command line and agents ---
    void handleBatteryLink(const QString& link, ChargeOrigin origin);
    bool isAllowed(const QString& name, ChargeOrigin origin) const;
    void runRequest(const QString& name, const QString& title, const QString& detail, ChargeOrigin origin,
                    std::function<void()> perform);
    void setChargeLimit(std::int64_t limit);
    static std::optional<QString> linkActionName(const QString& link);
    // The keys of the sleep holds taken now.
    QStringList holdKeys() const;
    // The link question the rest of the app shares (busy and quiet state).
    struct LinkQuestion {
        std::function<bool()> mayAsk; // false while one is showing or in the quiet period
        std::function<void(const QString& title, const QString& detail, std::function<void(bool)> answer)> ask;
    };
    void setLinkQuestion(LinkQuestion question) { m_linkQuestion = std::move(question); }

    // --- agent log and notices ---
    void logAgentAction(const AgentAction& entry);
    void clearAgentLog();
    void notifyLink(const QString& link);

    // --- permissions and removal ---
    void setAutomationPermission(ChargeOrigin origin, const std::set<ChargeAction>& actions, bool allowed, bool reportsProblem,
                                 std::function<void(bool)> done);
    void removeHelper(std::function<void()> done = {});
    void confirmForcedRemoval();
    void allowOlderHelper(std::function<void()> done = {});

    // --- power modes and charge sends ---
    void rememberPendingPowerModes(const PowerModesRequest& modes, ChargeOrigin origin, const BatteryCareSettings& previous);
    void setPowerModes(const PowerModesRequest& modes, ChargeOrigin origin, bool mayAsk, const BatteryCareSettings& previous,
                       std::function<void()> done = {});
    void sendChargeChange(const ChargeConfig& before, const ChargeConfig& after, ChargeOrigin origin,
                          std::function<void(bool)> done = {});
    void sendChargeConfig(const ChargeConfig& config, ChargeOrigin origin, bool mayAsk, std::function<void(bool)> done = {});
    const std::map<ChargeOrigin, PendingPowerModes>& pendingPowerModes() const { return m_pendingPowerModes; }
    int changesInFlight() const { return m_changesInFlight; }

    static QString originLabel(ChargeOrigin origin);  // refused changes
    static QString senderLabel(ChargeOrigin origin);  // requests

    // The helper client the app shares (none in a store without a helper).
    BatteryHelperClient* client() const { return m_deps.client.get(); }
    // Runs too when the helper restarts (Keep Awake's lid-closed mode).
    std::function<void()> lidInterrupted;

    // Answers whether the user wants to hear when an agent finishes (Keep Awake's setting).
    std::function<bool()> tellsWhenAgentsFinish;

    // --- energy groups, agents, devices and the older helper ---
    const std::vector<EnergyGroup>& groups() const { return m_groups; }
    const std::map<QString, std::vector<std::int32_t>>& paused() const { return m_paused; }
    const AgentTracker& agents() const { return m_agents; }
    const std::vector<MobileBattery>& devices() const { return m_devices; }
    bool devicesAvailable() const;
    void sampleEnergy();
    // The six battery alerts, each latched until its condition clears.
    void checkAlerts();
    // On a low battery: tells of, or pauses, the agents at work; resumes them when plugged in.
    void guardAgents();
    // The agents' processes the low-battery guard stopped.
    const std::vector<std::int32_t>& guardPaused() const { return m_guardPaused; }
    // The clock agent sessions are timed on (seconds).
    double agentClockNow() const;
    // Never this app's own process, nor a pid of 1 or less.
    bool canPause(const EnergyGroup& group) const;
    void pause(const EnergyGroup& group, double minutes, bool untilResumed);
    void resume(const QString& id);
    void toggleWatching(const EnergyGroup& group);
    std::optional<int> minutesGained(const EnergyGroup& group) const;
    void resampleAfterQuit();
    void quitGroup(const EnergyGroup& group);
    void setDevices(std::vector<MobileBattery> devices);
    // A modal question through the app's alerts; none reads as the last button.
    int ask(const AlertRequest& request);
    void showLegacyHelperAlert(bool hasBattery, bool atLeastMacOS15);
    void watchLegacyRemoval();
    void checkLegacyRemoval();
    void offerNewHelperRemoval();
    bool isWatchingLegacyRemoval() const { return m_legacyWatch.isActive(); }
    // Keep Awake's setting behind "Tell me when an agent needs me or finishes".
    std::function<void(bool)> setTellsWhenAgentsFinish;
    // The object whose changed() signal says that setting may differ; none: the store's own.
    std::function<QObject*()> tellsWhenAgentsFinishChanges;

Q_SIGNALS:
    void changed();

private:
    bool handleApplyReply(const std::optional<HelperReply>& reply, ChargeOrigin origin);
    void apply(const BatteryCareSettings& previous);
    void updateAwakeHolds();
    // Posts a notice once while `condition` holds; a false condition clears the latch.
    void latchedNotice(const QString& key, bool condition, const QString& title, const QString& body);
    void notice(const QString& key, const QString& title, const QString& body);
    void hold(const QString& key, const QString& name, std::optional<double> minutes);
    void release(const QString& key);
    // Re-arms the sample timer for the page and the agents; `tickNow` runs a tick at once.
    void restartSampler(bool tickNow = true);
    void loadAgentLog();
    void saveAgentLog() const;
    QDateTime now() const;
    AutomationPolicy policy() const { return m_helper ? m_helper->policy : AutomationPolicy{}; }
    template <class T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        if (m_foldChanges) m_changePending = true;
        else Q_EMIT changed();
    }
    // While a tick reads the battery and the energy groups: one announcement for both.
    bool m_foldChanges = false;
    bool m_changePending = false;
    void resyncFinish(std::function<void()> done);
    void replayPending(std::vector<PendingPowerModes> list, std::function<void()> done);
    void startEnergyAndLegacy(bool hasBattery);
    void signal(std::int32_t pid, int sig);

    Dependencies m_deps;
    std::shared_ptr<BatteryCareStore*> m_self;
    BatteryCareSettings m_settings;
    std::optional<BatteryState> m_state;
    ThermalState m_thermal = ThermalState::nominal;
    InstallState m_helperState = InstallState::notInstalled;
    std::optional<HelperStatus> m_helper;
    bool m_helperUnreachable = false;
    std::optional<QString> m_helperProblem;
    bool m_helperNeedsAdministrator = false;
    bool m_helperNeedsSettings = false;
    bool m_helperOutdated = false;
    bool m_canForceRemoval = false;
    std::optional<QString> m_installMessage;
    std::optional<BatteryHelperClient::LegacyInstallation> m_legacy;
    std::vector<AgentAction> m_agentLog;
    QString m_agentLogSetAside;
    BatteryHistory m_history;
    TripCalendar m_calendar{nullptr};
    QString m_historySetAside;
    bool m_pageVisible = false;
    bool m_adopting = false;
    bool m_resyncing = false;
    int m_changesInFlight = 0;
    double m_sampleInterval = 0;
    std::map<ChargeOrigin, PendingPowerModes> m_pendingPowerModes;
    std::map<QString, std::uint32_t> m_holds;
    std::map<QString, std::unique_ptr<ScopedTimer>> m_holdTimers;
    ScopedTimer m_sampleTimer;
    ScopedTimer m_minuteTimer;
    std::set<QString> m_latched;
    std::vector<std::int32_t> m_guardPaused;
    LinkQuestion m_linkQuestion;
    bool m_ownQuestionShowing = false;
    QDateTime m_ownQuietUntil;
    std::vector<EnergyGroup> m_groups;
    std::map<QString, std::vector<std::int32_t>> m_paused;
    std::map<QString, std::unique_ptr<ScopedTimer>> m_pauseTimers;
    AgentTracker m_agents;
    double m_lastEnergySample = 0;
    std::unique_ptr<EnergyMeter> m_meter;
    std::unique_ptr<ProcFolder> m_procFolder;
    energy::FactsCache m_facts;
    int m_factsAge = 0;
    std::vector<MobileBattery> m_devices;
    std::shared_ptr<void> m_deviceWatch;
    ScopedTimer m_resample;
    ScopedTimer m_legacyWatch;
};

} // namespace vantrel
