#pragma once

// Battery Care's public types: what the menu bar, the automation interface
// and the shell read of the tool. Types only until the tool's store lands
// here. The battery reading itself (`BatteryState`) lives with the power
// sources that produce it and is offered here with the rest.

#include "platform/permissions/system_permissions.h"
#include "platform/power/battery_state.h"
#include "shared/charge/charge_model.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QObject;

namespace vantrel {

// `ChargeOrigin`, `ChargeAction`, `AutomationPolicy`, `ChargeConfig` and
// `HelperStatus` are the charge helper's shared words (shared/charge).

// The origin of the request running now, one per process: links and the
// automation catalogue set it around the requests they run (main thread);
// `interactive` while none runs.
inline ChargeOrigin& currentChargeOrigin() {
    static ChargeOrigin current = ChargeOrigin::interactive;
    return current;
}

// "set_charge_limit" → setLimit, "top_up" → topUp, "discharge", "calibrate";
// any other agent action is no charge action.
inline std::optional<ChargeAction> chargeAction(const QString& agentAction) {
    if (agentAction == QLatin1String("set_charge_limit")) return ChargeAction::setLimit;
    if (agentAction == QLatin1String("top_up")) return ChargeAction::topUp;
    if (agentAction == QLatin1String("discharge")) return ChargeAction::discharge;
    if (agentAction == QLatin1String("calibrate")) return ChargeAction::calibrate;
    return std::nullopt;
}

// What other tools use of Battery Care's store while it runs (Keep Awake's
// lid-closed mode and its list of other holds). A tool finds it through the
// seam; none while Battery Care has no store.
struct BatteryCareLink {
    // The helper's automation policy allows the origin these actions.
    std::function<bool(ChargeOrigin origin, const std::set<ChargeAction>& actions)> policyAllows;
    // Asks the helper to allow (or forbid) the origin these actions; `done`
    // gets whether that worked and whether an administrator's approval was needed.
    std::function<void(ChargeOrigin origin, const std::set<ChargeAction>& actions, bool allowed,
                       std::function<void(bool ok, bool neededAdministrator)> done)>
        setAutomationPermission;
    // The keys of the sleep holds Battery Care takes ("agent", "limit", "link.<name>").
    std::function<QStringList()> holdKeys;
};

// What the menu-bar label shows of the battery.
enum class MenuBarShows : std::uint8_t { nothing, percent, percentAndState };

// One request an agent or script made, as Battery Care's agent log keeps it.
struct AgentAction {
    QDateTime date;
    QString agent;  // the caller's name
    QString action;
    bool allowed = false;
    bool operator==(const AgentAction&) const = default;
};

// The AI coding agents whose runs Battery Care recognises.
enum class AgentKind : std::uint8_t { claudeCode, codex, cursor, copilot, aider, gemini, opencode, goose };
// Background developer tools that drain the battery.
enum class DrainKind : std::uint8_t { docker, simulator, ollama, lmStudio, androidEmulator, devServer };

// Processes grouped by the energy they use.
struct EnergyGroup {
    enum class Kind : std::uint8_t { app, agent, drain, system };

    QString id; // stable identity
    QString name;
    Kind kind = Kind::app;
    double watts = 0; // the group's present draw
    std::vector<std::int32_t> pids;
    // The processes the group started from: quitting ends these.
    std::vector<std::int32_t> rootPIDs;
    std::optional<QString> detail;
    std::optional<QString> appPath;  // an app group's bundle
    std::optional<AgentKind> agent;  // an agent group's kind
    std::optional<DrainKind> drain;  // a drain group's kind
    bool operator==(const EnergyGroup&) const = default;
};

class Clock;
class MainLoop;
class PowerSources;
class ToolSeam;

// What the automation catalogue reads of and asks from Battery Care.
struct BatterySource {
    std::function<bool()> hasHelperStatus;
    std::function<bool()> helperInstalled;
    std::function<void(std::function<void()> done)> refreshHelperStatus;
    // The administrator policy of the helper status (an empty policy allows nothing).
    std::function<bool(ChargeOrigin origin, ChargeAction action)> policyAllows;
    // Battery Care's own permission for an agent action ("top_up", "keep_awake" …).
    std::function<bool(const QString& agentAction, ChargeOrigin origin)> allowsAgentAction;
    // Hands a battery link to Battery Care's request gate, which logs it.
    std::function<void(const QString& link, ChargeOrigin origin)> runLink;
    std::function<void(const AgentAction& action)> logAgentAction;
    bool isSet() const { return bool(logAgentAction); }
};

// What the menu bar reads of Battery Care and the app hands it (the shared
// link question, Keep Awake's notification setting).
struct BatteryCareSource {
    QObject* store = nullptr; // its changed() signal means read again
    std::function<std::optional<BatteryState>()> state;
    std::function<QString()> statusLine;
    std::function<BatteryHelperInstallState()> helperState;
    std::function<std::optional<bool>()> helperChargingStopped;
    std::function<std::optional<bool>()> canRunOnBattery;
    std::function<MenuBarShows()> menuBarShows;
    std::function<bool()> chargeLimitOn;
    std::function<int()> chargeLimit;
    std::function<bool()> topUpOn;
    std::function<void(bool)> setLimitOn;
    std::function<void(int)> setLimit;
    std::function<void()> topUp;
    std::function<void()> cancelTopUp;
    std::function<void()> confirmRunDown;
    std::function<std::vector<EnergyGroup>()> groups;
    // The app's one link question: whether one may be asked now, and asking it.
    using AskLink = std::function<void(const QString& title, const QString& detail, std::function<void(bool allowed)> answer)>;
    std::function<void(std::function<bool()> mayAsk, AskLink ask)> useLinkQuestion;
};

// Keep Awake's line to the charge helper for lid-closed mode, carried by
// Battery Care's own helper client (one connection, one queue for the app).
struct BatteryCareLidPort {
    std::function<void(bool on, ChargeOrigin origin, bool mayAsk, std::function<void(bool ok)> done)> setLidAwake;
    std::function<bool()> lastNeededAdministrator;
    std::function<std::optional<QString>()> lastProblem;
    std::function<void()> dropConnection;
    std::function<BatteryHelperInstallState()> installState;
    // Installs the helper; none on success, else why not.
    std::function<std::optional<QString>()> install;
    // The one handler for a helper that restarted (replaces the previous one).
    std::function<void(std::function<void()>)> setOnInterrupted;
};

// Creates Battery Care's store and joins it to the app.
std::unique_ptr<QObject> joinBatteryCare(ToolSeam& seam);

// Energy use by group, highest first, from two samples `interval` seconds
// apart; `wait` lets the time pass. Empty when no process's energy can be
// read. (Battery Care services: vantrel_tools_battery_care_services.)
std::vector<EnergyGroup> measureEnergy(const PowerSources& power, const Clock& clock, const std::function<void(double)>& wait,
                                       double interval = 2.0);
// The same without holding the caller up: the second sample is taken by a
// timer on `loop`, then `done` gets the groups there. `power` and `loop` must
// outlive the measurement.
void measureEnergyLater(const PowerSources& power, MainLoop& loop, std::function<void(std::vector<EnergyGroup>)> done,
                        double interval = 2.0);

} // namespace vantrel
