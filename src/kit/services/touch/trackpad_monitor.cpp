#include "kit/services/touch/trackpad_monitor.h"

#include "platform/devices/session_events.h"

#include <QLocale>

namespace vantrel {

TrackpadMonitor::TrackpadMonitor(MultitouchBridge& bridge, MainLoop& loop, MultitouchFramework* framework,
                                 SessionEvents* session, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_loop(loop), m_session(session) {
    m_devices = m_bridge.refreshDevices();
    std::weak_ptr<bool> alive = m_alive;
    if (framework) {
        framework->observeDeviceChanges([this, alive] {
            if (!alive.expired()) scheduleRefresh(kDeviceNoticeDelay);
        });
    }
    if (m_session) {
        m_wakeObserver = m_session->observe(SessionEvent::didWake, [this, alive] {
            if (!alive.expired()) scheduleRefresh(kWakeDelay);
        });
    }
}

TrackpadMonitor::~TrackpadMonitor() {
    m_alive.reset();
    if (m_session && m_wakeObserver) m_session->removeObserver(m_wakeObserver);
}

QString TrackpadMonitor::summary() const {
    QStringList names;
    for (const TrackpadDevice& d : m_devices)
        names << (d.isBuiltIn ? QStringLiteral("Built-in Trackpad") : QStringLiteral("Magic Trackpad"));
    return QLocale().createSeparatedList(names);
}

void TrackpadMonitor::scheduleRefresh(double seconds) {
    m_pending.after(m_loop, seconds, [this] { refresh(); });
}

void TrackpadMonitor::setDevices(std::vector<TrackpadDevice> devices) {
    if (devices == m_devices) return;
    m_devices = std::move(devices);
    Q_EMIT devicesChanged();
}

void TrackpadMonitor::refresh() {
    setDevices(m_bridge.refreshDevices());
    // A handler may append another while it runs: walk a copy.
    if (onChange) onChange();
    const auto handlers = changeHandlers;
    for (const auto& handler : handlers) handler();
}

} // namespace vantrel
