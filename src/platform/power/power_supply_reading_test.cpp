#include "platform/power/power_supply_reading.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

using State = PowerSupplyReading::State;

PowerSupplyReading::Battery laptopCell(State state) {
    PowerSupplyReading::Battery b;
    b.percent = 41.6;
    b.energyWh = 20.8;
    b.energyFullWh = 50.0;
    b.energyFullDesignWh = 62.5;
    b.rateWatts = 12.5;
    b.voltage = 12.5;
    b.cycleCount = 312;
    b.temperature = 31.2;
    b.state = state;
    return b;
}

TEST(PowerSupplyReading, NoBatteryOrNoCapacityIsNoReading) {
    EXPECT_FALSE(PowerSupplyReading{}.toBatteryState());
    PowerSupplyReading empty;
    empty.batteries.push_back({});
    EXPECT_FALSE(empty.toBatteryState());
}

TEST(PowerSupplyReading, EnergyBecomesChargeAtTheBatteryVoltage) {
    PowerSupplyReading r;
    r.batteries.push_back(laptopCell(State::discharging));
    r.secondsToEmpty = 5999;
    r.externalPower = false;
    const auto s = r.toBatteryState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->percent, 42);
    EXPECT_NEAR(s->hardwarePercent, 41.6, 1e-9);
    EXPECT_EQ(s->maxCapacity, 4000);
    EXPECT_EQ(s->designCapacity, 5000);
    EXPECT_EQ(s->healthPercent(), 80);
    EXPECT_EQ(s->amperage, -1000);
    EXPECT_EQ(s->minutesRemaining, 99);
    EXPECT_EQ(s->cycleCount, 312);
    EXPECT_EQ(s->temperature, 31.2);
    ASSERT_TRUE(s->systemWatts);
    EXPECT_DOUBLE_EQ(s->drawWatts(), 12.5);
    EXPECT_FALSE(s->isPluggedIn || s->isCharging || s->isFullyCharged);
}

struct PlugCase {
    const char* name;
    State state;
    std::optional<bool> externalPower;
    bool pluggedIn, charging, full;
    std::optional<int> minutes; // from 1 h to empty and 30 min to full
    bool keepsCharger;
};

class PowerSupplyPlugTest : public ::testing::TestWithParam<PlugCase> {};

TEST_P(PowerSupplyPlugTest, StateAndChargerFollowTheExternalPower) {
    const PlugCase& c = GetParam();
    PowerSupplyReading r;
    r.batteries.push_back(laptopCell(c.state));
    r.externalPower = c.externalPower;
    r.secondsToEmpty = 3600;
    r.secondsToFull = 1800;
    r.charger = BatteryState::Charger{65, QStringLiteral("USB-C"), false};
    const auto s = r.toBatteryState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->isPluggedIn, c.pluggedIn);
    EXPECT_EQ(s->isCharging, c.charging);
    EXPECT_EQ(s->isFullyCharged, c.full);
    EXPECT_EQ(s->minutesRemaining, c.minutes);
    EXPECT_EQ(s->charger.has_value(), c.keepsCharger);
    EXPECT_EQ(s->amperage > 0, c.charging);
    // Plugged in, what the machine draws is not what the battery gives.
    EXPECT_EQ(s->systemWatts.has_value(), !c.pluggedIn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PowerSupplyPlugTest,
    ::testing::Values(PlugCase{"discharging", State::discharging, false, false, false, false, 60, false},
                      PlugCase{"charging", State::charging, true, true, true, false, 30, true},
                      PlugCase{"full", State::full, true, true, false, true, std::nullopt, true},
                      PlugCase{"holding", State::notCharging, true, true, false, false, std::nullopt, true},
                      // No charger listed: the battery's own state decides.
                      PlugCase{"chargingUnlisted", State::charging, std::nullopt, true, true, false, 30, true},
                      PlugCase{"dischargingUnlisted", State::discharging, std::nullopt, false, false, false, 60, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PowerSupplyReading, ChargeCountingBatteriesKeepTheirOwnCapacitiesAndTwoBatteriesAddUp) {
    PowerSupplyReading r;
    for (int i = 0; i < 2; ++i) {
        PowerSupplyReading::Battery b = laptopCell(State::discharging);
        b.chargeFullMah = 2000;
        b.chargeFullDesignMah = 2500;
        b.temperature = 0.0; // the source's "unknown"
        r.batteries.push_back(b);
    }
    r.summaryPercent = 55.5;
    const auto s = r.toBatteryState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->maxCapacity, 4000);
    EXPECT_EQ(s->designCapacity, 5000);
    EXPECT_EQ(s->percent, 56);
    EXPECT_FALSE(s->temperature);
    EXPECT_EQ(s->amperage, -2000);
}

TEST(PowerSupplyReading, WithoutAVoltageNoCurrentIsMadeUp) {
    PowerSupplyReading r;
    PowerSupplyReading::Battery b = laptopCell(State::discharging);
    b.voltage = 0;
    r.batteries.push_back(b);
    const auto s = r.toBatteryState();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->voltage, 0);
    EXPECT_EQ(s->amperage, 0);
    EXPECT_EQ(s->maxCapacity, 5000); // 50 Wh at the assumed 10 V
    EXPECT_DOUBLE_EQ(s->drawWatts(), 12.5);
}

} // namespace
