#include "platform/input/x11_event_taps.h"

#include "platform/input/key_codes.h"
#include "platform/input/tap_run_loop.h"
#include "platform/input/x11_raw_input.h"
#include "platform/x11/x11_connection.h"

#include <xcb/xtest.h>

namespace vantrel {

X11EventTaps::X11EventTaps(X11Connection& connection, X11RawInput& input) : m_connection(connection), m_input(input) {}

X11EventTaps::~X11EventTaps() {
    if (m_subscription) m_input.unsubscribe(*m_subscription);
}

std::optional<TapId> X11EventTaps::createTap(TapSpec setup) {
    if (!setup.listenOnly || !setup.callback || !m_input.available()) return std::nullopt;
    if (!m_subscription) {
        m_subscription = m_input.subscribe(X11RawInput::keys | X11RawInput::buttons,
                                           [this](EventType type, const PlatformEvent& event) {
                                               if (!m_taps.empty()) send(type, event);
                                           });
        if (!m_subscription) return std::nullopt;
    }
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
