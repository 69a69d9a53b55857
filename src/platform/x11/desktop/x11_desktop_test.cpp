#include "platform/x11/desktop/x11_desktop.h"

#include "kit/base/qt_main_loop.h"
#include "platform/displays/display_server.h"
#include "platform/platform.h"
#include "platform/windows/window_server.h"
#include "platform/x11/testing/x11_test_display.h"

#include <gtest/gtest.h>

namespace vantrel {

TEST(X11Desktop, FillsTheBundlesDesktopSlotsFromOneDisplay) {
    testing::X11TestDisplay display;
    ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
    QtMainLoop loop;
    auto desktop = openX11Desktop(loop, display.displayName());
    ASSERT_TRUE(desktop);
    Platform platform;
    desktop->install(platform);
    ASSERT_TRUE(platform.displays && platform.windowServer && platform.accessibility && platform.hotKeys &&
                platform.eventTaps && platform.keyboardLayouts);
    EXPECT_EQ(platform.displays->displays().front().bounds, QRectF(0, 0, 1280, 800));
    EXPECT_TRUE(desktop->grants.listenEvents);
    EXPECT_TRUE(desktop->grants.postEvents);

    display.createWindow({.title = QStringLiteral("Seen"), .pid = 999});
    ASSERT_EQ(platform.windowServer->windowList().size(), 1u);
    EXPECT_EQ(platform.windowServer->windowList().front().title, QStringLiteral("Seen"));
}

TEST(X11Desktop, AnAbsentDisplayGivesNoFacilities) {
    QtMainLoop loop;
    QString problem;
    EXPECT_EQ(openX11Desktop(loop, QStringLiteral(":4998"), &problem), nullptr);
    EXPECT_FALSE(problem.isEmpty());
}

} // namespace vantrel
