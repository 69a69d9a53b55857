#pragma once

#include "platform/input/pointer_monitor.h"

#include <map>
#include <memory>
#include <mutex>

namespace vantrel {

class MainLoop;
class SimEventTaps;

// The simulated Mac's pointer: follows the mouse events injected into the
// event pipeline and hands those that reach an app to the global monitors,
// on the main loop.
class SimPointerMonitor final : public PointerMonitor {
public:
    // `start` is global (origin top-left); `primaryHeight` gives the height
    // of the first screen, used to turn global locations into screen ones.
    SimPointerMonitor(MainLoop& loop, SimEventTaps& taps, QPointF start, std::function<double()> primaryHeight);
    ~SimPointerMonitor() override;

    QPointF mouseLocation() const override;
    QPointF globalMouseLocation() const override { return globalLocation(); }
    std::optional<MouseMonitorId> addGlobalMonitor(EventMask mask,
                                                   std::function<void(const PlatformEvent&)> handler) override;
    void removeMonitor(MouseMonitorId id) override;

    // Test control: puts the pointer somewhere (global coordinates) without an event.
    void warp(QPointF global);
    QPointF globalLocation() const;
    std::size_t monitorCount() const;

private:
    struct Shared;
    void receive(const PlatformEvent& event);

    MainLoop& m_loop;
    SimEventTaps& m_taps;
    std::function<double()> m_primaryHeight;
    std::shared_ptr<Shared> m_shared;
};

} // namespace vantrel
