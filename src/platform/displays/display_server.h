#pragma once

#include <QRectF>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// One display as the window server knows it. Bounds are global coordinates:
// origin at the top-left corner of the primary display, y growing downward.
struct DisplayInfo {
    std::uint32_t id = 0;
    std::optional<QUuid> uuid;
    QRectF bounds;
    QRectF visibleBounds; // bounds without the menu bar and the system Dock
    double scale = 1;
    std::optional<QRectF> notch; // the camera housing, global coordinates
    bool hasScreenNumber = true; // false: its screen lacks the "NSScreenNumber" entry
};

// One entry of the app's screen list, in screen coordinates: origin at the
// bottom-left corner of the primary screen, y growing upward.
struct Screen {
    std::optional<std::uint32_t> number; // the "NSScreenNumber" device-description entry
    QRectF frame;
    QRectF visibleFrame;
    double backingScaleFactor = 1;
    std::optional<QRectF> notch;

    friend bool operator==(const Screen&, const Screen&) = default;
};

struct DisplayEvent {
    enum class Kind { connected, disconnected, reconfigured };
    Kind kind = Kind::reconfigured;
    std::uint32_t displayId = 0;
    QRectF previousBounds;  // global bounds before the change (empty for a new display)
    QPointF originShift;    // added to every global coordinate when the primary display changed
};

using DisplayObserverId = std::uint64_t;

// The displays of the Mac: the window server's view (global coordinates) and
// the app's screen list (screen coordinates) are two readings of one model.
class DisplayServer {
public:
    virtual ~DisplayServer() = default;

    // Arrangement order: the primary display first.
    virtual std::vector<DisplayInfo> displays() const = 0;
    // The app's screen list, primary first.
    virtual std::vector<Screen> screens() const = 0;
    // The screen holding the key window, if any.
    virtual std::optional<Screen> mainScreen() const = 0;
    // The UUID of a display by id; absent for an unknown display.
    virtual std::optional<QUuid> displayUUID(std::uint32_t displayId) const = 0;

    // Display connections and changes; delivered on the main loop.
    virtual DisplayObserverId addObserver(std::function<void(const DisplayEvent&)> observer) = 0;
    virtual void removeObserver(DisplayObserverId id) = 0;
};

} // namespace vantrel
