// The monitor of a private X server, its work area and the desktop's scale.
#include "platform/displays/xrandr_displays.h"

#include "kit/base/qt_main_loop.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

struct XRandrDisplaysTest : ::testing::Test {
    X11TestDisplay display{X11TestDisplay::Options{.windowManager = false}};
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<XRandrDisplays> displays;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        displays = std::make_unique<XRandrDisplays>(*connection, loop);
    }
};

TEST_F(XRandrDisplaysTest, TheWorkAreaTheWindowManagerLeavesIsTheVisibleFrameAndItsChangeIsReported) {
    ASSERT_EQ(displays->displays().size(), 1u);
    const auto primary = displays->displays().front();
    EXPECT_EQ(primary.bounds, QRectF(0, 0, 1280, 800));
    EXPECT_EQ(primary.visibleBounds, primary.bounds) << "no window manager, no reserved space";
    ASSERT_TRUE(primary.uuid);
    EXPECT_EQ(displays->displayUUID(primary.id), primary.uuid);
    EXPECT_FALSE(displays->displayUUID(primary.id + 1));

    std::vector<DisplayEvent> events;
    displays->addObserver([&](const DisplayEvent& e) { events.push_back(e); });
    // A panel of 30 at the top and one of 50 on the left, as a window manager would publish them.
    display.setCardinalProperty(display.root(), "_NET_WORKAREA", {50, 30, 1230, 770});
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return !events.empty(); }));
    EXPECT_EQ(events.front().kind, DisplayEvent::Kind::reconfigured);
    EXPECT_EQ(events.front().displayId, primary.id);
    EXPECT_EQ(displays->displays().front().visibleBounds, QRectF(50, 30, 1230, 770));
    // Screen coordinates grow upward from the primary's bottom edge.
    EXPECT_EQ(displays->screens().front().visibleFrame, QRectF(50, 0, 1230, 770));
    EXPECT_EQ(displays->screens().front().frame, QRectF(0, 0, 1280, 800));
}

TEST_F(XRandrDisplaysTest, TheDesktopsFontResolutionSetsTheScale) {
    EXPECT_EQ(displays->displays().front().scale, 1);
    const QByteArray resources = "Xft.antialias:\t1\nXft.dpi:\t192\n";
    xcb_change_property(display.client(), XCB_PROP_MODE_REPLACE, display.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        std::uint32_t(resources.size()), resources.constData());
    display.sync();
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return displays->displays().front().scale == 2; }));
    EXPECT_EQ(displays->screens().front().backingScaleFactor, 2);
}

} // namespace
} // namespace vantrel
