#include "kit/services/touch/multitouch_bridge.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/sim_multitouch.h"

#include <gtest/gtest.h>
#include <mutex>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using Json = nlohmann::json;

struct Collected {
    std::mutex mutex;
    std::vector<TouchFrame> frames;
    void add(const TouchFrame& f) {
        std::lock_guard lock(mutex);
        frames.push_back(f);
    }
    std::size_t size() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

Json machineWith(Json trackpads) { return Json{{"trackpads", std::move(trackpads)}}; }

TEST(MultitouchBridge, AMissingRequiredFunctionLeavesNoTouchInterfaceButTokensStillComeBack) {
    VirtualMainLoop loop;
    SimMultitouch sim(loop, machineWith(Json::array({Json{{"id", 5}}})), Json{{"missing", {"MTDeviceGetFamilyID"}}});
    MultitouchBridge bridge(&sim);
    EXPECT_FALSE(bridge.hasTouchInterface());
    const QUuid a = bridge.addListener([](const TouchFrame&) {});
    const QUuid b = bridge.addListener([](const TouchFrame&) {});
    EXPECT_NE(a, b);
    bridge.removeListener(QUuid::createUuid());
    EXPECT_TRUE(bridge.refreshDevices().empty());
    EXPECT_FALSE(bridge.actuate(5, 6));
    EXPECT_FALSE(sim.isStarted(5));
    MultitouchBridge none(nullptr);
    EXPECT_FALSE(none.hasTouchInterface());
}

TEST(MultitouchBridge, ClassifiesDevicesAsTrackpadsOrNot) {
    struct Case {
        const char* name;
        Json device;
        bool listed;
        double width, height;
    };
    const Case cases[] = {
        {"built-in", {{"id", 1}, {"builtIn", true}, {"widthMM", 160.0}, {"heightMM", 100.0}}, true, 160, 100},
        {"external family 112", {{"id", 2}, {"builtIn", false}, {"family", 112}}, false, 0, 0},
        {"external family 113", {{"id", 3}, {"builtIn", false}, {"family", 113}}, false, 0, 0},
        {"built-in family 112", {{"id", 4}, {"builtIn", true}, {"family", 112}}, true, 130, 80},
        {"external narrow", {{"id", 5}, {"builtIn", false}, {"widthMM", 79.0}, {"heightMM", 50.0}}, false, 0, 0},
        {"built-in narrow", {{"id", 6}, {"builtIn", true}, {"widthMM", 70.0}, {"heightMM", 50.0}}, true, 70, 50},
        {"strip", {{"id", 7}, {"builtIn", true}, {"widthMM", 200.0}, {"heightMM", 40.0}}, false, 0, 0},
        {"no size", {{"id", 8}, {"builtIn", false}, {"widthMM", 0.0}, {"heightMM", 0.0}}, true, 130, 80},
    };
    for (const Case& c : cases) {
        VirtualMainLoop loop;
        SimMultitouch sim(loop, machineWith(Json::array({c.device})), Json());
        MultitouchBridge bridge(&sim);
        const auto devices = bridge.refreshDevices();
        ASSERT_EQ(devices.size(), c.listed ? 1u : 0u) << c.name;
        if (!c.listed) continue;
        EXPECT_DOUBLE_EQ(devices[0].widthMM, c.width) << c.name;
        EXPECT_DOUBLE_EQ(devices[0].heightMM, c.height) << c.name;
        EXPECT_EQ(devices[0].id, c.device["id"].get<std::uint64_t>()) << c.name;
    }
}

TEST(MultitouchBridge, ParsesRawRecordsStateByState) {
    const std::vector<SimMultitouch::Contact> contacts = {
        {7, 3, 0.25f, 0.75f, 1.5f}, {8, 4, 0.5f, 0.5f, 1}, {9, 5, 0, 0, 0}, {10, 7, 0, 0, 0}};
    const auto bytes = SimMultitouch::encode(contacts);
    const auto touches = parseContacts(bytes.data(), 4);
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[0], (Touch{7, 0.25, 0.75, 1.5, true, true}));
    EXPECT_EQ(touches[1], (Touch{8, 0.5, 0.5, 1, true, false}));
    EXPECT_FALSE(touches[2].isDown);
    EXPECT_FALSE(touches[3].isLanding);
    EXPECT_TRUE(parseContacts(nullptr, 3).empty());
    EXPECT_TRUE(parseContacts(bytes.data(), 0).empty());
}

TEST(MultitouchBridge, ListenersGetFramesOnlyWhileRegisteredAndStreamsFollowThem) {
    VirtualMainLoop loop;
    SimMultitouch sim(loop, machineWith(Json::array({Json{{"id", 1}}})), Json());
    MultitouchBridge bridge(&sim);
    bridge.refreshDevices();
    EXPECT_FALSE(sim.isStarted(1));
    auto first = std::make_shared<Collected>(), second = std::make_shared<Collected>();
    const QUuid a = bridge.addListener([first](const TouchFrame& f) { first->add(f); });
    const QUuid b = bridge.addListener([second](const TouchFrame& f) { second->add(f); });
    EXPECT_TRUE(sim.isStarted(1));
    sim.pushFrame(1, 0.5, {{1, 3, 0.5f, 0.5f, 1}});
    sim.drain();
    EXPECT_EQ(first->size(), 1u);
    EXPECT_EQ(second->size(), 1u);
    bridge.removeListener(a);
    sim.pushFrame(1, 0.6, {});
    sim.drain();
    EXPECT_EQ(first->size(), 1u);
    ASSERT_EQ(second->size(), 2u);
    EXPECT_TRUE(second->frames[1].touches.empty());
    EXPECT_EQ(second->frames[1].deviceID, 1u);
    bridge.removeListener(b);
    EXPECT_FALSE(sim.isStarted(1));
    bridge.addListener([](const TouchFrame&) {});
    EXPECT_TRUE(sim.isStarted(1));
}

TEST(MultitouchBridge, ARefreshWhileListeningStartsANewTrackpadAndKeepsTheOld) {
    VirtualMainLoop loop;
    SimMultitouch sim(loop, machineWith(Json::array({Json{{"id", 1}}})), Json());
    MultitouchBridge bridge(&sim);
    auto got = std::make_shared<Collected>();
    bridge.addListener([got](const TouchFrame& f) { got->add(f); });
    bridge.refreshDevices();
    sim.plug({.id = 2, .builtIn = false, .actuator = false});
    EXPECT_EQ(bridge.refreshDevices().size(), 2u);
    sim.pushFrame(1, 1, {});
    sim.pushFrame(2, 1, {});
    sim.drain();
    EXPECT_EQ(got->size(), 2u);
}

TEST(MultitouchBridge, ActuatesThroughACachedActuatorAndFailsWithoutOne) {
    VirtualMainLoop loop;
    SimMultitouch sim(loop, machineWith(Json::array({Json{{"id", 1}}, Json{{"id", 2}, {"actuator", false}}})), Json());
    MultitouchBridge bridge(&sim);
    bridge.refreshDevices();
    EXPECT_TRUE(bridge.actuate(1, 6));
    EXPECT_TRUE(bridge.actuate(1, 15));
    EXPECT_FALSE(bridge.actuate(2, 6));
    const auto log = sim.actuations();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].deviceID, 1u);
    EXPECT_EQ(log[1].actuation, 15);
}

TEST(MultitouchBridge, AReplayedScriptKeepsItsOrderAndTimesAndWaitsForSomeoneListening) {
    VirtualMainLoop loop;
    SimMultitouch sim(loop, machineWith(Json::array({Json{{"id", 1}}})), Json());
    MultitouchBridge bridge(&sim);
    bridge.refreshDevices();
    auto got = std::make_shared<Collected>();
    auto frame = [](double at, float y) {
        return SimMultitouch::ScriptFrame{at, 1, {{1, 4, 0.9f, y, 1}}};
    };
    // Listed out of order: the replay goes by time, equal times in listed order.
    sim.replay({frame(1.2, 0.3f), frame(1.0, 0.1f), frame(1.1, 0.2f), frame(1.1, 0.25f), {1.3, 1, {}}});
    loop.advance(5); // nobody listens: the first frame waits
    sim.drain();
    EXPECT_EQ(got->size(), 0u);
    bridge.addListener([got](const TouchFrame& f) { got->add(f); });
    loop.advance(0.06); // heard at the next look, the rest as far apart as in the script
    sim.drain();
    EXPECT_EQ(got->size(), 1u);
    loop.advance(0.08);
    sim.drain();
    EXPECT_EQ(got->size(), 1u);
    loop.advance(0.04);
    sim.drain();
    EXPECT_EQ(got->size(), 3u);
    loop.advance(0.2);
    sim.drain();
    ASSERT_EQ(got->size(), 5u);
    const std::vector<double> times = {1.0, 1.1, 1.1, 1.2, 1.3};
    const std::vector<float> ys = {0.1f, 0.2f, 0.25f, 0.3f};
    for (std::size_t i = 0; i < times.size(); ++i) {
        EXPECT_DOUBLE_EQ(got->frames[i].timestamp, times[i]) << i;
        if (i < ys.size()) {
            EXPECT_FLOAT_EQ(float(got->frames[i].touches.at(0).y), ys[i]) << i;
        }
    }
    EXPECT_TRUE(got->frames[4].touches.empty());
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(MultitouchBridge, AReplayNobodyListensToGivesUpWaitingOnce) {
    VirtualMainLoop loop;
    SimMultitouch sim(loop, machineWith(Json::array({Json{{"id", 1}}})), Json());
    sim.replay({{0.5, 1, {}}, {0.6, 1, {}}, {100, 1, {}}});
    loop.advance(0.5 + SimMultitouch::kReplayPatience + 0.1);
    EXPECT_EQ(loop.timerCount(), 1u); // only the last frame's own time is left
    loop.advance(100);
    EXPECT_EQ(loop.timerCount(), 0u);
}

} // namespace
} // namespace vantrel
