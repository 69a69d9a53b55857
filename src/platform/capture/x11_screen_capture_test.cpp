// Stills of a private X server's root window.
#include "platform/capture/x11_screen_capture.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/displays/xrandr_displays.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::X11TestDisplay;

TEST(X11ScreenCapture, ReadsTheMonitorFromTheRootWindow) {
    X11TestDisplay display{X11TestDisplay::Options{.windowManager = false, .width = 320, .height = 200}};
    ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
    VirtualMainLoop loop;
    auto connection = X11Connection::open(display.displayName());
    ASSERT_TRUE(connection);
    XRandrDisplays displays(*connection, loop);
    X11ScreenCapture capture(loop, *connection, displays);

    // A window painted by its background pixel, the way any client's content reaches the root's picture.
    const xcb_window_t window = display.createWindow({.title = "swatch", .frame = {40, 30, 50, 20}});
    const std::uint32_t orange = 0xFF8000;
    xcb_change_window_attributes(display.client(), window, XCB_CW_BACK_PIXEL, &orange);
    xcb_clear_area(display.client(), 0, window, 0, 0, 0, 0);
    xcb_flush(display.client());
    free(xcb_get_input_focus_reply(display.client(), xcb_get_input_focus(display.client()), nullptr));

    std::optional<Result<ShareableContent, CaptureError>> content;
    capture.shareableContent([&](auto r) { content = std::move(r); });
    loop.runPending();
    ASSERT_TRUE(content && content->ok());
    ASSERT_EQ(content->value().displays.size(), 1u);
    const ShareableDisplay screen = content->value().displays.front();
    EXPECT_FALSE(screen.wideGamut);

    std::optional<Result<QImage, CaptureError>> still;
    capture.captureStill(screen.id, {}, {320, 200}, [&](auto r) { still = std::move(r); });
    EXPECT_FALSE(still);
    loop.runPending();
    ASSERT_TRUE(still && still->ok()) << (still ? still->error().message.toStdString() : "");
    const QImage& image = still->value();
    EXPECT_EQ(image.size(), QSize(320, 200));
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(50, 35), QColor(255, 128, 0));
    EXPECT_EQ(image.pixelColor(50, 35).alpha(), 255);
    EXPECT_NE(image.pixelColor(5, 5), QColor(255, 128, 0));

    CaptureConfiguration wide{320, 200};
    wide.space = CaptureConfiguration::Space::displayP3;
    std::optional<Result<QImage, CaptureError>> p3;
    capture.captureStill(screen.id, {}, wide, [&](auto r) { p3 = std::move(r); });
    loop.runPending();
    ASSERT_TRUE(p3);
    EXPECT_FALSE(p3->ok()) << "no wide stills on X11";
}

} // namespace
} // namespace vantrel
