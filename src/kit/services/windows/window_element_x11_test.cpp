// Other apps' windows on a real X server: Xvfb with openbox, test windows
// made by the test's own client, frames read back with xwininfo.
#include "kit/base/qt_main_loop.h"
#include "kit/services/windows/display_space.h"
#include "kit/services/windows/window_element.h"
#include "platform/displays/xrandr_displays.h"
#include "platform/windows/ewmh_windows.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

struct X11WindowsTest : ::testing::Test {
    X11TestDisplay display;
    QtMainLoop loop;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<XRandrDisplays> displays;
    std::unique_ptr<EwmhWindows> windows;
    Platform platform;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        displays = std::make_unique<XRandrDisplays>(*connection, loop);
        windows = std::make_unique<EwmhWindows>(*connection, loop);
        platform.loop = &loop;
        platform.displays = displays.get();
        platform.windowServer = windows.get();
        platform.accessibility = windows.get();
    }
};

TEST_F(X11WindowsTest, TheWindowListShowsTheTestWindowsWithTheirOwnersPids) {
    display.createWindow({.title = QStringLiteral("Notes one"), .frame = QRect(50, 60, 300, 200), .pid = 4242,
                          .wmClass = QStringLiteral("Notes")});
    display.createWindow({.title = QStringLiteral("Mail"), .pid = 4343, .wmClass = QStringLiteral("Mail")});
    display.createWindow({.title = QStringLiteral("Notes two"), .pid = 4242, .wmClass = QStringLiteral("Notes")});

    // Front first: openbox raises the newest window, soon after it maps it.
    EXPECT_TRUE(X11TestDisplay::waitFor([&] {
        const auto list = windows->windowList();
        return !list.empty() && list[0].title == QStringLiteral("Notes two");
    }));
    const auto list = windows->windowList();
    ASSERT_EQ(list.size(), 3u);
    auto byTitle = [&](const QString& title) {
        return *std::find_if(list.begin(), list.end(), [&](const WindowInfo& w) { return w.title == title; });
    };
    EXPECT_EQ(byTitle(QStringLiteral("Notes one")).ownerPid, 4242);
    EXPECT_EQ(byTitle(QStringLiteral("Mail")).ownerPid, 4343);
    EXPECT_EQ(byTitle(QStringLiteral("Mail")).ownerName, QStringLiteral("Mail"));
    // The frame includes the decorations, so it is at least the client area.
    const QRectF notes = byTitle(QStringLiteral("Notes one")).bounds;
    EXPECT_GE(notes.width(), 300);
    EXPECT_GE(notes.height(), 200);

    std::vector<std::int32_t> pids;
    for (const auto& app : windows->runningApplications()) pids.push_back(app.pid);
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(pids, (std::vector<std::int32_t>{4242, 4343}));
    EXPECT_EQ(WindowElement::windows(platform, 4242).size(), 2u);
    // Openbox focuses the newest window; the active-window hint follows soon after.
    EXPECT_TRUE(X11TestDisplay::waitFor([&] {
        const auto front = windows->frontmostApplication();
        return front && front->pid == 4242;
    }));
}

TEST_F(X11WindowsTest, RaisingAWindowBringsItToTheFrontAndActivatesIt) {
    const xcb_window_t older = display.createWindow({.title = QStringLiteral("website (main)"), .pid = 6161});
    const xcb_window_t newer = display.createWindow({.title = QStringLiteral("website-old"), .pid = 6161});
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return windows->activeWindow() == newer; }));
    EXPECT_EQ(windows->performAction(AXUIElement::element(6161, older), QStringLiteral("AXRaise")), AXError::success);
    EXPECT_TRUE(X11TestDisplay::waitFor([&] {
        const auto list = windows->windowList();
        return windows->activeWindow() == older && !list.empty() && list[0].number == older;
    }));
    EXPECT_EQ(windows->performAction(AXUIElement::element(6161, older), QStringLiteral("AXPress")),
              AXError::attributeUnsupported);
    EXPECT_EQ(windows->performAction(AXUIElement::application(6161), QStringLiteral("AXRaise")), AXError::illegalArgument);
}

TEST_F(X11WindowsTest, SetFrameMovesAndSizesTheWindowAsXwininfoReadsIt) {
    const xcb_window_t id = display.createWindow({.title = QStringLiteral("Editor"), .pid = 5151});
    const auto found = WindowElement::windows(platform, 5151);
    ASSERT_EQ(found.size(), 1u);
    const QRectF visible = displays->screens().front().visibleFrame;

    const QRectF target(200, 150, 640, 420); // screen coordinates
    const auto result = WindowElement::setFrame(platform, found.front(), target, visible);
    ASSERT_TRUE(result);
    const QRectF expected = flippedRect(*displays, target);
    EXPECT_EQ(*result, expected);
    EXPECT_EQ(QRectF(display.xwininfoFrame(id)), expected);
    EXPECT_EQ(WindowElement::frame(platform, found.front()), expected);
}

TEST_F(X11WindowsTest, AWindowThatRefusesTheSizeEndsCentredOnTheTargetWithItsRealFrameReported) {
    const xcb_window_t id = display.createWindow({.title = QStringLiteral("Fixed"), .frame = QRect(10, 10, 700, 500),
                                                  .pid = 6161, .minSize = QSize(700, 500)});
    const auto window = WindowElement::windows(platform, 6161).front();
    const QRectF visible = displays->screens().front().visibleFrame;
    const QRectF target(400, 250, 300, 200); // room around it for the larger window
    const auto result = WindowElement::setFrame(platform, window, target, visible);
    ASSERT_TRUE(result);
    EXPECT_GE(result->width(), 700);
    EXPECT_GE(result->height(), 500);
    const QPointF centre = flippedRect(*displays, target).center();
    EXPECT_NEAR(result->center().x(), centre.x(), 1);
    EXPECT_NEAR(result->center().y(), centre.y(), 1);
    EXPECT_EQ(QRectF(display.xwininfoFrame(id)), *result);
}

TEST_F(X11WindowsTest, AReservedBandKeepsWindowsOutOfIt) {
    const int height = displays->displays().front().bounds.height();
    const xcb_window_t panel = display.createWindow({.title = QStringLiteral("Dock"), .frame = QRect(0, height - 90, 1280, 90),
                                                     .pid = int(::getpid()), .dock = true});
    displays->reserve(panel, XRandrDisplays::Edge::bottom, 90);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return displays->displays().front().visibleBounds.bottom() <= height - 90; }));
    const auto listed = windows->windowList();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.back().layer, 20) << "the panel sits in the Dock's layer";
    EXPECT_EQ(displays->screens().front().visibleFrame.y(), 90) << "screen coordinates start at the bottom edge";

    const xcb_window_t id = display.createWindow({.title = QStringLiteral("Big"), .pid = 7171});
    display.maximize(id);
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return display.xwininfoFrame(id).height() > 500; }));
    const QRect frame = display.xwininfoFrame(id);
    EXPECT_LE(frame.y() + frame.height(), height - 90);

    // Given back, the band is free again.
    displays->reserve(panel, XRandrDisplays::Edge::bottom, 0);
    EXPECT_TRUE(X11TestDisplay::waitFor([&] { return displays->displays().front().visibleBounds.bottom() >= height - 1; }));
}

TEST_F(X11WindowsTest, AnObserverHearsOfAWindowMovedByItsApp) {
    const xcb_window_t id = display.createWindow({.title = QStringLiteral("Watched"), .pid = 8181});
    std::vector<QString> heard;
    auto observer = windows->createObserver(8181, [&](const AXUIElement& element, const QString& notification) {
        if (element.node() == id) heard.push_back(notification);
    });
    ASSERT_TRUE(observer);
    ASSERT_EQ(observer.value()->addNotification(AXUIElement::element(8181, id), QStringLiteral("AXWindowMoved")), AXError::success);
    observer.value()->schedule();
    display.moveByClient(id, 300, 320);
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), QStringLiteral("AXWindowMoved"));
}

} // namespace
} // namespace vantrel
