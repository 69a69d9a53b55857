#pragma once

#include "kit/base/main_loop.h"
#include "kit/services/touch/multitouch_bridge.h"

#include <QObject>
#include <functional>
#include <vector>

namespace vantrel {

class SessionEvents;

// The app's observable list of connected trackpads: read at start, again
// 0.8 s after the last device notice of a burst and 1.5 s after a wake.
class TrackpadMonitor final : public QObject {
    Q_OBJECT
public:
    TrackpadMonitor(MultitouchBridge& bridge, MainLoop& loop, MultitouchFramework* framework,
                    SessionEvents* session, QObject* parent = nullptr);
    ~TrackpadMonitor() override;

    const std::vector<TrackpadDevice>& devices() const { return m_devices; }
    MultitouchBridge& bridge() const { return m_bridge; }
    // Called after every refresh, first `onChange`, then each handler in order.
    std::function<void()> onChange;
    std::vector<std::function<void()>> changeHandlers;

    // "Built-in Trackpad" and "Magic Trackpad" names joined as a list.
    QString summary() const;
    void scheduleRefresh(double seconds);
    void refresh();

    static constexpr double kDeviceNoticeDelay = 0.8;
    static constexpr double kWakeDelay = 1.5;

Q_SIGNALS:
    // `devices` changed.
    void devicesChanged();

private:
    void setDevices(std::vector<TrackpadDevice> devices);

    MultitouchBridge& m_bridge;
    MainLoop& m_loop;
    SessionEvents* m_session;
    std::uint64_t m_wakeObserver = 0;
    ScopedTimer m_pending;
    std::vector<TrackpadDevice> m_devices;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
