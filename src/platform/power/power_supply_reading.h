#pragma once

#include "platform/power/battery_state.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

// What a Linux power-supply source (UPower or /sys) tells about the
// batteries and the charger, in its own units, before it becomes a
// BatteryState. Both desktop sources fill one so that they agree.
struct PowerSupplyReading {
    enum class State { unknown, charging, discharging, empty, full, notCharging };

    struct Battery {
        double percent = 0;          // as the source reports it
        double energyWh = 0;
        double energyFullWh = 0;
        double energyFullDesignWh = 0;
        double rateWatts = 0;        // never negative
        double voltage = 0;          // 0 when unknown
        // Capacities in mAh when the source counts charge rather than energy.
        std::optional<double> chargeFullMah;
        std::optional<double> chargeFullDesignMah;
        int cycleCount = 0;          // 0 when unknown
        std::optional<double> temperature;
        State state = State::unknown;
    };

    std::vector<Battery> batteries;
    // The source's own summary of all batteries, when it keeps one.
    std::optional<double> summaryPercent;
    std::optional<State> summaryState;
    std::optional<long long> secondsToEmpty;
    std::optional<long long> secondsToFull;
    // Whether any mains or USB supply is online; none when the source lists none.
    std::optional<bool> externalPower;
    std::optional<BatteryState::Charger> charger;
    // What the online supply delivers now, in watts, where it says.
    std::optional<double> chargerInWatts;

    // None without a battery or without a positive capacity.
    std::optional<BatteryState> toBatteryState() const;
};

} // namespace vantrel
