#pragma once

#include "platform/capture/screen_capture.h"

#include <memory>

namespace vantrel {

class DisplayServer;
class MainLoop;
class X11Connection;

// Stills read from the X11 root window (xcb_get_image), one monitor's area each, in sRGB.
// X11 cannot leave single windows out of the root's picture: the app withdraws its own
// panels before it asks. No display counts as wide, so no Display P3 still is offered.
class X11ScreenCapture final : public ScreenCapture {
public:
    X11ScreenCapture(MainLoop& loop, X11Connection& connection, DisplayServer& displays);
    ~X11ScreenCapture() override;

    void shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) override;
    void captureStill(std::uint32_t displayId, const std::set<std::uint32_t>& leavingOut,
                      const CaptureConfiguration& configuration,
                      std::function<void(Result<QImage, CaptureError>)> done) override;
    bool leavesOutWindows() const override { return false; }

private:
    Result<QImage, CaptureError> grab(std::uint32_t displayId, const CaptureConfiguration& configuration);

    MainLoop& m_loop;
    X11Connection& m_connection;
    DisplayServer& m_displays;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
