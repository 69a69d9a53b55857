#pragma once

#include "platform/input/event_taps.h"

#include <QPointF>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace vantrel {

class CursorControl;

// Keeps a trackpad gesture's pointer movement and stray clicks from other
// apps: freezes and hides the pointer during a slide, swallows left clicks
// while a tap is in progress. One filtering tap on a thread of its own.
class PointerGuard {
public:
    struct System {
        EventTaps* taps = nullptr;
        CursorControl* cursor = nullptr;
        std::function<double()> uptime;
        // The pointer now (global); none when no event can be made to read it.
        std::function<std::optional<QPointF>()> pointer;
        std::function<void(std::function<void()>)> toMain;
    };
    explicit PointerGuard(System system);
    ~PointerGuard();

    bool start();
    // Releases the pointer, ends the shield and joins the tap's thread.
    void stop();
    void freeze();
    void release();
    void setAnchor(std::optional<QPointF> anchor);
    void setShieldUntil(double uptime);

    bool isRunning() const;
    std::optional<QPointF> frozenAt() const;
    double shieldUntil() const;

private:
    std::optional<PlatformEvent> handle(EventType type, const PlatformEvent& event);
    void hideCursor();
    void showCursor();

    System m_system;
    mutable std::mutex m_lock;
    std::optional<TapId> m_tap;
    std::unique_ptr<class TapRunLoop> m_thread;
    std::optional<QPointF> m_anchor;
    std::optional<QPointF> m_frozenAt;
    double m_shieldUntil = 0;
    bool m_droppedDown = false;
    // Main thread only, shared with queued hide and show work.
    struct CursorState {
        bool hidden = false;
    };
    std::shared_ptr<CursorState> m_cursorState = std::make_shared<CursorState>();
};

} // namespace vantrel
