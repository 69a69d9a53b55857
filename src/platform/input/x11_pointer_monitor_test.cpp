// The desktop pointer on a private X server, moved and clicked through XTEST.
#include "platform/input/x11_pointer_monitor.h"

#include "kit/base/qt_main_loop.h"
#include "platform/input/x11_raw_input.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <gtest/gtest.h>
#include <xcb/xtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

constexpr double kScreenHeight = 800;

struct X11PointerMonitorTest : ::testing::Test {
    X11TestDisplay display{X11TestDisplay::Options{.windowManager = false, .width = 1280, .height = int(kScreenHeight)}};
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11RawInput> input;
    std::unique_ptr<X11PointerMonitor> pointer;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        input = std::make_unique<X11RawInput>(*connection, &loop);
        pointer = std::make_unique<X11PointerMonitor>(*input, loop, [] { return kScreenHeight; });
    }

    void moveTo(int x, int y) {
        xcb_test_fake_input(display.client(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, display.root(), std::int16_t(x),
                            std::int16_t(y), 0);
        display.sync();
    }
    void button(std::uint8_t number, bool down) {
        xcb_test_fake_input(display.client(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number, XCB_CURRENT_TIME, XCB_NONE,
                            0, 0, 0);
        display.sync();
    }
    static EventMask maskOf(std::initializer_list<EventType> types) {
        EventMask mask = 0;
        for (EventType t : types) mask |= eventMaskBit(t);
        return mask;
    }
};

TEST_F(X11PointerMonitorTest, TheLocationIsTheServersPointerCountedUpwardFromThePrimaryScreensBottom) {
    const struct {
        int x, y;
        QPointF expected;
    } cases[] = {{300, 200, {300, 600}}, {0, 0, {0, kScreenHeight}}, {1279, 799, {1279, 1}}};
    for (const auto& c : cases) {
        moveTo(c.x, c.y);
        EXPECT_EQ(pointer->mouseLocation(), c.expected) << c.x << "," << c.y;
    }
}

TEST_F(X11PointerMonitorTest, AMonitorHearsMovesDragsAndButtonsInOrderWithGlobalLocations) {
    std::vector<PlatformEvent> seen;
    const auto id = pointer->addGlobalMonitor(maskOf({EventType::MouseMoved, EventType::LeftMouseDragged, EventType::LeftMouseDown,
                                                      EventType::LeftMouseUp}),
                                              [&](const PlatformEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(id);
    // Buttons only: hears no motion.
    std::vector<PlatformEvent> buttonsOnly;
    ASSERT_TRUE(pointer->addGlobalMonitor(maskOf({EventType::LeftMouseDown}), [&](const PlatformEvent& e) { buttonsOnly.push_back(e); }));
    connection->sync();

    moveTo(100, 100);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return seen.size() == 1; }));
    button(1, true);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return seen.size() == 2; }));
    moveTo(150, 120);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return seen.size() == 3; }));
    button(1, false);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return seen.size() == 4; }));

    const std::vector<PlatformEvent> expected = {
        PlatformEvent::mouseMoved(100, 100),
        PlatformEvent::mouseDown(0, 100, 100),
        PlatformEvent::mouseDragged(0, 150, 120),
        PlatformEvent::mouseUp(0, 150, 120),
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(buttonsOnly, (std::vector<PlatformEvent>{PlatformEvent::mouseDown(0, 100, 100)}));
}

TEST_F(X11PointerMonitorTest, AMoveAndItsPressReadInOneTurnStayInOrderAndARemovedMonitorHearsNothingMore) {
    std::vector<PlatformEvent> seen;
    const auto id = pointer->addGlobalMonitor(maskOf({EventType::MouseMoved, EventType::LeftMouseDragged, EventType::RightMouseDown,
                                                      EventType::RightMouseUp}),
                                              [&](const PlatformEvent& e) { seen.push_back(e); });
    ASSERT_TRUE(id);
    connection->sync();
    // Read in one go: the move is told before the press, once, where the pointer is.
    moveTo(40, 50);
    moveTo(60, 70);
    button(3, true);
    button(3, false);
    connection->sync();
    connection->dispatchPending();
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return seen.size() >= 3; }));
    X11TestDisplay::waitFor([] { return false; }, 0.1);
    const std::vector<PlatformEvent> expected = {
        PlatformEvent::mouseMoved(60, 70),
        PlatformEvent::mouseDown(1, 60, 70),
        PlatformEvent::mouseUp(1, 60, 70),
    };
    EXPECT_EQ(seen, expected);

    // Events read but not yet handed over when the monitor goes are dropped.
    moveTo(200, 210);
    button(3, true);
    button(3, false);
    connection->sync();
    connection->dispatchPending();
    pointer->removeMonitor(*id);
    X11TestDisplay::waitFor([] { return false; }, 0.2);
    EXPECT_EQ(seen.size(), 3u);

    EXPECT_FALSE(pointer->addGlobalMonitor(maskOf({EventType::KeyDown, EventType::ScrollWheel}), [](const PlatformEvent&) {}));
    EXPECT_FALSE(pointer->addGlobalMonitor(maskOf({EventType::MouseMoved}), {}));
}

} // namespace
} // namespace vantrel
