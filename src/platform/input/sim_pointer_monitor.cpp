#include "platform/input/sim_pointer_monitor.h"

#include "kit/base/main_loop.h"
#include "platform/input/sim_event_taps.h"

namespace vantrel {

namespace {

bool isMouse(EventType type) {
    switch (type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged: return true;
    default: return false;
    }
}

} // namespace

// Shared with queued deliveries, so a removed monitor or a gone pointer is seen.
struct SimPointerMonitor::Shared {
    mutable std::mutex mutex;
    QPointF location;
    MouseMonitorId nextId = 1;
    std::map<MouseMonitorId, std::pair<EventMask, std::shared_ptr<std::function<void(const PlatformEvent&)>>>> monitors;
};

SimPointerMonitor::SimPointerMonitor(MainLoop& loop, SimEventTaps& taps, QPointF start,
                                     std::function<double()> primaryHeight)
    : m_loop(loop), m_taps(taps), m_primaryHeight(std::move(primaryHeight)), m_shared(std::make_shared<Shared>()) {
    m_shared->location = start;
    m_taps.setMonitorSink([this](const PlatformEvent& event) { receive(event); });
}

SimPointerMonitor::~SimPointerMonitor() {
    m_taps.setMonitorSink({});
    std::lock_guard lock(m_shared->mutex);
    m_shared->monitors.clear();
}

QPointF SimPointerMonitor::globalLocation() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->location;
}

QPointF SimPointerMonitor::mouseLocation() const {
    const QPointF global = globalLocation();
    const double height = m_primaryHeight ? m_primaryHeight() : 0;
    return {global.x(), height - global.y()};
}

void SimPointerMonitor::warp(QPointF global) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->location = global;
}

std::size_t SimPointerMonitor::monitorCount() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->monitors.size();
}

std::optional<MouseMonitorId> SimPointerMonitor::addGlobalMonitor(EventMask mask,
                                                                   std::function<void(const PlatformEvent&)> handler) {
    if (!handler) return std::nullopt;
    std::lock_guard lock(m_shared->mutex);
    const MouseMonitorId id = m_shared->nextId++;
    m_shared->monitors[id] = {mask, std::make_shared<std::function<void(const PlatformEvent&)>>(std::move(handler))};
    return id;
}

void SimPointerMonitor::removeMonitor(MouseMonitorId id) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->monitors.erase(id);
}

void SimPointerMonitor::receive(const PlatformEvent& event) {
    if (!isMouse(event.type)) return;
    std::vector<MouseMonitorId> due;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->location = {event.x, event.y};
        for (const auto& [id, monitor] : m_shared->monitors)
            if (monitor.first & eventMaskBit(event.type)) due.push_back(id);
    }
    if (due.empty()) return;
    m_loop.post([weak = std::weak_ptr<Shared>(m_shared), due = std::move(due), event] {
        for (MouseMonitorId id : due) {
            auto shared = weak.lock();
            if (!shared) return;
            std::shared_ptr<std::function<void(const PlatformEvent&)>> handler;
            {
                std::lock_guard lock(shared->mutex);
                auto it = shared->monitors.find(id);
                if (it == shared->monitors.end()) continue;
                handler = it->second.second;
            }
            (*handler)(event);
        }
    });
}

} // namespace vantrel
