#pragma once

#include "kit/base/result.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

// A display as the capture service offers it.
struct ShareableDisplay {
    std::uint32_t id = 0;
    QRectF bounds; // global coordinates, points
    double scale = 1; // pixels per point
    bool wideGamut = false; // can show the Display P3 gamut
    std::optional<QString> colorSpace; // the system name of the display's colour space, when known
};

struct ShareableWindow {
    std::uint32_t number = 0;
};

struct ShareableContent {
    std::vector<ShareableDisplay> displays;
    std::vector<ShareableWindow> windows; // on-screen windows only
};

struct CaptureError {
    QString message;
};

// One still image's settings.
struct CaptureConfiguration {
    int width = 1;
    int height = 1;
    bool showsCursor = false;
    enum class Space { sRGB, displayP3 } space = Space::sRGB;
};

// Still images of whole displays. Answers arrive later, on the main loop, never inside the call.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;

    virtual void shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) = 0;
    // The display's content without the listed windows, 32-bit BGRA (QImage::Format_ARGB32, opaque).
    virtual void captureStill(std::uint32_t displayId, const std::set<std::uint32_t>& leavingOut,
                              const CaptureConfiguration& configuration,
                              std::function<void(Result<QImage, CaptureError>)> done) = 0;
    // False where the listed windows still show in a still: the app withdraws its own first.
    virtual bool leavesOutWindows() const { return true; }
};

} // namespace vantrel
