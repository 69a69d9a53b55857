#pragma once

#include "platform/input/event_taps.h"

#include <QPointF>
#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

using MouseMonitorId = std::uint64_t;

// The pointer as the whole session sees it: where it is now, and a global
// monitor of the mouse events that reach other apps. Events keep their
// global location (origin top-left of the primary display, y downward).
class PointerMonitor {
public:
    virtual ~PointerMonitor() = default;

    // The pointer now, in screen coordinates: origin at the bottom-left
    // corner of the primary screen, y upward.
    virtual QPointF mouseLocation() const = 0;
    // The pointer now in global coordinates (origin top-left of the primary
    // display, y downward), as event locations and window bounds are given.
    // Safe on any thread.
    virtual QPointF globalMouseLocation() const = 0;

    // Watches the event types of `mask`; the handler runs on the main loop.
    // Nothing when the system refuses the monitor.
    virtual std::optional<MouseMonitorId> addGlobalMonitor(EventMask mask,
                                                           std::function<void(const PlatformEvent&)> handler) = 0;
    // No handler starts after this returns. Unknown ids are ignored.
    virtual void removeMonitor(MouseMonitorId id) = 0;
    // Whether global monitors also hear events over the app's own windows. A
    // Mac's do not, so callers add a local monitor there; adding one where
    // this is true would report each such event twice.
    virtual bool globalMonitorSeesOwnWindows() const { return false; }
};

} // namespace vantrel
