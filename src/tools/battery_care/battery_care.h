#pragma once

// Battery Care's public types: what the menu bar, the automation interface
// and the shell read of the tool. Types only until the tool's store lands
// here. The battery reading itself (`BatteryState`) lives with the power
// sources that produce it and is offered here with the rest.

#include "platform/power/battery_state.h"
#include "shared/charge/charge_model.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// `ChargeOrigin`, `ChargeAction`, `AutomationPolicy`, `ChargeConfig` and
// `HelperStatus` are the charge helper's shared words (shared/charge).

// "set_charge_limit" → setLimit, "top_up" → topUp, "discharge", "calibrate";
// any other agent action is no charge action.
inline std::optional<ChargeAction> chargeAction(const QString& agentAction) {
    if (agentAction == QLatin1String("set_charge_limit")) return ChargeAction::setLimit;
    if (agentAction == QLatin1String("top_up")) return ChargeAction::topUp;
    if (agentAction == QLatin1String("discharge")) return ChargeAction::discharge;
    if (agentAction == QLatin1String("calibrate")) return ChargeAction::calibrate;
    return std::nullopt;
}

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
class PowerSources;

// Energy use by group, highest first, from two samples `interval` seconds
// apart; `wait` lets the time pass. Empty when no process's energy can be
// read. (Battery Care services: vantrel_tools_battery_care_services.)
std::vector<EnergyGroup> measureEnergy(const PowerSources& power, const Clock& clock, const std::function<void(double)>& wait,
                                       double interval = 2.0);

} // namespace vantrel
