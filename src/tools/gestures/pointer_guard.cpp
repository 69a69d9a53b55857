#include "tools/gestures/pointer_guard.h"

#include "platform/input/cursor_control.h"
#include "platform/input/tap_run_loop.h"

namespace vantrel {

PointerGuard::PointerGuard(System system)
    : m_system(std::move(system)), m_thread(std::make_unique<TapRunLoop>(QStringLiteral("Vantrel Trackpad Gestures"))) {}

PointerGuard::~PointerGuard() { stop(); }

bool PointerGuard::isRunning() const {
    std::lock_guard lock(m_lock);
    return m_tap.has_value();
}

std::optional<QPointF> PointerGuard::frozenAt() const {
    std::lock_guard lock(m_lock);
    return m_frozenAt;
}

double PointerGuard::shieldUntil() const {
    std::lock_guard lock(m_lock);
    return m_shieldUntil;
}

void PointerGuard::setAnchor(std::optional<QPointF> anchor) {
    std::lock_guard lock(m_lock);
    m_anchor = anchor;
}

void PointerGuard::setShieldUntil(double uptime) {
    std::lock_guard lock(m_lock);
    m_shieldUntil = uptime;
}

bool PointerGuard::start() {
    // Start and stop come from the main thread only, so nothing races between
    // the check and the store; the tap is made outside the lock.
    {
        std::lock_guard lock(m_lock);
        if (m_tap) return true;
    }
    if (!m_system.taps) return false;
    m_thread->start();
    TapSpec spec;
    spec.placement = TapPlacement::Head;
    spec.listenOnly = false;
    spec.mask = eventMaskBit(EventType::MouseMoved) | eventMaskBit(EventType::LeftMouseDragged) |
                eventMaskBit(EventType::RightMouseDragged) | eventMaskBit(EventType::OtherMouseDragged) |
                eventMaskBit(EventType::ScrollWheel) | eventMaskBit(EventType::LeftMouseDown) |
                eventMaskBit(EventType::LeftMouseUp);
    spec.callback = [this](EventType type, const PlatformEvent& event) { return handle(type, event); };
    spec.runLoop = m_thread.get();
    const auto tap = m_system.taps->createTap(std::move(spec));
    if (!tap) {
        m_thread->stop();
        return false;
    }
    std::lock_guard lock(m_lock);
    m_tap = tap;
    return true;
}

void PointerGuard::stop() {
    release();
    std::optional<TapId> tap;
    {
        std::lock_guard lock(m_lock);
        tap = m_tap;
        m_tap.reset();
        m_shieldUntil = 0;
        m_droppedDown = false;
    }
    if (tap && m_system.taps) {
        m_system.taps->setTapEnabled(*tap, false);
        m_system.taps->removeTap(*tap);
    }
    // Joins the thread: no decision runs after this.
    m_thread->stop();
}

std::optional<PlatformEvent> PointerGuard::handle(EventType type, const PlatformEvent& event) {
    switch (type) {
    case EventType::TapDisabledByTimeout:
    case EventType::TapDisabledByUserInput: {
        std::optional<TapId> tap;
        {
            std::lock_guard lock(m_lock);
            tap = m_tap;
        }
        if (tap && m_system.taps) m_system.taps->setTapEnabled(*tap, true);
        return event;
    }
    case EventType::LeftMouseDown: {
        const double now = m_system.uptime ? m_system.uptime() : 0;
        std::lock_guard lock(m_lock);
        m_droppedDown = m_shieldUntil > now;
        if (m_droppedDown) return std::nullopt;
        return event;
    }
    case EventType::LeftMouseUp: {
        std::lock_guard lock(m_lock);
        const bool drop = m_droppedDown;
        m_droppedDown = false;
        if (drop) return std::nullopt;
        return event;
    }
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged: {
        std::optional<QPointF> frozen;
        {
            std::lock_guard lock(m_lock);
            frozen = m_frozenAt;
        }
        if (!frozen) return event;
        if (m_system.cursor) {
            m_system.cursor->warp(*frozen);
            m_system.cursor->associateMouse();
        }
        return std::nullopt;
    }
    case EventType::ScrollWheel: {
        std::lock_guard lock(m_lock);
        if (m_frozenAt) return std::nullopt;
        return event;
    }
    default: return event;
    }
}

void PointerGuard::freeze() {
    const auto now = m_system.pointer ? m_system.pointer() : std::nullopt;
    std::optional<QPointF> frozen;
    {
        std::lock_guard lock(m_lock);
        m_frozenAt = m_anchor ? m_anchor : now;
        frozen = m_frozenAt;
    }
    if (!frozen) return;
    if (m_system.cursor) m_system.cursor->warp(*frozen);
    hideCursor();
}

void PointerGuard::release() {
    bool was = false;
    {
        std::lock_guard lock(m_lock);
        was = m_frozenAt.has_value();
        m_frozenAt.reset();
        m_anchor.reset();
    }
    if (was) showCursor();
}

void PointerGuard::hideCursor() {
    if (!m_system.toMain) return;
    m_system.toMain([state = m_cursorState, cursor = m_system.cursor] {
        if (state->hidden || !cursor) return;
        cursor->hide();
        state->hidden = true;
    });
}

void PointerGuard::showCursor() {
    if (!m_system.toMain) return;
    m_system.toMain([state = m_cursorState, cursor = m_system.cursor] {
        if (!state->hidden || !cursor) return;
        cursor->show();
        state->hidden = false;
    });
}

} // namespace vantrel
