#pragma once

#include <memory>

namespace vantrel {

// The markers the tools with a screen-covering overlay set while it is up.
// One instance for the app, main thread only; each owner sets and clears its own.
struct ScreenOverlayMarkers {
    std::weak_ptr<const void> selectionSession;   // screenshot area or window selection
    bool sourcePickerShowsOverlay = false;        // screen recorder's source picker
    std::shared_ptr<const void> scrollCapture;    // capture hub's scrolling capture
    std::weak_ptr<const void> pickSession;        // colour picker's loupe
    bool systemSamplerShown = false;              // colour picker's system sampler
    bool rulerSessionRunning = false;             // screen ruler
};

// True while any tool's overlay is up; a tool does not open its own then.
// A weakly held session whose object is gone no longer counts.
bool screenOverlayIsActive(const ScreenOverlayMarkers& markers);

} // namespace vantrel
