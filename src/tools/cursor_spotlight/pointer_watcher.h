#pragma once

#include "kit/base/main_loop.h"
#include "platform/input/pointer_monitor.h"
#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <QObject>
#include <QPointF>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// Follows the pointer across the whole desktop (the global monitor) and over
// the app's own windows (a Qt event filter, where the global monitor does not
// hear them): each move or drag, and each button press. Main thread only.
class PointerWatcher {
public:
    struct Press {
        QPointF location; // screen coordinates, origin bottom-left
        ClickButton button = ClickButton::primary;
        bool operator==(const Press&) const = default;
    };
    // Moves, drags of the three buttons and button downs.
    static const EventMask kMask;

    // `primaryHeight` gives the height of the first screen (0 without one).
    PointerWatcher(PointerMonitor& pointer, std::function<double()> primaryHeight, std::int64_t ownPid);
    ~PointerWatcher();

    std::function<void(QPointF)> onMove;
    std::function<void(const Press&)> onPress;

    void start();
    void stop();
    bool isRunning() const { return m_global.has_value() || m_local; }
    bool watchesOwnWindowsLocally() const { return m_local != nullptr; }

    // The press an event stands for, or none; pure.
    static std::optional<Press> pressFrom(const PlatformEvent& event, double primaryHeight, std::int64_t ownPid);
    // One watched event, global or local.
    void handle(const PlatformEvent& event);

private:
    class LocalFilter;
    PointerMonitor& m_pointer;
    std::function<double()> m_primaryHeight;
    std::int64_t m_ownPid;
    std::optional<MouseMonitorId> m_global;
    std::unique_ptr<LocalFilter> m_local;
    std::shared_ptr<PointerWatcher*> m_alive;
};

// Decides when the pointer has rested long enough for the effect to fade,
// and when it comes back. Times are the loop clock's uptime.
class IdleClock {
public:
    explicit IdleClock(MainLoop& loop);

    std::function<void(bool present)> onChange;

    void setDelay(std::optional<double> delay);
    const std::optional<double>& delay() const { return m_delay; }
    void poke();
    void stop();
    bool isPresent() const { return m_isPresent; }
    bool hasTimer() const { return m_timer.isActive(); }

private:
    void schedule();
    void check();

    MainLoop& m_loop;
    std::optional<double> m_delay;
    bool m_isPresent = true;
    double m_lastActivity;
    ScopedTimer m_timer;
};

} // namespace vantrel
