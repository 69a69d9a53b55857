#include "platform/input/x11_event_taps.h"

#include "platform/input/key_codes.h"
#include "platform/input/tap_run_loop.h"
#include "platform/x11/x11_connection.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace vantrel {

namespace {

// Media keys arrive as system-defined events, as on the Mac (kernel codes).
std::optional<int> mediaKeyFor(std::uint16_t inputCode) {
    switch (inputCode) {
    case 113: return mediakey::kMute;
    case 114: return mediakey::kSoundDown;
    case 115: return mediakey::kSoundUp;
    case 163: return mediakey::kNext;
    case 164: return mediakey::kPlay;
    case 165: return mediakey::kPrevious;
    case 224: return mediakey::kBrightnessDown;
    case 225: return mediakey::kBrightnessUp;
    case 229: return mediakey::kIlluminationDown;
    case 230: return mediakey::kIlluminationUp;
    default: return std::nullopt;
    }
}

std::optional<int> mediaKeyOfMac(std::uint16_t macKey) {
    switch (macKey) {
    case 72: return mediakey::kSoundUp;
    case 73: return mediakey::kSoundDown;
    case 74: return mediakey::kMute;
    case keycode::kBrightnessUp: return mediakey::kBrightnessUp;
    case keycode::kBrightnessDown: return mediakey::kBrightnessDown;
    default: return std::nullopt;
    }
}

std::uint64_t modifierFlagOf(std::uint16_t macKey) {
    switch (macKey) {
    case keycode::kShift:
    case keycode::kRightShift: return modifier::kShift;
    case keycode::kControl:
    case keycode::kRightControl: return modifier::kControl;
    case keycode::kOption:
    case keycode::kRightOption: return modifier::kOption;
    case keycode::kCommand:
    case keycode::kRightCommand: return modifier::kCommand;
    case keycode::kCapsLock: return modifier::kCapsLock;
    default: return 0;
    }
}

} // namespace

X11EventTaps::X11EventTaps(X11Connection& connection) : m_connection(connection) {
    m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) { onEvent(&event); });
}

X11EventTaps::~X11EventTaps() { m_connection.removeEventHandler(m_handlerToken); }

void X11EventTaps::select() {
    if (m_selected) return;
    m_selected = true;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    xcb_input_xi_select_events(m_connection.xcb(), m_connection.root(), 1, &mask.head);
    m_connection.flush();
}

std::optional<TapId> X11EventTaps::createTap(TapSpec setup) {
    if (!setup.listenOnly || !setup.callback || !m_connection.xinputOpcode()) return std::nullopt;
    select();
    const TapId id = m_nextId++;
    auto tap = std::make_shared<Tap>();
    tap->setup = std::move(setup);
    m_taps.emplace(id, std::move(tap));
    return id;
}

void X11EventTaps::setTapEnabled(TapId tap, bool enabled) {
    if (auto it = m_taps.find(tap); it != m_taps.end()) it->second->enabled = enabled;
}

bool X11EventTaps::isTapEnabled(TapId tap) const {
    auto it = m_taps.find(tap);
    return it != m_taps.end() && it->second->enabled;
}

void X11EventTaps::removeTap(TapId tap) {
    auto it = m_taps.find(tap);
    if (it == m_taps.end()) return;
    const auto entry = it->second;
    m_taps.erase(it);
    entry->valid = false;
    // A callback already running on the tap's thread finishes first; none starts after.
    if (entry->setup.runLoop && !entry->setup.runLoop->isCurrent()) std::lock_guard wait(entry->running);
}

void X11EventTaps::onEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || m_taps.empty()) return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (!m_connection.xinputOpcode() || ge.extension != *m_connection.xinputOpcode()) return;

    std::vector<std::pair<EventType, PlatformEvent>> out;
    switch (ge.event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
    case XCB_INPUT_RAW_KEY_RELEASE: {
        const auto& key = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        const bool down = ge.event_type == XCB_INPUT_RAW_KEY_PRESS;
        const auto code = std::uint8_t(key.detail);
        const bool repeat = key.flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT;
        const auto mac = m_connection.macKeyCode(code);
        // Keys without a Mac key code of their own (play, next) are known by their kernel code.
        const auto media = mac ? mediaKeyOfMac(*mac) : code >= 8 ? mediaKeyFor(std::uint16_t(code - 8)) : std::nullopt;
        if (media) {
            out.push_back({EventType::SystemDefined, PlatformEvent::mediaKey(*media, down, repeat)});
            break;
        }
        if (!mac) break;
        if (const std::uint64_t flag = modifierFlagOf(*mac)) {
            if (flag == modifier::kCapsLock) {
                if (down) m_capsLock = !m_capsLock;
            } else if (down) {
                m_modifiersDown.insert(code);
            } else {
                m_modifiersDown.erase(code);
            }
        }
        std::uint64_t flags = m_capsLock ? modifier::kCapsLock : 0;
        for (auto held : m_modifiersDown)
            if (auto m = m_connection.macKeyCode(held)) flags |= modifierFlagOf(*m);
        if (modifierFlagOf(*mac)) {
            if (!repeat) out.push_back({EventType::FlagsChanged, PlatformEvent::flagsChanged(*mac, flags)});
        } else {
            out.push_back(down ? std::pair{EventType::KeyDown, PlatformEvent::keyDown(*mac, flags, repeat)}
                               : std::pair{EventType::KeyUp, PlatformEvent::keyUp(*mac, flags)});
        }
        break;
    }
    case XCB_INPUT_RAW_BUTTON_PRESS:
    case XCB_INPUT_RAW_BUTTON_RELEASE: {
        const auto& button = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        const bool down = ge.event_type == XCB_INPUT_RAW_BUTTON_PRESS;
        const std::uint32_t b = button.detail;
        if (b >= 4 && b <= 7) {
            // Wheel steps come as button presses; one line each.
            if (down) out.push_back({EventType::ScrollWheel, PlatformEvent::scroll(b == 6 ? 1 : b == 7 ? -1 : 0,
                                                                                   b == 4 ? 1 : b == 5 ? -1 : 0)});
            break;
        }
        const std::int64_t number = b == 1 ? 0 : b == 3 ? 1 : b == 2 ? 2 : std::int64_t(b) - 5;
        double x = 0, y = 0;
        if (auto* pointer = xcb_query_pointer_reply(m_connection.xcb(), xcb_query_pointer(m_connection.xcb(), m_connection.root()), nullptr)) {
            const QPoint origin = m_connection.primaryOrigin();
            x = pointer->root_x - origin.x();
            y = pointer->root_y - origin.y();
            std::free(pointer);
        }
        const PlatformEvent e = down ? PlatformEvent::mouseDown(number, x, y) : PlatformEvent::mouseUp(number, x, y);
        out.push_back({e.type, e});
        break;
    }
    default:
        break;
    }
    for (const auto& [type, e] : out) send(type, e);
}

void X11EventTaps::send(EventType type, const PlatformEvent& event) {
    // Head-placed taps first, each group in creation order.
    std::vector<std::shared_ptr<Tap>> ordered;
    for (const auto& [id, tap] : m_taps)
        if (tap->setup.placement == TapPlacement::Head) ordered.push_back(tap);
    for (const auto& [id, tap] : m_taps)
        if (tap->setup.placement == TapPlacement::Tail) ordered.push_back(tap);
    for (const auto& tap : ordered) {
        if (!tap->enabled || !(tap->setup.mask & eventMaskBit(type))) continue;
        if (TapRunLoop* loop = tap->setup.runLoop) {
            // A copy to the tap's own thread, never waited for.
            std::weak_ptr<Tap> weak = tap;
            loop->post([weak, type, event] {
                const auto t = weak.lock();
                if (!t) return;
                std::lock_guard running(t->running);
                if (t->valid && t->enabled) t->setup.callback(type, event);
            });
        } else {
            tap->setup.callback(type, event);
        }
    }
}

void X11EventTaps::postEvent(const PlatformEvent& event) {
    xcb_connection_t* c = m_connection.xcb();
    switch (event.type) {
    case EventType::KeyDown:
    case EventType::KeyUp: {
        const auto code = event.keyCode >= 0 && event.keyCode <= 0xffff ? m_connection.keyCodeForMac(std::uint16_t(event.keyCode)) : std::nullopt;
        if (!code) return;
        xcb_test_fake_input(c, event.type == EventType::KeyDown ? XCB_KEY_PRESS : XCB_KEY_RELEASE, *code, XCB_CURRENT_TIME,
                            XCB_NONE, 0, 0, 0);
        break;
    }
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp: {
        const bool down = event.type == EventType::LeftMouseDown || event.type == EventType::RightMouseDown ||
                          event.type == EventType::OtherMouseDown;
        const std::uint8_t button = event.buttonNumber == 0 ? 1 : event.buttonNumber == 1 ? 3 : event.buttonNumber == 2 ? 2
                                                                                                : std::uint8_t(event.buttonNumber + 5);
        xcb_test_fake_input(c, down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        break;
    }
    default:
        return;
    }
    m_connection.flush();
}

} // namespace vantrel
