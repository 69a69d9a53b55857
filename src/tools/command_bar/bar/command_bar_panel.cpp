#include "tools/command_bar/bar/command_bar_panel.h"

#include "kit/services/shortcuts/qt_key_translation.h"
#include "kit/ui/clip_picker_panel.h"
#include "platform/input/pointer_monitor.h"
#include "platform/windows/window_server.h"
#include "tools/command_bar/bar/command_bar_view.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QScreen>
#include <cmath>

namespace vantrel {

namespace {

// Qt's global coordinates run downwards from the primary screen's top.
double primaryHeight() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

QRectF toMac(const QRect& r, double height) { return QRectF(r.x(), height - (r.y() + r.height()), r.width(), r.height()); }

} // namespace

std::vector<CommandBarGeometry::Screen> toolkitScreens() {
    std::vector<CommandBarGeometry::Screen> out;
    const double h = primaryHeight();
    QList<QScreen*> screens = QGuiApplication::screens();
    // The primary screen comes first, as on the Mac.
    std::stable_partition(screens.begin(), screens.end(), [](QScreen* s) { return s == QGuiApplication::primaryScreen(); });
    for (QScreen* s : screens) out.push_back({toMac(s->geometry(), h), toMac(s->availableGeometry(), h)});
    return out;
}

CommandBarPanel::CommandBarPanel(CommandBarStore& store, Environment environment)
    : m_store(store), m_env(std::move(environment)), m_alive(std::make_shared<CommandBarPanel*>(this)) {
    if (!m_env.screens) m_env.screens = toolkitScreens;
    if (!m_env.frontWindowBounds && m_env.windowServer) {
        WindowServer* server = m_env.windowServer;
        m_env.frontWindowBounds = [server]() -> std::optional<QRectF> {
            const auto front = server->frontmostApplication();
            if (!front) return std::nullopt;
            for (const WindowInfo& w : server->windowList())
                if (w.onScreen && w.ownerPid == front->pid) return w.layer == 0 ? std::optional<QRectF>(w.bounds) : std::nullopt;
            return std::nullopt;
        };
    }
    if (!m_env.pointer) m_env.pointer = [] {
        const QPoint p = QCursor::pos();
        return std::optional<QPointF>(QPointF(p.x(), primaryHeight() - p.y()));
    };
}

CommandBarPanel::~CommandBarPanel() {
    *m_alive = nullptr;
    removeMonitors();
    delete m_panel;
}

bool CommandBarPanel::isVisible() const { return m_panel && m_panel->isVisible(); }

CommandBarView* CommandBarPanel::view() const {
    return m_panel ? qobject_cast<CommandBarView*>(m_panel->content()) : nullptr;
}

void CommandBarPanel::setFrame(const QRectF& frame) {
    m_frame = frame;
    const double h = primaryHeight();
    m_panel->setGeometry(QRect(int(frame.x()), int(h - (frame.y() + frame.height())), int(frame.width()), int(frame.height())));
}

void CommandBarPanel::show() {
    if (!m_panel) m_panel = new ClipPickerPanel;
    std::weak_ptr<CommandBarPanel*> alive = m_alive;
    m_panel->onKey = [alive](QKeyEvent& event) {
        const auto self = alive.lock();
        return self && *self && (*self)->handleKey(event);
    };
    m_panel->onResignKey = [alive] {
        if (const auto self = alive.lock(); self && *self && (*self)->isVisible()) (*self)->hide();
    };
    if (m_panel->isVisible()) {
        m_panel->raise();
        m_panel->activateWindow();
        installMonitors();
        return;
    }
    const auto screens = m_env.screens ? m_env.screens() : std::vector<CommandBarGeometry::Screen>{};
    const int index = CommandBarGeometry::targetScreen(screens, m_env.frontWindowBounds ? m_env.frontWindowBounds() : std::nullopt,
                                                       m_env.pointer ? m_env.pointer() : std::nullopt, 0);
    m_visible = index >= 0 ? screens[index].visible : QRectF(0, 0, 1440, 875);
    m_top = CommandBarGeometry::top(m_visible);
    bool hasFile = false;
    for (const auto& c : m_store.results()) hasFile = hasFile || c.id.startsWith(QLatin1String("file."));
    const double estimate =
        CommandBarGeometry::estimatedHeight(int(m_store.results().size()), hasFile, m_store.message().has_value());
    setFrame(CommandBarGeometry::panelFrame(estimate, m_top, m_visible));
    auto* view = new CommandBarView(m_store, [alive](double height) {
        if (const auto self = alive.lock(); self && *self) (*self)->heightChanged(height);
    });
    m_panel->setContent(view);
    const bool reduce = m_env.reduceMotion && m_env.reduceMotion();
    m_panel->setWindowOpacity(reduce ? 1.0 : 0.0);
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    view->field()->setFocus(Qt::OtherFocusReason);
    if (!reduce) {
        auto* fade = new QPropertyAnimation(m_panel, "windowOpacity", m_panel);
        fade->setDuration(100);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    m_announcement = QStringLiteral("Command Bar. Type an app, a file or anything Vantrel can do.");
    installMonitors();
}

void CommandBarPanel::installMonitors() {
    removeMonitors();
    if (WindowServer* server = m_env.windowServer) {
        std::weak_ptr<CommandBarPanel*> alive = m_alive;
        const std::int32_t own = server->currentProcessId();
        m_activationObserver = server->addActivationObserver([alive, own](const RunningApplication& app) {
            const auto self = alive.lock();
            if (self && *self && app.pid != own) (*self)->hide();
        });
    }
    PointerMonitor* monitor = m_env.pointerMonitor;
    if (!monitor) return;
    const EventMask mask = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::RightMouseDown) |
                           eventMaskBit(EventType::OtherMouseDown);
    const bool seesOwn = monitor->globalMonitorSeesOwnWindows();
    std::weak_ptr<CommandBarPanel*> alive = m_alive;
    m_clickMonitor = monitor->addGlobalMonitor(mask, [alive, seesOwn](const PlatformEvent& event) {
        const auto self = alive.lock();
        if (!self || !*self || !(*self)->isVisible()) return;
        // Where the monitor also hears this app's own windows, a click inside the panel stays.
        if (seesOwn && (*self)->m_panel->geometry().contains(QPoint(int(event.x), int(event.y)))) return;
        (*self)->hide();
    });
}

void CommandBarPanel::removeMonitors() {
    if (m_activationObserver && m_env.windowServer) m_env.windowServer->removeActivationObserver(*m_activationObserver);
    m_activationObserver.reset();
    if (m_clickMonitor && m_env.pointerMonitor) m_env.pointerMonitor->removeMonitor(*m_clickMonitor);
    m_clickMonitor.reset();
}

void CommandBarPanel::hide() {
    removeMonitors();
    if (!m_panel) return;
    m_panel->resetHooks();
    m_panel->setWindowOpacity(1.0);
    m_panel->hide();
    m_panel->setContent(nullptr);
}

void CommandBarPanel::heightChanged(double height) {
    if (!m_panel || height <= 0 || m_visible.isNull()) return;
    const QRectF f = CommandBarGeometry::panelFrame(height, m_top, m_visible);
    if (std::abs(f.height() - m_frame.height()) >= 1 || std::abs(f.y() - m_frame.y()) >= 1) setFrame(f);
}

bool CommandBarPanel::handleKey(QKeyEvent& event) {
    const auto press = macKeyPress(event, m_env.layouts);
    if (!press) return false;
    QString characters = charactersIgnoringModifiers(press->keyCode, m_env.layouts).value_or(QString());
    if (characters.isEmpty()) characters = event.text();
    const auto result = CommandBarGeometry::keyAction(press->keyCode, press->flags, characters);
    using A = CommandBarGeometry::KeyAction;
    switch (result.action) {
    case A::none: return false;
    case A::up: m_store.moveSelection(-1); break;
    case A::down: m_store.moveSelection(1); break;
    case A::escape:
        if (!m_store.query().isEmpty()) m_store.setQuery(QString());
        else hide();
        break;
    case A::run: m_store.runAt(m_store.selectedIndex()); break;
    case A::reveal: m_store.revealAt(m_store.selectedIndex()); break;
    case A::number: m_store.runNumber(result.number); break;
    case A::openPage:
        hide();
        m_store.openPage();
        break;
    }
    return true;
}

} // namespace vantrel
