#include "platform/input/x11_raw_input.h"

#include "kit/base/main_loop.h"
#include "platform/input/key_codes.h"
#include "platform/x11/x11_connection.h"

#include <xcb/xinput.h>

#include <cstdlib>
#include <vector>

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

std::uint32_t xiMaskOf(unsigned streams) {
    std::uint32_t mask = 0;
    if (streams & X11RawInput::keys) mask |= XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE;
    if (streams & X11RawInput::buttons)
        mask |= XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    // Motion also reads the buttons, which tell a drag from a move.
    if (streams & X11RawInput::motion)
        mask |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
    return mask;
}

} // namespace

X11RawInput::X11RawInput(X11Connection& connection, MainLoop* loop) : m_connection(connection), m_loop(loop) {
    m_handlerToken = connection.addEventHandler([this](const xcb_generic_event_t& event) { onEvent(&event); });
}

X11RawInput::~X11RawInput() {
    *m_alive = false;
    m_connection.removeEventHandler(m_handlerToken);
}

bool X11RawInput::available() const { return m_connection.xinputOpcode().has_value(); }

std::optional<int> X11RawInput::subscribe(unsigned streams, Sink sink) {
    if (!available() || !sink || !streams) return std::nullopt;
    const int token = m_nextToken++;
    m_sinks.emplace(token, std::pair{streams, std::make_shared<Sink>(std::move(sink))});
    select();
    return token;
}

void X11RawInput::unsubscribe(int token) {
    if (!m_sinks.erase(token)) return;
    select();
}

void X11RawInput::select() {
    unsigned wanted = 0;
    for (const auto& [token, sink] : m_sinks) wanted |= sink.first;
    // Raw motion comes at the mouse's own rate: selected only while someone reads it.
    if (xiMaskOf(wanted) == xiMaskOf(m_selected)) return;
    if ((wanted & motion) && !(m_selected & motion)) {
        // Buttons already held when the watching starts.
        m_buttonsDown = queryPointer().value_or(Pointer{}).buttons;
    }
    m_selected = wanted;
    if (!(wanted & motion)) {
        m_motionPending = false;
        m_lastMotion.reset();
    }
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } mask{};
    mask.head.deviceid = XCB_INPUT_DEVICE_ALL_MASTER;
    mask.head.mask_len = 1;
    mask.mask = xiMaskOf(wanted);
    xcb_input_xi_select_events(m_connection.xcb(), m_connection.root(), 1, &mask.head);
    m_connection.flush();
}

std::optional<X11RawInput::Pointer> X11RawInput::queryPointer() const {
    xcb_connection_t* c = m_connection.xcb();
    auto* reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_connection.root()), nullptr);
    if (!reply) return std::nullopt;
    const QPoint origin = m_connection.primaryOrigin();
    Pointer out;
    out.location = QPointF(reply->root_x - origin.x(), reply->root_y - origin.y());
    if (reply->mask & XCB_BUTTON_MASK_1) out.buttons |= 1;
    if (reply->mask & XCB_BUTTON_MASK_3) out.buttons |= 2;
    if (reply->mask & XCB_BUTTON_MASK_2) out.buttons |= 4;
    std::free(reply);
    return out;
}

void X11RawInput::flushMotion() {
    if (!m_motionPending) return;
    m_motionPending = false;
    const auto pointer = queryPointer();
    // A device pushing against the screen's edge moves nothing.
    if (!pointer || pointer->location == m_lastMotion) return;
    m_lastMotion = pointer->location;
    const double x = pointer->location.x(), y = pointer->location.y();
    PlatformEvent event = PlatformEvent::mouseMoved(x, y);
    if (m_buttonsDown & 1) event = PlatformEvent::mouseDragged(0, x, y);
    else if (m_buttonsDown & 2) event = PlatformEvent::mouseDragged(1, x, y);
    else if (m_buttonsDown) event = PlatformEvent::mouseDragged(2, x, y);
    send(motion, event.type, event);
}

void X11RawInput::onEvent(const void* raw) {
    const auto& event = *static_cast<const xcb_generic_event_t*>(raw);
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC || m_sinks.empty()) return;
    const auto& ge = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (!m_connection.xinputOpcode() || ge.extension != *m_connection.xinputOpcode()) return;

    if (ge.event_type == XCB_INPUT_RAW_MOTION) {
        m_motionPending = true;
        if (!m_loop) {
            flushMotion();
        } else if (!m_motionPosted) {
            m_motionPosted = true;
            m_loop->post([this, alive = std::weak_ptr<bool>(m_alive)] {
                if (alive.expired()) return;
                m_motionPosted = false;
                flushMotion();
            });
        }
        return;
    }
    // The motion that came before a press or a key is told before it.
    flushMotion();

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
            send(keys, EventType::SystemDefined, PlatformEvent::mediaKey(*media, down, repeat));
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
            if (!repeat) send(keys, EventType::FlagsChanged, PlatformEvent::flagsChanged(*mac, flags));
        } else if (down) {
            send(keys, EventType::KeyDown, PlatformEvent::keyDown(*mac, flags, repeat));
        } else {
            send(keys, EventType::KeyUp, PlatformEvent::keyUp(*mac, flags));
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
            if (down)
                send(buttons, EventType::ScrollWheel,
                     PlatformEvent::scroll(b == 6 ? 1 : b == 7 ? -1 : 0, b == 4 ? 1 : b == 5 ? -1 : 0));
            break;
        }
        const std::int64_t number = b == 1 ? 0 : b == 3 ? 1 : b == 2 ? 2 : std::int64_t(b) - 5;
        if (number < 32) {
            const unsigned bit = 1u << number;
            m_buttonsDown = down ? m_buttonsDown | bit : m_buttonsDown & ~bit;
        }
        const QPointF at = queryPointer().value_or(Pointer{}).location;
        const PlatformEvent e = down ? PlatformEvent::mouseDown(number, at.x(), at.y()) : PlatformEvent::mouseUp(number, at.x(), at.y());
        send(buttons, e.type, e);
        break;
    }
    default:
        break;
    }
}

void X11RawInput::send(unsigned stream, EventType type, const PlatformEvent& event) {
    // A sink may subscribe or leave, or make another leave, while it runs.
    std::vector<int> due;
    for (const auto& [token, sink] : m_sinks)
        if (sink.first & stream) due.push_back(token);
    const auto alive = m_alive;
    for (int token : due) {
        if (!*alive) return;
        auto it = m_sinks.find(token);
        if (it == m_sinks.end()) continue;
        const auto sink = it->second.second;
        (*sink)(type, event);
    }
}

} // namespace vantrel
