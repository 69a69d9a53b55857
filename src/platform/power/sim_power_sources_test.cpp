#include "platform/power/sim_power_sources.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/sim/sim_shared_state.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;
using json::Json;

namespace {

Json scenario() {
    return Json::parse(R"({
      "battery": {"percent": 64, "hardwarePercent": 63.8, "isCharging": false, "isPluggedIn": false,
                  "isFullyCharged": false, "maxCapacity": 4500, "designCapacity": 5000, "cycleCount": 120,
                  "designCycles": 1000, "voltage": 12.2, "amperage": -900, "temperature": 30.5},
      "thermalState": "fair", "lowPowerMode": true, "cpuWatts": 4
    })");
}

struct Machine {
    QString dir = vantrel::testing::makeTempDir("power");
    SimSharedState state{dir + "/shared-state.json"};
};

} // namespace

TEST(SimPowerSources, StartsFromTheScenarioAndSharesChangesAcrossInstances) {
    Machine m;
    SimPowerSources app(m.state, scenario());
    ASSERT_TRUE(app.battery());
    EXPECT_EQ(app.battery()->percent, 64);
    EXPECT_EQ(app.thermalState(), ThermalState::fair);
    EXPECT_TRUE(app.lowPowerMode());
    EXPECT_EQ(m.state.read(), Json::object()); // reading writes nothing

    ASSERT_TRUE(app.updateBattery([](BatteryState& b) {
        b.isPluggedIn = true;
        b.percent = 81;
    }));
    // Another process: its own state object on the same file, and another scenario.
    SimSharedState otherFile(m.state.filePath());
    SimPowerSources command(otherFile, Json::object());
    EXPECT_TRUE(command.battery()->isPluggedIn);
    EXPECT_EQ(command.battery()->percent, 81);
    EXPECT_EQ(command.thermalState(), ThermalState::fair);

    ASSERT_TRUE(command.setBattery(std::nullopt));
    EXPECT_FALSE(app.battery());
    ASSERT_TRUE(command.setThermalState(ThermalState::critical));
    ASSERT_TRUE(command.setLowPowerMode(false));
    EXPECT_EQ(app.thermalState(), ThermalState::critical);
    EXPECT_FALSE(app.lowPowerMode());
}

TEST(SimPowerSources, ScenarioWithoutBatteryOrWithABadOneHasNone) {
    Machine m;
    EXPECT_FALSE(SimPowerSources(m.state, Json::object()).battery());
    Json bad = scenario();
    bad["battery"].erase("designCapacity");
    SimPowerSources sources(m.state, bad);
    EXPECT_FALSE(sources.battery());
    EXPECT_EQ(sources.thermalState(), ThermalState::fair);
}

TEST(SimPowerSources, AssertionsAreListedWithTheirOwnerAndReleasedOnlyByIt) {
    Machine m;
    SimPowerSources sources(m.state, scenario());
    const auto first = sources.createAssertion("PreventUserIdleSystemSleep", 255, "Vantrel: long build");
    const auto second = sources.createAssertion("PreventUserIdleDisplaySleep", 0, "dim");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_NE(*first, 0u);

    auto list = sources.assertionsByProcess();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].pid, ::getpid());
    EXPECT_EQ((*list)[0].name, "Vantrel: long build");
    EXPECT_EQ((*list)[0].type, "PreventUserIdleSystemSleep");
    EXPECT_EQ((*list)[0].id, first);
    EXPECT_TRUE((*list)[0].isOn);
    EXPECT_FALSE((*list)[1].isOn);
    EXPECT_FALSE((*list)[0].process.isEmpty());

    SimPowerSources stranger(m.state, scenario());
    stranger.setOwnerProcessId(::getppid());
    EXPECT_FALSE(stranger.releaseAssertion(*first));
    EXPECT_TRUE(sources.releaseAssertion(*first));
    EXPECT_FALSE(sources.releaseAssertion(*first));
    EXPECT_EQ(sources.assertionsByProcess()->size(), 1u);
}

TEST(SimPowerSources, AnEndedOwnersAssertionsAreGone) {
    Machine m;
    SimPowerSources sources(m.state, scenario());
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    sources.setOwnerProcessId(child);
    ASSERT_TRUE(sources.createAssertion("PreventUserIdleSystemSleep", 255, "gone"));
    EXPECT_TRUE(sources.assertionsByProcess()->empty());
    sources.setOwnerProcessId(::getpid());
    ASSERT_TRUE(sources.createAssertion("PreventUserIdleSystemSleep", 255, "here"));
    EXPECT_EQ(m.state.read()["power"]["assertions"].size(), 1u); // the ended owner's entry is dropped
}

TEST(SimPowerSources, RefusedAssertionsAreNotCreated) {
    Machine m;
    SimPowerSources sources(m.state, scenario());
    ASSERT_TRUE(sources.setRefusesAssertions(true));
    EXPECT_FALSE(sources.createAssertion("PreventUserIdleSystemSleep", 255, "x"));
    EXPECT_TRUE(sources.assertionsByProcess()->empty());
}

TEST(SimPowerSources, ProcessEnergyIsScriptedOrEstimatedFromBusyTime) {
    Machine m;
    SimPowerSources sources(m.state, scenario());
    // Burn a little CPU so the estimate is above zero.
    volatile double x = 0;
    for (int i = 0; i < 30'000'000; ++i) x = x + i * 0.5;
    const auto own = sources.processEnergyJoules(::getpid());
    ASSERT_TRUE(own);
    EXPECT_GT(*own, 0.0);
    EXPECT_FALSE(sources.processEnergyJoules(0));
    EXPECT_FALSE(sources.processEnergyJoules(999'999'999));

    ASSERT_TRUE(sources.setProcessEnergy(999'999'999, 7200.0));
    EXPECT_EQ(sources.processEnergyJoules(999'999'999), 7200.0);
}

TEST(SimPowerSources, TellsObserversOfPowerChangesReadsTheLidAndOnlyRecordsSleep) {
    Machine m;
    Json withLid = scenario();
    withLid["clamshellClosed"] = true;
    SimPowerSources power(m.state, withLid);
    int calls = 0;
    const PowerObserverId id = power.observePowerSource([&] { ++calls; });
    ASSERT_NE(id, 0u);
    power.updateBattery([](BatteryState& b) { b.isPluggedIn = true; });
    power.setBattery(std::nullopt);
    EXPECT_EQ(calls, 2);
    power.removePowerObserver(id);
    power.setBattery(std::nullopt);
    EXPECT_EQ(calls, 2);

    EXPECT_EQ(power.clamshellClosed(), true);
    power.setClamshellClosed(false);
    EXPECT_EQ(power.clamshellClosed(), false);
    power.setClamshellClosed(std::nullopt);
    EXPECT_EQ(power.clamshellClosed(), std::nullopt);

    EXPECT_TRUE(power.sleepNow());
    EXPECT_EQ(power.sleepRequests(), 1);
}
