#pragma once

#include "platform/input/pointer_monitor.h"

#include <map>
#include <memory>

namespace vantrel {

class MainLoop;
class X11RawInput;

// The pointer of an X11 desktop: where it is from the server, and global
// monitors fed by the shared XInput2 raw-input reader (buttons, and motion
// while a monitor asks for moves or drags). X reports a device's raw
// events whichever window they go to, our own windows included.
class X11PointerMonitor final : public PointerMonitor {
public:
    // `primaryHeight` gives the height of the first screen, which turns
    // global locations into screen ones.
    X11PointerMonitor(X11RawInput& input, MainLoop& loop, std::function<double()> primaryHeight);
    ~X11PointerMonitor() override;
    X11PointerMonitor(const X11PointerMonitor&) = delete;
    X11PointerMonitor& operator=(const X11PointerMonitor&) = delete;

    QPointF mouseLocation() const override;
    // One round trip on the connection, which XCB serialises for any thread.
    QPointF globalMouseLocation() const override;
    std::optional<MouseMonitorId> addGlobalMonitor(EventMask mask,
                                                   std::function<void(const PlatformEvent&)> handler) override;
    void removeMonitor(MouseMonitorId id) override;
    bool globalMonitorSeesOwnWindows() const override { return true; }

private:
    struct Monitor;

    X11RawInput& m_input;
    MainLoop& m_loop;
    std::function<double()> m_primaryHeight;
    std::map<MouseMonitorId, std::shared_ptr<Monitor>> m_monitors;
    MouseMonitorId m_nextId = 1;
};

} // namespace vantrel
