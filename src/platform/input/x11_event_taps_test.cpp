// Listen-only taps on a private X server, keys and buttons sent through XTEST.
#include "platform/input/x11_event_taps.h"

#include "platform/input/tap_run_loop.h"
#include "platform/input/x11_raw_input.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_key_map.h"

#include <gtest/gtest.h>

#include <mutex>
#include <xcb/xtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

struct X11EventTapsTest : ::testing::Test {
    X11TestDisplay display{X11TestDisplay::Options{.windowManager = false}};
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11RawInput> input;
    std::unique_ptr<X11EventTaps> taps;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        input = std::make_unique<X11RawInput>(*connection);
        taps = std::make_unique<X11EventTaps>(*connection, *input);
    }

    static TapSpec recording(std::vector<PlatformEvent>& seen, EventMask mask) {
        TapSpec spec;
        spec.mask = mask;
        spec.callback = [&seen](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
            seen.push_back(e);
            return e;
        };
        return spec;
    }
};

TEST_F(X11EventTapsTest, AListenOnlyTapSeesKeysWithTheirModifiersAndMediaKeys) {
    std::vector<PlatformEvent> seen;
    const EventMask mask = eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp) |
                           eventMaskBit(EventType::FlagsChanged) | eventMaskBit(EventType::SystemDefined);
    ASSERT_TRUE(taps->createTap(recording(seen, mask)));
    connection->sync();

    display.tapKey(keycode::kK, modifier::kShift | modifier::kCommand);
    display.fakeKey(115 + 8, true); // volume up
    display.fakeKey(115 + 8, false);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return seen.size() >= 8; }));

    const std::uint64_t both = modifier::kShift | modifier::kCommand;
    const std::vector<PlatformEvent> expected = {
        PlatformEvent::flagsChanged(keycode::kShift, modifier::kShift),
        PlatformEvent::flagsChanged(keycode::kCommand, both),
        PlatformEvent::keyDown(keycode::kK, both),
        PlatformEvent::keyUp(keycode::kK, both),
        PlatformEvent::flagsChanged(keycode::kCommand, modifier::kShift),
        PlatformEvent::flagsChanged(keycode::kShift, 0),
        PlatformEvent::mediaKey(mediakey::kSoundUp, true),
        PlatformEvent::mediaKey(mediakey::kSoundUp, false),
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(X11EventTapsTest, ButtonsReachATapOnItsOwnThreadAndADisabledTapHearsNothing) {
    TapRunLoop thread(QStringLiteral("x11-tap-test"));
    thread.start();
    std::mutex mutex;
    std::vector<PlatformEvent> seen;
    TapSpec spec;
    spec.mask = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::LeftMouseUp) | eventMaskBit(EventType::ScrollWheel);
    spec.runLoop = &thread;
    spec.callback = [&](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        std::lock_guard lock(mutex);
        seen.push_back(e);
        return e;
    };
    const auto tap = taps->createTap(spec);
    ASSERT_TRUE(tap);
    connection->sync();
    taps->postEvent(PlatformEvent::mouseDown(0));
    taps->postEvent(PlatformEvent::mouseUp(0));
    // Two connections: the server orders their requests only once ours have arrived.
    connection->sync();
    xcb_test_fake_input(display.client(), XCB_BUTTON_PRESS, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(display.client(), XCB_BUTTON_RELEASE, 5, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    display.sync();
    auto count = [&] {
        std::lock_guard lock(mutex);
        return seen.size();
    };
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return count() >= 3; }));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen[0].type, EventType::LeftMouseDown);
        EXPECT_EQ(seen[1].type, EventType::LeftMouseUp);
        EXPECT_EQ(seen[2], PlatformEvent::scroll(0, -1));
    }

    taps->setTapEnabled(*tap, false);
    taps->postEvent(PlatformEvent::mouseDown(0));
    taps->postEvent(PlatformEvent::mouseUp(0));
    connection->sync();
    X11TestDisplay::waitFor([] { return false; }, 0.1);
    EXPECT_EQ(count(), 3u);
    thread.stop();
}

TEST_F(X11EventTapsTest, AFilteringTapIsRefused) {
    TapSpec spec;
    spec.listenOnly = false;
    spec.mask = eventMaskBit(EventType::KeyDown);
    spec.callback = [](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> { return e; };
    EXPECT_FALSE(taps->createTap(spec));
}

} // namespace
} // namespace vantrel
