#pragma once

#include "kit/base/result.h"
#include "platform/capture/screen_capture.h"
#include "tools/color_picker/model/pixel_reader.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

// Read the screen in the display's own wide space where it has one, or everything as sRGB.
enum class SamplingSpace { display, sRGB };

namespace ColorCapture {

struct Frame {
    std::uint32_t displayID = 0;
    PixelImage sRGB;
    std::optional<PixelImage> wide;
};

struct Failure {
    QString message;
};

QString noDisplaysMessage();

CaptureConfiguration configuration(const ShareableDisplay& display, CaptureConfiguration::Space space);

// One still of every requested display that is there (plus a Display P3 one for the wide ones
// when sampling in the display's space), without the given windows. Frames come in the order
// their captures finished; the first failed sRGB still fails the whole call once every capture
// has answered.
void capture(ScreenCapture& service, const std::vector<std::uint32_t>& displays, const std::set<std::uint32_t>& wideDisplays,
             const std::set<std::uint32_t>& leavingOut, SamplingSpace samplingSpace,
             std::function<void(Result<std::vector<Frame>, Failure>)> done);

} // namespace ColorCapture
} // namespace vantrel
