#include "platform/input/x11_pointer_monitor.h"

#include "kit/base/main_loop.h"
#include "platform/input/x11_raw_input.h"

namespace vantrel {

namespace {

constexpr EventMask kMotionTypes = eventMaskBit(EventType::MouseMoved) | eventMaskBit(EventType::LeftMouseDragged) |
                                   eventMaskBit(EventType::RightMouseDragged) | eventMaskBit(EventType::OtherMouseDragged);
constexpr EventMask kButtonTypes = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::LeftMouseUp) |
                                   eventMaskBit(EventType::RightMouseDown) | eventMaskBit(EventType::RightMouseUp) |
                                   eventMaskBit(EventType::OtherMouseDown) | eventMaskBit(EventType::OtherMouseUp);

} // namespace

struct X11PointerMonitor::Monitor {
    EventMask mask = 0;
    std::function<void(const PlatformEvent&)> handler;
    int subscription = 0;
    bool removed = false;
};

X11PointerMonitor::X11PointerMonitor(X11RawInput& input, MainLoop& loop, std::function<double()> primaryHeight)
    : m_input(input), m_loop(loop), m_primaryHeight(std::move(primaryHeight)) {}

X11PointerMonitor::~X11PointerMonitor() {
    for (const auto& [id, monitor] : m_monitors) {
        monitor->removed = true;
        m_input.unsubscribe(monitor->subscription);
    }
}

QPointF X11PointerMonitor::mouseLocation() const {
    const auto pointer = m_input.queryPointer();
    if (!pointer) return {};
    const double height = m_primaryHeight ? m_primaryHeight() : 0;
    return {pointer->location.x(), height - pointer->location.y()};
}

QPointF X11PointerMonitor::globalMouseLocation() const {
    const auto pointer = m_input.queryPointer();
    return pointer ? pointer->location : QPointF();
}

std::optional<MouseMonitorId> X11PointerMonitor::addGlobalMonitor(EventMask mask,
                                                                   std::function<void(const PlatformEvent&)> handler) {
    // Mouse events only, as on the simulated Mac; the wheel and keys go to taps.
    mask &= kMotionTypes | kButtonTypes;
    if (!handler || !mask) return std::nullopt;
    unsigned streams = 0;
    if (mask & kButtonTypes) streams |= X11RawInput::buttons;
    if (mask & kMotionTypes) streams |= X11RawInput::motion;
    auto monitor = std::make_shared<Monitor>();
    monitor->mask = mask;
    monitor->handler = std::move(handler);
    std::weak_ptr<Monitor> weak = monitor;
    const auto subscription = m_input.subscribe(streams, [this, weak](EventType type, const PlatformEvent& event) {
        const auto m = weak.lock();
        if (!m || !(m->mask & eventMaskBit(type))) return;
        // Handlers run on the main loop, never inside the X event dispatch.
        m_loop.post([weak, event] {
            const auto m = weak.lock();
            if (m && !m->removed) m->handler(event);
        });
    });
    if (!subscription) return std::nullopt;
    monitor->subscription = *subscription;
    const MouseMonitorId id = m_nextId++;
    m_monitors.emplace(id, std::move(monitor));
    return id;
}

void X11PointerMonitor::removeMonitor(MouseMonitorId id) {
    auto it = m_monitors.find(id);
    if (it == m_monitors.end()) return;
    it->second->removed = true;
    m_input.unsubscribe(it->second->subscription);
    m_monitors.erase(it);
}

} // namespace vantrel
