#include "platform/power/power_supply_reading.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

using State = PowerSupplyReading::State;

// Energy becomes charge at the battery's voltage; without one, at the 10 V
// that the energy report assumes, so the two stay consistent.
constexpr double kFallbackVolts = 10.0;

int rounded(double value) { return std::isfinite(value) ? int(std::lround(value)) : 0; }

State combinedState(const std::vector<PowerSupplyReading::Battery>& batteries) {
    bool allFull = !batteries.empty();
    for (const auto& b : batteries) {
        if (b.state == State::charging) return State::charging;
        allFull = allFull && b.state == State::full;
    }
    if (allFull) return State::full;
    for (const auto& b : batteries)
        if (b.state == State::discharging) return State::discharging;
    for (const auto& b : batteries)
        if (b.state == State::notCharging) return State::notCharging;
    return batteries.empty() ? State::unknown : batteries.front().state;
}

} // namespace

std::optional<BatteryState> PowerSupplyReading::toBatteryState() const {
    if (batteries.empty()) return std::nullopt;
    double energy = 0, energyFull = 0, energyDesign = 0, rate = 0, voltage = 0;
    double chargeFull = 0, chargeDesign = 0;
    bool countsCharge = true;
    int cycles = 0;
    std::optional<double> temperature;
    for (const Battery& b : batteries) {
        energy += b.energyWh;
        energyFull += b.energyFullWh;
        energyDesign += b.energyFullDesignWh > 0 ? b.energyFullDesignWh : b.energyFullWh;
        rate += b.rateWatts;
        if (voltage <= 0 && b.voltage > 0) voltage = b.voltage;
        cycles = std::max(cycles, b.cycleCount);
        if (!temperature && b.temperature) temperature = b.temperature;
        if (b.chargeFullMah && *b.chargeFullMah > 0) {
            chargeFull += *b.chargeFullMah;
            chargeDesign += b.chargeFullDesignMah && *b.chargeFullDesignMah > 0 ? *b.chargeFullDesignMah : *b.chargeFullMah;
        } else {
            countsCharge = false;
        }
    }

    BatteryState s;
    const double volts = voltage > 0 ? voltage : kFallbackVolts;
    s.maxCapacity = countsCharge ? rounded(chargeFull) : rounded(energyFull * 1000.0 / volts);
    s.designCapacity = countsCharge ? rounded(chargeDesign) : rounded(energyDesign * 1000.0 / volts);
    if (s.designCapacity <= 0) return std::nullopt;

    double ownPercent = 0;
    if (energyFull > 0) ownPercent = energy / energyFull * 100.0;
    else if (batteries.size() == 1) ownPercent = batteries.front().percent;
    s.hardwarePercent = std::clamp(std::isfinite(ownPercent) ? ownPercent : 0.0, 0.0, 100.0);
    const double shown = summaryPercent ? *summaryPercent
                         : batteries.size() == 1 ? batteries.front().percent
                                                 : s.hardwarePercent;
    s.percent = std::clamp<std::int64_t>(std::llround(std::isfinite(shown) ? shown : 0.0), 0, 100);

    const State state = summaryState.value_or(combinedState(batteries));
    s.isCharging = state == State::charging;
    s.isFullyCharged = state == State::full;
    s.isPluggedIn = externalPower.value_or(state == State::charging || state == State::full || state == State::notCharging);

    const std::optional<long long> seconds = s.isCharging ? secondsToFull : !s.isPluggedIn ? secondsToEmpty : std::nullopt;
    if (seconds && *seconds >= 60) s.minutesRemaining = int(*seconds / 60);

    s.cycleCount = cycles;
    if (temperature && *temperature > 0 && *temperature <= 90) s.temperature = temperature;
    s.voltage = voltage;
    if (voltage > 0 && rate > 0) {
        const int milliamps = rounded(rate / voltage * 1000.0);
        if (s.isCharging) s.amperage = milliamps;
        else if (state == State::discharging || !s.isPluggedIn) s.amperage = -milliamps;
    }
    // On battery, what the battery gives is what the whole machine draws.
    if (!s.isPluggedIn && rate > 0) s.systemWatts = rate;
    if (s.isPluggedIn && charger && charger->watts >= 1) s.charger = charger;
    if (s.isPluggedIn) s.chargerInWatts = chargerInWatts;
    return s;
}

} // namespace vantrel
