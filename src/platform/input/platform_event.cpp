#include "platform/input/platform_event.h"

namespace vantrel {

PlatformEvent PlatformEvent::keyDown(std::int64_t code, std::uint64_t flags, bool repeat) {
    PlatformEvent e;
    e.type = EventType::KeyDown;
    e.keyCode = code;
    e.flags = flags;
    e.autorepeat = repeat;
    return e;
}

PlatformEvent PlatformEvent::keyUp(std::int64_t code, std::uint64_t flags) {
    PlatformEvent e;
    e.type = EventType::KeyUp;
    e.keyCode = code;
    e.flags = flags;
    return e;
}

PlatformEvent PlatformEvent::flagsChanged(std::int64_t code, std::uint64_t flags) {
    PlatformEvent e;
    e.type = EventType::FlagsChanged;
    e.keyCode = code;
    e.flags = flags;
    return e;
}

static EventType buttonType(std::int64_t button, bool down) {
    switch (button) {
    case 0: return down ? EventType::LeftMouseDown : EventType::LeftMouseUp;
    case 1: return down ? EventType::RightMouseDown : EventType::RightMouseUp;
    default: return down ? EventType::OtherMouseDown : EventType::OtherMouseUp;
    }
}

PlatformEvent PlatformEvent::mouseDown(std::int64_t button, double x, double y) {
    PlatformEvent e;
    e.type = buttonType(button, true);
    e.buttonNumber = button;
    e.x = x;
    e.y = y;
    return e;
}

PlatformEvent PlatformEvent::mouseMoved(double x, double y) {
    PlatformEvent e;
    e.type = EventType::MouseMoved;
    e.x = x;
    e.y = y;
    return e;
}

PlatformEvent PlatformEvent::mouseDragged(std::int64_t button, double x, double y) {
    PlatformEvent e = mouseDown(button, x, y);
    e.type = button == 0 ? EventType::LeftMouseDragged
             : button == 1 ? EventType::RightMouseDragged
                           : EventType::OtherMouseDragged;
    return e;
}

PlatformEvent PlatformEvent::mouseUp(std::int64_t button, double x, double y) {
    PlatformEvent e = mouseDown(button, x, y);
    e.type = buttonType(button, false);
    return e;
}

PlatformEvent PlatformEvent::scroll(double deltaX, double deltaY) {
    PlatformEvent e;
    e.type = EventType::ScrollWheel;
    e.scrollDeltaX = deltaX;
    e.scrollDeltaY = deltaY;
    return e;
}

PlatformEvent PlatformEvent::mediaKey(int mediaKeyCode, bool down, bool repeat) {
    PlatformEvent e;
    e.type = EventType::SystemDefined;
    e.subtype = kAuxControlButtonsSubtype;
    const std::int64_t state = down ? mediakey::kStateDown : mediakey::kStateUp;
    e.data1 = (std::int64_t(mediaKeyCode & 0xFFFF) << 16) | (state << 8) | (repeat ? 1 : 0);
    return e;
}

} // namespace vantrel
