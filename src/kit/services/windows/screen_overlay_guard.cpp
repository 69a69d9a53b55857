#include "kit/services/windows/screen_overlay_guard.h"

namespace vantrel {

bool screenOverlayIsActive(const ScreenOverlayMarkers& markers) {
    return !markers.selectionSession.expired()
        || markers.sourcePickerShowsOverlay
        || markers.scrollCapture != nullptr
        || !markers.pickSession.expired()
        || markers.systemSamplerShown
        || markers.rulerSessionRunning;
}

} // namespace vantrel
