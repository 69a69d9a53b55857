#include "shared/charge/charge_rules.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using R = ChargeReason;
using L = MagSafeLight;
using S = CalibrationStep;

ChargeRules::Inputs base() {
    ChargeRules::Inputs in;
    in.config.isOn = true;
    in.config.limit = 80;
    in.percent = 50;
    in.isPluggedIn = true;
    return in;
}

TEST(ChargeRules, DecisionTable) {
    struct Row {
        const char* name;
        void (*edit)(ChargeRules::Inputs&);
        ChargeRules::Decision want;
    };
    const Row rows[] = {
        {"off wins over calibration", [](auto& in) { in.config.isOn = false; in.calibration = S::toLow; }, {false, false, L::system, R::off}},
        {"unplugged in toLow", [](auto& in) { in.isPluggedIn = false; in.calibration = S::toLow; }, {false, false, L::system, R::onBattery}},
        {"toFull", [](auto& in) { in.calibration = S::toFull; }, {false, false, L::orange, R::calibrating}},
        {"toLow without light", [](auto& in) { in.calibration = S::toLow; in.config.magSafeLight = false; }, {true, true, L::system, R::calibrating}},
        {"auto discharge above", [](auto& in) { in.config.autoDischarge = true; in.percent = 81; }, {true, true, L::off, R::discharging}},
        {"auto discharge at limit", [](auto& in) { in.config.autoDischarge = true; in.percent = 80; }, {true, false, L::green, R::atLimit}},
        {"discharge beats asleep", [](auto& in) { in.config.discharge = in.config.stopWhileAsleep = in.isAsleep = true; in.percent = 90; }, {true, true, L::off, R::discharging}},
        {"asleep", [](auto& in) { in.config.stopWhileAsleep = in.isAsleep = true; }, {true, false, L::green, R::asleep}},
        {"hot at 35.0", [](auto& in) { in.temperature = 35.0; }, {true, false, L::orange, R::hot}},
        {"not hot at 34.9", [](auto& in) { in.temperature = 34.9; }, {false, false, L::orange, R::charging}},
        {"still hot at 33.1", [](auto& in) { in.temperature = 33.1; in.wasHot = true; }, {true, false, L::orange, R::hot}},
        {"cooled at 33.0", [](auto& in) { in.temperature = 33.0; in.wasHot = true; }, {false, false, L::orange, R::charging}},
        {"busy and hot", [](auto& in) { in.thermalPressure = true; }, {true, false, L::orange, R::busyAndHot}},
        {"busy, pause off", [](auto& in) { in.thermalPressure = true; in.config.pauseWhenBusyAndHot = false; }, {false, false, L::orange, R::charging}},
        {"top up at 100", [](auto& in) { in.config.topUp = true; in.percent = 100; }, {false, false, L::green, R::topUp}},
        {"top up at 99", [](auto& in) { in.config.topUp = true; in.percent = 99; }, {false, false, L::orange, R::topUp}},
        {"limit 100", [](auto& in) { in.config.limit = 100; in.percent = 100; }, {false, false, L::green, R::charging}},
        {"sailing holds at 76", [](auto& in) { in.config.sailing = 5; in.percent = 76; in.chargingWasStopped = true; }, {true, false, L::green, R::sailing}},
        {"sailing ends at 75", [](auto& in) { in.config.sailing = 5; in.percent = 75; in.chargingWasStopped = true; }, {false, false, L::orange, R::charging}},
        {"no stop, no sailing", [](auto& in) { in.config.sailing = 5; in.percent = 79; }, {false, false, L::orange, R::charging}},
        {"sailing 0 never holds", [](auto& in) { in.percent = 79; in.chargingWasStopped = true; }, {false, false, L::orange, R::charging}},
        {"sailing after a heat stop", [](auto& in) { in.config.sailing = 5; in.percent = 78; in.chargingWasStopped = true; in.wasHot = true; in.temperature = 30; }, {true, false, L::green, R::sailing}},
        {"light off by choice", [](auto& in) { in.config.magSafeLight = false; in.percent = 85; }, {true, false, L::system, R::atLimit}},
    };
    for (const auto& row : rows) {
        auto in = base();
        row.edit(in);
        EXPECT_EQ(ChargeRules::decide(in), row.want) << row.name;
    }
}

} // namespace
} // namespace vantrel
