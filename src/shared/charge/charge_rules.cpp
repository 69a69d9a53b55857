#include "shared/charge/charge_rules.h"

namespace vantrel {

ChargeRules::Decision ChargeRules::decide(const Inputs& in) {
    const ChargeConfig& c = in.config;
    auto made = [&c](bool stop, bool battery, MagSafeLight light, ChargeReason reason) {
        return Decision{stop, battery, c.magSafeLight ? light : MagSafeLight::system, reason};
    };
    if (!c.isOn) return {false, false, MagSafeLight::system, ChargeReason::off};
    if (!in.isPluggedIn) return {false, false, MagSafeLight::system, ChargeReason::onBattery};
    if (in.calibration == CalibrationStep::toFull || in.calibration == CalibrationStep::backToFull)
        return made(false, false, MagSafeLight::orange, ChargeReason::calibrating);
    if (in.calibration == CalibrationStep::toLow) return made(true, true, MagSafeLight::off, ChargeReason::calibrating);
    const double target = c.topUp ? 100.0 : static_cast<double>(c.limit);
    if ((c.discharge || c.autoDischarge) && in.percent > target + 0.5)
        return made(true, true, MagSafeLight::off, ChargeReason::discharging);
    if (in.isAsleep && c.stopWhileAsleep) return made(true, false, MagSafeLight::green, ChargeReason::asleep);
    if (c.heatProtection && in.temperature) {
        const bool hot = in.wasHot ? *in.temperature > c.heatLimit - 2.0 : *in.temperature >= c.heatLimit;
        if (hot) return made(true, false, MagSafeLight::orange, ChargeReason::hot);
    }
    if (in.thermalPressure && c.pauseWhenBusyAndHot) return made(true, false, MagSafeLight::orange, ChargeReason::busyAndHot);
    if (target >= 100)
        return made(false, false, in.percent >= 99.5 ? MagSafeLight::green : MagSafeLight::orange,
                    c.topUp ? ChargeReason::topUp : ChargeReason::charging);
    if (in.percent >= target) return made(true, false, MagSafeLight::green, ChargeReason::atLimit);
    if (in.chargingWasStopped && c.sailing > 0 && in.percent > target - static_cast<double>(c.sailing))
        return made(true, false, MagSafeLight::green, ChargeReason::sailing);
    return made(false, false, MagSafeLight::orange, ChargeReason::charging);
}

} // namespace vantrel
