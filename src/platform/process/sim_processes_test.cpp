#include "platform/process/sim_processes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

TEST(SimProcesses, ReadsHelpersAppsAudioAndResponsibility) {
    const auto scenario = nlohmann::json::parse(R"({
      "machine": {"osVersion": "14.4"},
      "apps": [{"pid": 10, "audio": {"output": true}}],
      "processes": [{"pid": 20, "ppid": 10, "name": "Helper", "audio": {"input": true}}],
      "responsible": {"30": 10}
    })");
    SimProcesses sim(scenario);
    EXPECT_TRUE(sim.supported());
    EXPECT_EQ(sim.parentProcessId(20), 10);
    EXPECT_EQ(sim.parentProcessId(10), 1);
    EXPECT_FALSE(sim.parentProcessId(99));
    EXPECT_TRUE(sim.hasResponsibilityLookup());
    EXPECT_EQ(sim.responsibleProcessId(30), 10);
    EXPECT_EQ(sim.responsibleProcessId(20), 0);
    const auto objects = sim.processObjects();
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->size(), 2u);
    EXPECT_EQ((*objects)[0].pid, 10);
    EXPECT_EQ((*objects)[0].runningOutput, true);
    EXPECT_EQ((*objects)[1].runningInput, true);
}

TEST(SimProcesses, OlderSystemsAndUnreadableListsSaySo) {
    SimProcesses old(nlohmann::json::parse(R"({"machine": {"osVersion": "14.3"}, "audio": {"listUnreadable": true}})"));
    EXPECT_FALSE(old.supported());
    EXPECT_FALSE(old.processObjects());
    EXPECT_FALSE(old.hasResponsibilityLookup());
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(SimProcesses, SignalsAreRecordedNotSent) {
    SimProcesses processes;
    EXPECT_TRUE(processes.sendSignal(4242, 19));
    EXPECT_TRUE(processes.sendSignal(4242, 18));
    EXPECT_FALSE(processes.sendSignal(1, 19));
    const std::vector<std::pair<std::int32_t, int>> expected{{4242, 19}, {4242, 18}};
    EXPECT_EQ(processes.signalsSent(), expected);
}

} // namespace
} // namespace vantrel
