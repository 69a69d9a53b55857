#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace vantrel {

class ToolSeam;

// What the menu bar's Trackpad Gestures items read and change. Haptic
// strengths are numbered off, light, medium, strong.
struct TrackpadGesturesMenuSource {
    std::function<bool()> isOn;
    std::function<bool()> backlightEdge;
    std::function<int()> haptics;
    std::function<void(bool)> setOn;
    std::function<void(bool)> setBacklightEdge;
    std::function<void(int)> setHaptics;
};

// Trackpad Gestures: edge slides, the media strip, corner double taps.
std::unique_ptr<QObject> joinGestures(ToolSeam& seam);

} // namespace vantrel
