// The pointer watcher on a private X server: a click over our own window
// reaches both X's raw input and Qt, and must count once.
#include "tools/cursor_spotlight/pointer_watcher.h"

#include "kit/base/qt_main_loop.h"
#include "platform/input/x11_pointer_monitor.h"
#include "platform/input/x11_raw_input.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

constexpr double kScreenHeight = 800;

// Qt's side of a press on our own window, as the local filter sees it.
void pressOnOwnWindow(QWidget& window, QPointF global) {
    const QPointF local = global - QPointF(window.geometry().topLeft());
    QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &press);
}

// A global monitor like a Mac's: deaf to the app's own windows.
class OwnWindowsDeafMonitor final : public PointerMonitor {
public:
    QPointF mouseLocation() const override { return {}; }
    QPointF globalMouseLocation() const override { return {}; }
    std::optional<MouseMonitorId> addGlobalMonitor(EventMask, std::function<void(const PlatformEvent&)>) override { return 1; }
    void removeMonitor(MouseMonitorId) override {}
};

TEST(PointerWatcherX11, AClickOverOurOwnWindowCountsOnce) {
    X11TestDisplay display{X11TestDisplay::Options{.windowManager = false, .width = 1280, .height = int(kScreenHeight)}};
    ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
    QtMainLoop loop;
    auto connection = X11Connection::open(display.displayName());
    ASSERT_TRUE(connection);
    X11RawInput input(*connection, &loop);
    X11PointerMonitor pointer(input, loop, [] { return kScreenHeight; });

    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QCoreApplication::processEvents();

    PointerWatcher watcher(pointer, [] { return kScreenHeight; }, QCoreApplication::applicationPid());
    std::vector<PointerWatcher::Press> presses;
    watcher.onPress = [&](const PointerWatcher::Press& p) { presses.push_back(p); };
    watcher.start();
    connection->sync();
    EXPECT_FALSE(watcher.watchesOwnWindowsLocally());

    // One physical click at (150, 150): X reports it raw, and Qt delivers it to our window.
    xcb_test_fake_input(display.client(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, display.root(), 150, 150, 0);
    xcb_test_fake_input(display.client(), XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(display.client(), XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    display.sync();
    pressOnOwnWindow(window, QPointF(150, 150));
    ASSERT_TRUE(X11TestDisplay::waitFor([&] { return !presses.empty(); }));
    X11TestDisplay::waitFor([] { return false; }, 0.2); // anything late would show now
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses.front().button, ClickButton::primary);
    EXPECT_EQ(presses.front().location, QPointF(150, kScreenHeight - 150));
    watcher.stop();
}

TEST(PointerWatcherX11, WhereTheGlobalMonitorMissesOurWindowsTheLocalFilterHearsThem) {
    OwnWindowsDeafMonitor pointer;
    QWidget window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QCoreApplication::processEvents();
    PointerWatcher watcher(pointer, [] { return kScreenHeight; }, QCoreApplication::applicationPid());
    std::vector<PointerWatcher::Press> presses;
    watcher.onPress = [&](const PointerWatcher::Press& p) { presses.push_back(p); };
    watcher.start();
    EXPECT_TRUE(watcher.watchesOwnWindowsLocally());
    pressOnOwnWindow(window, QPointF(150, 150));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses.front().location, QPointF(150, kScreenHeight - 150));
}

} // namespace
} // namespace vantrel
