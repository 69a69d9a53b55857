#pragma once

#include "helper/helper_rights.h"
#include "helper/helper_state.h"
#include "helper/root_directory.h"
#include "kit/base/main_loop.h"
#include "shared/charge/charge_messages.h"
#include "shared/charge/charge_rules.h"

#include <functional>
#include <map>
#include <memory>

namespace vantrel {

class ChargeAuthority;
class ChargeHardware;
class ConsoleUsers;
class PowerSettingsTool;
class PowerSources;
struct BatteryState;

// Everything the helper reaches outside itself, handed in by the program
// entry (machine or simulated Mac) or by a test.
struct ChargeHelperEnvironment {
    MainLoop* loop = nullptr;
    PowerSources* power = nullptr;
    ChargeHardware* hardware = nullptr;
    PowerSettingsTool* pmset = nullptr;
    ConsoleUsers* console = nullptr;
    ChargeAuthority* authority = nullptr;
    QString stateBase = QStringLiteral("/");
    QStringList stateComponents{"var", "lib", "Vantrel", "ChargeHelper"};
    std::map<QString, int> createModes{{"Vantrel", 0755}, {"ChargeHelper", 0700}};
    RootDirectory::Trust trust{{0}, false};
    QString buildString = QStringLiteral("0");
    // The service manager's control tool (launchctl's arguments); its exit status, -1 when it can't run.
    std::function<int(const QStringList& arguments)> launchctl;
    std::function<void(int status)> exit;
    std::function<void(const QString& category, const QString& line)> log;
};

// The helper's one object: state, sessions, the request handlers and the
// control loop. Main thread only.
class ChargeHelper {
public:
    struct Session {
        std::uint32_t uid = 0;
        bool operator==(const Session&) const = default;
    };
    // The peer of a connection, as the transport read it.
    struct Peer {
        std::uint64_t sessionId = 0;
        std::uint32_t uid = 0; // the user the peer stands for
        std::int64_t pid = 0;
        std::uint32_t processUid = 0; // the peer's own uid, which its authorizations carry
    };

    explicit ChargeHelper(ChargeHelperEnvironment env);
    ~ChargeHelper();

    void start();
    HelperReply handle(HelperMethod method, const QByteArray& body, const Peer& peer);
    void sessionEnded(std::uint64_t sessionId);
    void restoreForExit();
    void evaluate(bool retryMigration);
    void setAsleep(bool asleep);
    // The run loop's own daily timer (on a Mac it keeps the loop alive); it does nothing.
    void addDailyTimer();

    // Read by tests and the transport.
    const HelperState& state() const { return m_state; }
    const ChargeRules::Decision& decision() const { return m_decision; }
    bool isOutdated() const { return m_isOutdated; }
    bool storageFailed() const { return m_storageFailed; }
    bool rightsAvailable() const { return m_rightsAvailable; }
    bool removing() const { return m_removing; }
    bool controlsCharging() const;
    bool idleExitPending() const { return m_idleExit.isActive(); }
    bool hearsPowerSource() const { return m_powerSource != 0; }
    bool hearsSystemPower() const { return m_systemPower != 0; }
    bool isAsleep() const { return m_isAsleep; }
    std::optional<std::uint64_t> lidOwner() const { return m_lidOwner; }
    HelperStatus fullStatus();

private:
    enum class Kind { apply, powerModes, lidOn, lidOff, policy, allowDowngrade, prepareForRemoval };
    struct Context {
        bool sessionKnown = false;
        std::uint32_t uid = 0;
        std::optional<std::uint32_t> consoleUID;
        bool isLidOwner = false;
    };
    struct Gate {
        std::optional<HelperError> refuse;
        std::optional<ChargeRight> right;
    };

    Context requestContext(const Peer& peer);
    Gate gate(Kind kind, const ChargeActions& actions, ChargeOrigin origin, const Context& c) const;
    std::optional<HelperReply> authorizeRequest(const std::optional<QByteArray>& form, ChargeRight right, const Peer& peer);
    HelperStatus statusFor(std::uint32_t uid);
    bool isConsole(std::uint32_t uid) const;

    HelperReply handleHello(const QByteArray& body, const Peer& peer);
    HelperReply handleStatus(const Peer& peer);
    HelperReply handleApply(const QByteArray& body, const Peer& peer);
    HelperReply handleSetPowerModes(const QByteArray& body, const Peer& peer);
    HelperReply handleSetLidAwake(const QByteArray& body, const Peer& peer);
    HelperReply handleSetPolicy(const QByteArray& body, const Peer& peer);
    HelperReply handleAllowDowngrade(const QByteArray& body, const Peer& peer);
    HelperReply handlePrepareForRemoval(const QByteArray& body, const Peer& peer);
    HelperReply handleRestartForUpdate(const Peer& peer);

    bool saveState();
    void scheduleIdleExit();
    bool mayExitWhenIdle() const;
    bool ownerConnected() const;
    void releaseLidAwake();
    void advanceCalibration(const BatteryState& reading);
    PowerSettings currentSettings();
    bool setSetting(PmsetSetting s, std::int64_t value);
    double now() const;
    bool migrate(std::optional<HelperState>* carriedInto);
    void log(const QString& category, const QString& line) const;

    ChargeHelperEnvironment m_env;
    HelperRights m_rights;
    std::unique_ptr<RootDirectory> m_directory;
    HelperState m_state;
    std::set<PmsetSetting> m_powerSupport;
    ChargeRules::Decision m_decision;
    bool m_wasHot = false;
    bool m_wasPluggedIn = true;
    bool m_isAsleep = false;
    bool m_legacyStillRunning = false;
    double m_lastMigrationAttempt = -1e18;
    bool m_isOutdated = false;
    bool m_storageFailed = false;
    bool m_rightsAvailable = false;
    double m_lastRightsAttempt = -1e18;
    bool m_removing = false;
    std::map<std::uint64_t, Session> m_sessions;
    std::optional<std::uint64_t> m_lidOwner;
    std::uint64_t m_powerSource = 0;  // power-source change notices
    std::uint64_t m_systemPower = 0;  // sleep and wake notices
    ScopedTimer m_timer;
    ScopedTimer m_daily;
    ScopedTimer m_idleExit;
    ScopedTimer m_restartExit;
};

} // namespace vantrel
