#include "platform/input/sim_pointer_monitor.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_input.h"
#include "platform/input/sim_input_state.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vantrel {
namespace {

const EventMask kWatched = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::MouseMoved) |
                           eventMaskBit(EventType::RightMouseDragged);

struct Rig {
    VirtualMainLoop loop;
    SimEventTaps taps;
    SimPointerMonitor pointer{loop, taps, QPointF(10, 20), [] { return 900.0; }};
    std::vector<PlatformEvent> seen;
    MouseMonitorId monitor = *pointer.addGlobalMonitor(kWatched, [this](const PlatformEvent& e) { seen.push_back(e); });
};

TEST(SimPointerMonitor, LocationIsFlippedIntoScreenCoordinatesAndFollowsEveryMouseEvent) {
    Rig rig;
    EXPECT_EQ(rig.pointer.mouseLocation(), QPointF(10, 880));
    rig.taps.inject(PlatformEvent::mouseUp(0, 300, 100)); // not watched, still moves the pointer
    EXPECT_EQ(rig.pointer.mouseLocation(), QPointF(300, 800));
    rig.taps.inject(PlatformEvent::keyDown(4));
    EXPECT_EQ(rig.pointer.mouseLocation(), QPointF(300, 800));
}

TEST(SimPointerMonitor, DeliversWatchedTypesOnTheMainLoopOnly) {
    Rig rig;
    rig.taps.inject(PlatformEvent::mouseMoved(1, 2));
    rig.taps.inject(PlatformEvent::mouseDragged(1, 3, 4));
    rig.taps.inject(PlatformEvent::mouseDragged(0, 5, 6)); // left drag: not in the mask
    rig.taps.inject(PlatformEvent::mouseDown(0, 7, 8));
    EXPECT_TRUE(rig.seen.empty()) << "handlers run on the main loop, never inside the pipeline";
    rig.loop.runPending();
    ASSERT_EQ(rig.seen.size(), 3u);
    EXPECT_EQ(rig.seen[0].type, EventType::MouseMoved);
    EXPECT_EQ(rig.seen[1].type, EventType::RightMouseDragged);
    EXPECT_EQ(rig.seen[2].type, EventType::LeftMouseDown);
}

TEST(SimPointerMonitor, RemovedMonitorGetsNothingAlreadyQueued) {
    Rig rig;
    rig.taps.inject(PlatformEvent::mouseMoved(1, 2));
    rig.pointer.removeMonitor(rig.monitor);
    rig.loop.runPending();
    EXPECT_TRUE(rig.seen.empty());
    EXPECT_EQ(rig.pointer.monitorCount(), 0u);
}

TEST(SimPointerMonitor, PostedEventsCarryTheAppsProcessId) {
    Rig rig;
    rig.taps.postEvent(PlatformEvent::mouseDown(0, 1, 1));
    rig.taps.inject(PlatformEvent::mouseDown(0, 1, 1));
    rig.loop.runPending();
    ASSERT_EQ(rig.seen.size(), 2u);
    EXPECT_EQ(rig.seen[0].sourcePid, ::getpid());
    EXPECT_EQ(rig.seen[1].sourcePid, 0);
}

TEST(SimPointerMonitor, ScenarioPointerOrTheCentreOfThePrimaryDisplay) {
    VirtualMainLoop loop;
    const QRectF primary(0, 0, 1000, 600);
    SimInput placed(loop, SimInputState::fromJson(nlohmann::json::parse(R"({"pointer": [100, 50]})")), nullptr,
                    [primary] { return primary; });
    EXPECT_EQ(placed.pointer().mouseLocation(), QPointF(100, 550));
    SimInput centred(loop, SimInputState::fromJson(nlohmann::json::parse(R"({"pointer": [1, "x"]})")), nullptr,
                     [primary] { return primary; });
    EXPECT_EQ(centred.pointer().mouseLocation(), QPointF(500, 300));
}

} // namespace
} // namespace vantrel
