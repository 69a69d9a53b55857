#pragma once

#include "platform/capture/screen_capture.h"

#include <QColor>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class DisplayServer;
class MainLoop;
class WindowServer;

// The simulated Mac's screen capture, painted from the scenario:
//   "displays"[]: "id", "desktop" (an sRGB "#RRGGBB"), "desktopP3" (the same desktop as the
//     Display P3 capture gives it; default: "desktop" read as P3 numbers), "wideGamut", "colorSpace";
//   "apps"[]."windows"[]: "number", "fill" ("#RRGGBB"; none: the window is not painted), "fillP3";
//   "screenCapture": "fails" (the content query fails), "wideFails" (Display P3 stills fail),
//     "delay" (seconds each answer takes).
// Windows come from the window server's list, painted back to front.
class SimScreenCapture final : public ScreenCapture {
public:
    SimScreenCapture(MainLoop& loop, DisplayServer& displays, WindowServer* windows, const nlohmann::json& scenario);
    ~SimScreenCapture() override;

    void shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) override;
    void captureStill(std::uint32_t displayId, const std::set<std::uint32_t>& leavingOut,
                      const CaptureConfiguration& configuration,
                      std::function<void(Result<QImage, CaptureError>)> done) override;

    // Scripting.
    void setFails(bool fails) { m_fails = fails; }
    void setWideFails(bool fails) { m_wideFails = fails; }
    void setDelay(double seconds) { m_delay = seconds; }
    void setDesktop(std::uint32_t displayId, QColor srgb, std::optional<QColor> p3 = std::nullopt);
    void setWideGamut(std::uint32_t displayId, bool wide);
    void setWindowFill(std::uint32_t windowNumber, QColor srgb, std::optional<QColor> p3 = std::nullopt);
    int stillsTaken() const { return m_stills; }

private:
    struct Paint {
        QColor srgb = QColor(0, 0, 0);
        std::optional<QColor> p3;
    };
    struct DisplayLook {
        Paint desktop;
        bool wideGamut = false;
        std::optional<QString> colorSpace;
    };
    void deliver(std::function<void()> work);

    MainLoop& m_loop;
    DisplayServer& m_displays;
    WindowServer* m_windows = nullptr;
    std::map<std::uint32_t, DisplayLook> m_looks;
    std::map<std::uint32_t, Paint> m_fills;
    bool m_fails = false;
    bool m_wideFails = false;
    double m_delay = 0;
    int m_stills = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
