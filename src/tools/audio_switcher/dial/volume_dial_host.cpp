#include "tools/audio_switcher/dial/volume_dial_host.h"

#include "tools/audio_switcher/dial/volume_dial_view.h"

#include "kit/ui/floating_panel.h"
#include "platform/displays/display_server.h"
#include "platform/input/key_codes.h"
#include "platform/input/pointer_monitor.h"
#include "platform/platform.h"
#include "platform/system/workspace_notices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWheelEvent>

namespace vantrel {

// Pointer moves over the app's own windows, and scrolling over the dial.
class QtVolumeDialHost::Filter final : public QObject {
public:
    explicit Filter(QtVolumeDialHost& host) : m_host(host) {}
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::MouseMove && target->isWidgetType() && static_cast<QWidget*>(target)->isWindow()) {
            const auto local = m_host.m_local;
            for (const auto& [token, moved] : local) moved();
        }
        if (event->type() == QEvent::Wheel) return m_host.scrolled(target, event);
        return false;
    }

private:
    QtVolumeDialHost& m_host;
};

QtVolumeDialHost::QtVolumeDialHost(Platform& platform, MainLoop& loop)
    : m_platform(platform), m_loop(loop), m_filter(std::make_unique<Filter>(*this)) {}

QtVolumeDialHost::~QtVolumeDialHost() {
    if (m_platform.pointer)
        for (const auto& [token, id] : m_global) m_platform.pointer->removeMonitor(id);
    if (!m_local.empty() && qApp) qApp->removeEventFilter(m_filter.get());
    m_fader.reset();
    delete m_panel;
}

std::optional<VolumeDialHost::Token> QtVolumeDialHost::addPointerMonitor(bool global, std::function<void()> moved) {
    PointerMonitor* pointer = m_platform.pointer;
    if (global) {
        if (!pointer) return std::nullopt;
        const EventMask mask = eventMaskBit(EventType::MouseMoved) | eventMaskBit(EventType::LeftMouseDragged) |
                               eventMaskBit(EventType::RightMouseDragged);
        const auto id = pointer->addGlobalMonitor(mask, [moved](const PlatformEvent&) { moved(); });
        if (!id) return std::nullopt;
        m_global[m_next] = *id;
        return m_next++;
    }
    // Where the global monitor already hears the app's own windows a local one would count each move twice.
    if ((pointer && pointer->globalMonitorSeesOwnWindows()) || !qApp) return std::nullopt;
    if (m_local.empty()) qApp->installEventFilter(m_filter.get());
    m_local[m_next] = std::move(moved);
    return m_next++;
}

std::optional<VolumeDialHost::Token> QtVolumeDialHost::addScrollMonitor(std::function<bool(const DialScroll&)> handler) {
    m_scroll = std::move(handler);
    m_scrollToken = m_next;
    return m_next++;
}

void QtVolumeDialHost::removeMonitor(Token token) {
    if (auto it = m_global.find(token); it != m_global.end()) {
        if (m_platform.pointer) m_platform.pointer->removeMonitor(it->second);
        m_global.erase(it);
        return;
    }
    if (m_local.erase(token) && m_local.empty() && qApp) qApp->removeEventFilter(m_filter.get());
    if (m_scrollToken == token) {
        m_scrollToken.reset();
        m_scroll = nullptr;
    }
}

QPointF QtVolumeDialHost::pointerLocation() const {
    return m_platform.pointer ? m_platform.pointer->mouseLocation() : QPointF();
}

std::vector<DialScreen> QtVolumeDialHost::screens() const {
    std::vector<DialScreen> out;
    if (!m_platform.displays) return out;
    for (const Screen& screen : m_platform.displays->screens()) out.push_back({screen.frame, screen.visibleFrame});
    return out;
}

bool QtVolumeDialHost::reduceMotion() const {
    return m_platform.workspaceNotices && m_platform.workspaceNotices->reduceMotion();
}

VolumeDialView* QtVolumeDialHost::view() const {
    return m_panel ? qobject_cast<VolumeDialView*>(m_panel->content()) : nullptr;
}

void QtVolumeDialHost::showPanel(const QRectF& frame, DialCorner corner, double fade) {
    if (!m_store) return;
    if (!m_panel) {
        m_panel = new FloatingPanel(false);
        m_panel->setWindowTitle(QStringLiteral("Vantrel Volume Dial"));
        m_panel->setAttribute(Qt::WA_TranslucentBackground);
        m_fader = std::make_unique<PanelFader>(m_panel, m_loop);
    }
    // A new view each time, as the dial may show at another corner.
    auto* view = new VolumeDialView(*m_store, corner);
    m_panel->setContent(view);
    view->installEventFilter(m_filter.get());
    view->centreButton()->installEventFilter(m_filter.get());
    m_frame = frame;
    // Screen coordinates grow upward from the primary screen's bottom; Qt's grow downward from its top.
    const auto all = screens();
    const double primaryHeight = all.empty() ? frame.bottom() : all.front().frame.height();
    m_panel->setGeometry(QRectF(frame.left(), primaryHeight - frame.bottom(), frame.width(), frame.height()).toRect());
    m_fader->stop();
    m_panel->setWindowOpacity(fade > 0 ? 0.0 : 1.0);
    m_panel->show();
    m_panel->raise();
    if (fade > 0) m_fader->fadeTo(1.0, fade);
}

void QtVolumeDialHost::hidePanel() {
    if (!m_panel) return;
    m_fader->stop();
    m_panel->hide();
}

bool QtVolumeDialHost::isPanelVisible() const { return m_panel && m_panel->isVisible(); }

bool QtVolumeDialHost::scrolled(QObject* target, QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    VolumeDialView* dial = view();
    if (!m_scroll || !dial || !target->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(target);
    if (widget != dial && !dial->isAncestorOf(widget)) return false;
    DialScroll scroll;
    scroll.precise = !wheel->pixelDelta().isNull();
    scroll.deltaY = scroll.precise ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0;
    scroll.overPanel = true;
    const QPointF at = widget->mapTo(dial, wheel->position());
    scroll.location = QPointF(at.x(), dial->height() - at.y()); // origin at the panel's bottom left
    return m_scroll(scroll);
}

namespace {

class DialControl final : public AudioDialControl {
public:
    DialControl(Platform& platform, MainLoop& loop) : m_host(platform, loop), m_controller(m_host, loop) {}
    void update(AudioSwitcherStore* store, std::optional<DialCorner> corner) override {
        m_host.setStore(store);
        m_controller.update(store, corner);
    }
    void stop() override {
        m_controller.stopTracking();
        m_controller.hide();
    }

private:
    QtVolumeDialHost m_host;
    VolumeDialController m_controller;
};

} // namespace

std::unique_ptr<AudioDialControl> makeAudioDialControl(Platform& platform, MainLoop& loop) {
    return std::make_unique<DialControl>(platform, loop);
}

} // namespace vantrel
