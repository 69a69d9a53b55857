#pragma once

#include "platform/input/key_codes.h"

#include <cstdint>

namespace vantrel {

// One input event as it travels through the session's event taps: the fields
// the taps read, with the Mac's values.
struct PlatformEvent {
    EventType type = EventType::Null;
    std::int64_t keyCode = 0;
    std::uint64_t flags = 0;
    bool autorepeat = false;
    // The source-user-data field: the app writes its marker here on events it posts.
    std::int64_t sourceUserData = 0;
    // Mouse button number: 0 left, 1 right, 2 and up the others.
    std::int64_t buttonNumber = 0;
    double x = 0;
    double y = 0;
    double scrollDeltaX = 0;
    double scrollDeltaY = 0;
    // System-defined events: subtype and first data word.
    std::int16_t subtype = 0;
    std::int64_t data1 = 0;
    // The source Unix process id (event field 41): the app's own id on events it posted.
    std::int64_t sourcePid = 0;
    // The click-state field (event field 1): 1 for a single click, 2 for a double…
    std::int64_t clickState = 0;

    static PlatformEvent keyDown(std::int64_t code, std::uint64_t flags = 0, bool repeat = false);
    static PlatformEvent keyUp(std::int64_t code, std::uint64_t flags = 0);
    // A modifier key changed; `flags` is the modifier state after the change.
    static PlatformEvent flagsChanged(std::int64_t code, std::uint64_t flags);
    static PlatformEvent mouseDown(std::int64_t button, double x = 0, double y = 0);
    // Locations are global: origin at the top-left of the primary display, y downward.
    static PlatformEvent mouseMoved(double x, double y);
    // Moved with a button held (0 left, 1 right, 2 and up the others).
    static PlatformEvent mouseDragged(std::int64_t button, double x, double y);
    static PlatformEvent mouseUp(std::int64_t button, double x = 0, double y = 0);
    static PlatformEvent scroll(double deltaX, double deltaY);
    // A media key (sound, brightness, mute, play…) as a system-defined event.
    static PlatformEvent mediaKey(int mediaKeyCode, bool down, bool repeat = false);

    bool operator==(const PlatformEvent&) const = default;
};

} // namespace vantrel
