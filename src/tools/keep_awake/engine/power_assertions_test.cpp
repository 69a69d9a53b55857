#include "tools/keep_awake/engine/power_assertions.h"

#include "tools/keep_awake/engine/keep_awake_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

TEST(PowerAssertions, HoldsAPairReplacesItAndReleases) {
    KeepAwakeMac mac;
    PowerAssertions assertions(&mac.power);
    EXPECT_TRUE(assertions.ids().empty());
    assertions.release(); // nothing held: nothing happens

    bool taken = false;
    assertions.hold(true, KeepAwakeStore::kAssertionName, [&](bool ok) { taken = ok; });
    EXPECT_TRUE(taken);
    EXPECT_EQ(assertions.ids().size(), 2u);
    auto held = mac.ownAssertions();
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].type, "PreventUserIdleSystemSleep");
    EXPECT_EQ(held[1].type, "PreventUserIdleDisplaySleep");

    // Without the screen the display assertion goes.
    assertions.hold(false, KeepAwakeStore::kAssertionName);
    EXPECT_EQ(assertions.display(), 0u);
    EXPECT_EQ(assertions.ids().size(), 1u);
    ASSERT_EQ(mac.ownAssertions().size(), 1u);
    EXPECT_EQ(mac.ownAssertions()[0].id, assertions.system());

    assertions.release();
    EXPECT_TRUE(assertions.ids().empty());
    EXPECT_TRUE(mac.ownAssertions().empty());
}

TEST(PowerAssertions, ARefusedAssertionLeavesNothingHeldAndSaysSo) {
    KeepAwakeMac mac;
    mac.power.setRefusesAssertions(true);
    PowerAssertions assertions(&mac.power);
    std::optional<bool> taken;
    assertions.hold(true, KeepAwakeStore::kAssertionName, [&](bool ok) { taken = ok; });
    EXPECT_EQ(taken, false);
    EXPECT_TRUE(assertions.ids().empty());
}

TEST(PowerSource, ReadsTheBatteryAndTellsOnlyRealChanges) {
    KeepAwakeMac mac;
    EXPECT_EQ(PowerSource::readState(&mac.power), (PowerSource::State{false, std::nullopt, true}));
    EXPECT_EQ(PowerSource::readState(nullptr), (PowerSource::State{false, std::nullopt, true}));
    mac.power.setBattery(batteryAt(25, false));
    PowerSource source(&mac.power, &mac.loop);
    EXPECT_EQ(source.state(), (PowerSource::State{true, 25, false}));
    int changes = 0;
    source.onChange = [&] { ++changes; };
    mac.power.updateBattery([](BatteryState& b) { b.voltage = 11; }); // no field of the state
    EXPECT_EQ(changes, 0);
    mac.power.updateBattery([](BatteryState& b) { b.isPluggedIn = true; });
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(source.state().onAdapter);
    mac.power.updateBattery([](BatteryState& b) { b.percent = 26; });
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(source.state().percent, 26);
}
