#include "tools/cursor_spotlight/pointer_watcher.h"

#include "kit/base/clock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>

namespace vantrel {

const EventMask PointerWatcher::kMask =
    eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::RightMouseDown) |
    eventMaskBit(EventType::OtherMouseDown) | eventMaskBit(EventType::MouseMoved) |
    eventMaskBit(EventType::LeftMouseDragged) | eventMaskBit(EventType::RightMouseDragged) |
    eventMaskBit(EventType::OtherMouseDragged);

// The local monitor: mouse events on the app's own windows, passed on unchanged.
class PointerWatcher::LocalFilter final : public QObject {
public:
    explicit LocalFilter(PointerWatcher& watcher) : m_watcher(watcher) { qApp->installEventFilter(this); }
    ~LocalFilter() override {
        if (qApp) qApp->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType()) return false; // each event once, at its window
        const auto type = event->type();
        if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        PlatformEvent e;
        const QPointF global = mouse->globalPosition();
        e.x = global.x();
        e.y = global.y();
        e.sourcePid = 0;
        if (mouse->modifiers() & Qt::MetaModifier) e.flags |= 0x40000; // the Mac's control
        if (type == QEvent::MouseMove) {
            const auto buttons = mouse->buttons();
            e.type = buttons & Qt::LeftButton    ? EventType::LeftMouseDragged
                     : buttons & Qt::RightButton ? EventType::RightMouseDragged
                     : buttons                   ? EventType::OtherMouseDragged
                                                 : EventType::MouseMoved;
        } else {
            const auto button = mouse->button();
            e.type = button == Qt::LeftButton    ? EventType::LeftMouseDown
                     : button == Qt::RightButton ? EventType::RightMouseDown
                                                 : EventType::OtherMouseDown;
            e.buttonNumber = button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : button == Qt::MiddleButton ? 2 : 3;
        }
        m_watcher.handle(e);
        return false;
    }

private:
    PointerWatcher& m_watcher;
};

PointerWatcher::PointerWatcher(PointerMonitor& pointer, std::function<double()> primaryHeight, std::int64_t ownPid)
    : m_pointer(pointer), m_primaryHeight(std::move(primaryHeight)), m_ownPid(ownPid),
      m_alive(std::make_shared<PointerWatcher*>(this)) {}

PointerWatcher::~PointerWatcher() {
    stop();
    *m_alive = nullptr;
}

void PointerWatcher::start() {
    if (isRunning()) return;
    m_global = m_pointer.addGlobalMonitor(kMask, [alive = std::weak_ptr<PointerWatcher*>(m_alive)](const PlatformEvent& e) {
        auto watcher = alive.lock();
        if (watcher && *watcher) (*watcher)->handle(e);
    });
    // Our own windows need the local filter only where the global monitor misses them.
    const bool globalSeesAll = m_global && m_pointer.globalMonitorSeesOwnWindows();
    if (QCoreApplication::instance() && !globalSeesAll) m_local = std::make_unique<LocalFilter>(*this);
}

void PointerWatcher::stop() {
    if (m_global) m_pointer.removeMonitor(*m_global);
    m_global.reset();
    m_local.reset();
}

std::optional<PointerWatcher::Press> PointerWatcher::pressFrom(const PlatformEvent& e, double primaryHeight,
                                                               std::int64_t ownPid) {
    ClickButton button;
    switch (e.type) {
    case EventType::LeftMouseDown:
        // Clicks the app posted itself are not the user's.
        if (e.sourcePid != 0 && e.sourcePid == ownPid) return std::nullopt;
        button = (e.flags & 0x40000) ? ClickButton::secondary : ClickButton::primary;
        break;
    case EventType::RightMouseDown: button = ClickButton::secondary; break;
    case EventType::OtherMouseDown:
        if (e.buttonNumber != 2) return std::nullopt;
        button = ClickButton::middle;
        break;
    default: return std::nullopt;
    }
    return Press{QPointF(e.x, primaryHeight - e.y), button};
}

void PointerWatcher::handle(const PlatformEvent& e) {
    if (onMove) onMove(m_pointer.mouseLocation());
    const bool isDown = e.type == EventType::LeftMouseDown || e.type == EventType::RightMouseDown ||
                        e.type == EventType::OtherMouseDown;
    if (!isDown || !onPress) return;
    if (auto press = pressFrom(e, m_primaryHeight ? m_primaryHeight() : 0, m_ownPid)) onPress(*press);
}

IdleClock::IdleClock(MainLoop& loop) : m_loop(loop), m_lastActivity(loop.clock().uptime()) {}

void IdleClock::setDelay(std::optional<double> delay) {
    if (delay == m_delay) return;
    m_delay = delay;
    m_timer.reset();
    if (m_delay) {
        schedule();
    } else if (!m_isPresent) {
        m_isPresent = true;
        if (onChange) onChange(true);
    }
}

void IdleClock::schedule() {
    if (!m_delay || m_timer.isActive() || !m_isPresent) return;
    const double remaining = *m_delay - (m_loop.clock().uptime() - m_lastActivity);
    m_timer.after(m_loop, std::max(remaining, 0.05), [this] { check(); });
}

void IdleClock::check() {
    if (!m_delay) return;
    if (m_loop.clock().uptime() - m_lastActivity >= *m_delay - 0.01) {
        if (m_isPresent) {
            m_isPresent = false;
            if (onChange) onChange(false);
        }
    } else {
        schedule();
    }
}

void IdleClock::poke() {
    m_lastActivity = m_loop.clock().uptime();
    if (!m_isPresent) {
        m_isPresent = true;
        if (onChange) onChange(true);
    }
    schedule();
}

void IdleClock::stop() {
    m_timer.reset();
    m_isPresent = true;
}

} // namespace vantrel
