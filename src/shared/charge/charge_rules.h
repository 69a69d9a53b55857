#pragma once

#include "shared/charge/charge_model.h"

namespace vantrel {

// Turns a configuration and the present readings into one charging decision.
// Pure: the previous decision comes in as `chargingWasStopped` and `wasHot`.
struct ChargeRules {
    struct Decision {
        bool stopCharging = false;
        bool runOnBattery = false;
        MagSafeLight light = MagSafeLight::system;
        ChargeReason reason = ChargeReason::off;
        bool operator==(const Decision&) const = default;
    };

    struct Inputs {
        ChargeConfig config;
        double percent = 0;
        std::optional<double> temperature;
        bool isPluggedIn = false;
        bool isAsleep = false;
        bool thermalPressure = false;
        bool chargingWasStopped = false;
        bool wasHot = false;
        std::optional<CalibrationStep> calibration;
    };

    static Decision decide(const Inputs& in);
};

} // namespace vantrel
