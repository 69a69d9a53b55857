#include "tools/battery_care/services/energy.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/power/power_sources.h"
#include "platform/process/proc_folder.h"

#include "tools/battery_care/battery_care.h"

#include <QDir>
#include <unistd.h>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using energy::ProcessFacts;

class CounterPower final : public PowerSources {
public:
    std::map<std::int64_t, double> joules;
    std::optional<BatteryState> battery() const override { return std::nullopt; }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return std::nullopt; }
    bool releaseAssertion(std::uint32_t) override { return false; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t pid) const override {
        const auto it = joules.find(pid);
        if (it == joules.end()) return std::nullopt;
        return it->second;
    }
};

TEST(EnergyMeter, WattsOnlyBetweenTwoGoodReadings) {
    const QString proc = testing::makeTempDir("proc");
    for (const char* pid : {"10", "11", "12"}) QDir().mkpath(proc + "/" + pid);
    ProcFolder folder(proc);
    CounterPower power;
    VirtualClock clock;
    EnergyMeter meter(power, folder, clock);
    power.joules = {{10, 100}, {11, 50}, {12, 5}};
    EXPECT_TRUE(meter.sample().empty());
    clock.advance(2);
    power.joules = {{10, 104}, {11, 40}, {12, 5}};
    const auto watts = meter.sample();
    EXPECT_EQ(watts, (std::map<std::int32_t, double>{{10, 2.0}, {12, 0.0}})); // 11's counter went back: reused id
    power.joules[11] = 42;
    clock.advance(1);
    EXPECT_EQ(meter.sample().at(11), 2.0); // remembered from the sample that gave it nothing
}

// The measuring window is a timer on the loop: nothing waits, and the groups come after it.
TEST(EnergyMeter, MeasuringLaterTakesTheSecondSampleOnTheLoop) {
    CounterPower power;
    VirtualMainLoop loop;
    const std::int64_t self = ::getpid();
    power.joules = {{self, 100}};
    std::optional<std::vector<EnergyGroup>> groups;
    measureEnergyLater(power, loop, [&](std::vector<EnergyGroup> g) { groups = std::move(g); });
    power.joules[self] = 104;
    loop.advance(1.9);
    EXPECT_FALSE(groups);
    loop.advance(0.1);
    ASSERT_TRUE(groups);
    double total = 0;
    for (const EnergyGroup& g : *groups) total += g.watts;
    EXPECT_DOUBLE_EQ(total, 2.0);
}

ProcessFacts f(std::int32_t parent, const char* name, const char* path = nullptr, const char* args = "") {
    return ProcessFacts{parent, name, path ? std::optional<QString>(path) : std::nullopt, args};
}

TEST(EnergyGrouping, AgentsDrainsAppsAndTheRest) {
    const std::map<std::int32_t, ProcessFacts> facts = {
        {100, f(1, "claude", "/usr/local/bin/claude")},
        {101, f(100, "node", "/usr/bin/node", "node server.js")},
        {102, f(100, "claude")}, // not a run of its own
        {200, f(1, "python3", "/usr/bin/python3", "python3 /home/me/.local/bin/aider")},
        {300, f(1, "node", "/usr/bin/node", "node ./node_modules/.bin/vite --port 5173")},
        {301, f(1, "node", "/usr/bin/node", "node script.js")},
        {310, f(1, "tsc", "/usr/bin/tsc", "tsc -w")},
        {400, f(1, "Simulator", "/Applications/Xcode.app/Contents/Developer/Applications/Simulator.app/Contents/MacOS/Simulator")},
        {401, f(1, "Xcode", "/Applications/Xcode.app/Contents/MacOS/Xcode")},
        {402, f(401, "helper", "/usr/libexec/helper")},
        {500, f(1, "launchd-service", "/usr/sbin/thing")},
    };
    const std::map<std::int32_t, double> watts = {{100, 1.0}, {101, 2.0}, {401, 5.0}, {402, 0.5}, {500, 0.25}};
    const auto groups = energy::groups(watts, facts);
    std::map<QString, EnergyGroup> byId;
    for (const auto& g : groups) byId[g.id] = g;
    ASSERT_TRUE(byId.contains("agent.claudeCode.100"));
    EXPECT_EQ(byId["agent.claudeCode.100"].watts, 3.0);
    EXPECT_EQ(byId["agent.claudeCode.100"].pids.size(), 3u);
    EXPECT_TRUE(byId.contains("agent.aider.200"));
    ASSERT_TRUE(byId.contains("drain.devServer.300"));
    EXPECT_EQ(byId["drain.devServer.300"].detail, "node ./node_modules/.bin/vite --port 5173");
    EXPECT_TRUE(byId.contains("drain.devServer.310")); // " -w " at the very end
    EXPECT_TRUE(byId.contains("drain.simulator"));
    ASSERT_TRUE(byId.contains("app./Applications/Xcode.app"));
    const EnergyGroup& xcode = byId["app./Applications/Xcode.app"];
    EXPECT_EQ(xcode.name, "Xcode");
    EXPECT_EQ(xcode.rootPIDs, std::vector<std::int32_t>{401}); // the helper outside the bundle joins, not as a root
    EXPECT_EQ(xcode.watts, 5.5);
    EXPECT_EQ(byId["system"].pids, (std::vector<std::int32_t>{301, 500}));
    EXPECT_EQ(groups.front().id, "app./Applications/Xcode.app");
    EXPECT_EQ(energy::agentKind("AIDER", ""), AgentKind::aider);
    EXPECT_EQ(energy::agentKind("Claude", ""), AgentKind::claudeCode);
    EXPECT_EQ(energy::groups({}, {}).size(), 1u);
}

EnergyGroup agent(std::int32_t root, double watts) {
    EnergyGroup g;
    g.id = "agent.codex." + QString::number(root);
    g.kind = EnergyGroup::Kind::agent;
    g.agent = AgentKind::codex;
    g.rootPIDs = {root};
    g.pids = {root};
    g.watts = watts;
    return g;
}

TEST(AgentTracker, ReportsEachStopOnce) {
    AgentTracker t;
    t.update({agent(7, 2.0)}, 0, 10);
    EXPECT_EQ(t.sessions.at(7).joules, 20.0);
    EXPECT_EQ(t.workingSessions().size(), 1u);
    t.update({agent(7, 0.1)}, 100, 10);
    EXPECT_TRUE(t.finished.empty());
    t.update({agent(7, 0.1)}, 121, 10);
    ASSERT_EQ(t.finished.size(), 1u);
    EXPECT_FALSE(t.finished[0].isWorking);
    t.update({agent(7, 0.1)}, 200, 10);
    EXPECT_TRUE(t.finished.empty());
    t.update({agent(7, 1.0)}, 210, 10); // works again: the next stop is reported again
    t.update({}, 220, 10);                // and its processes vanish
    EXPECT_EQ(t.finished.size(), 1u);
    EXPECT_TRUE(t.sessions.empty());

    AgentTracker quiet;
    quiet.update({agent(8, 0.1)}, 0, 10);
    quiet.update({}, 60, 10);
    EXPECT_EQ(quiet.finished.size(), 1u); // ended within the delay of its start
    quiet.update({agent(9, 0.1)}, 100, 10);
    quiet.update({}, 300, 10);
    EXPECT_TRUE(quiet.finished.empty());

    AgentTracker paused;
    paused.update({agent(5, 2.0)}, 0, 1);
    paused.sessions.at(5).isPaused = true;
    paused.update({agent(5, 3.0)}, 50, 1);
    EXPECT_EQ(paused.sessions.at(5).lastBusy, 0);
}

} // namespace
} // namespace vantrel
