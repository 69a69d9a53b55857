#include "tools/color_picker/panels/pick_overlay.h"

#include "platform/displays/display_server.h"
#include "tools/color_picker/panels/loupe_view.h"
#include "tools/color_picker/panels/multi_pick_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vantrel {

PickKey pickKeyFromQt(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    PickKey k;
    k.shift = modifiers.testFlag(Qt::ShiftModifier);
    k.option = modifiers.testFlag(Qt::AltModifier);
    k.command = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    switch (key) {
    case Qt::Key_Equal: k.keyCode = 24; break;
    case Qt::Key_Plus: k.keyCode = keypad ? 69 : 24; break;
    case Qt::Key_Minus: k.keyCode = keypad ? 78 : 27; break;
    case Qt::Key_Return: k.keyCode = 36; break;
    case Qt::Key_Enter: k.keyCode = 76; break;
    case Qt::Key_Tab: k.keyCode = 48; break;
    case Qt::Key_Backtab:
        k.keyCode = 48;
        k.shift = true;
        break;
    case Qt::Key_Escape: k.keyCode = 53; break;
    case Qt::Key_Left: k.keyCode = 123; break;
    case Qt::Key_Right: k.keyCode = 124; break;
    case Qt::Key_Down: k.keyCode = 125; break;
    case Qt::Key_Up: k.keyCode = 126; break;
    default:
        // Letters by their key, so ⌘Z and D read the same whatever else is held.
        k.keyCode = -1;
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            k.characters = QString(QChar(u'a' + (key - Qt::Key_A)));
        else
            k.characters = text.toLower();
    }
    return k;
}

PickOverlayView::PickOverlayView(std::uint32_t displayID, QRectF screenFrame, QImage image, double primaryHeight)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint),
      m_displayID(displayID), m_screenFrame(screenFrame), m_image(std::move(image)) {
    setObjectName(QStringLiteral("PickOverlay"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);
    setAccessibleName(QStringLiteral("Color Picker"));
    setAccessibleDescription(
        QStringLiteral("Move the pointer or press the arrow keys to choose a pixel. Return copies it. Escape cancels."));
    // Screen frames grow upwards from the primary screen's bottom; windows are placed from the top.
    setGeometry(QRectF(screenFrame.x(), primaryHeight - screenFrame.y() - screenFrame.height(), screenFrame.width(),
                       screenFrame.height())
                    .toRect());
}

void PickOverlayView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRectF(rect()), m_image);
}

void PickOverlayView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF global = event->globalPosition();
    const QPointF delta = m_lastGlobal ? global - *m_lastGlobal : QPointF(1, 1);
    m_lastGlobal = global;
    if (m_session)
        m_session->pointerMoved(delta);
}

void PickOverlayView::mousePressEvent(QMouseEvent* event) {
    if (!m_session)
        return;
    if (event->button() == Qt::LeftButton)
        m_session->pick(event->modifiers().testFlag(Qt::AltModifier));
    else if (event->button() == Qt::RightButton)
        m_session->endEarly();
}

void PickOverlayView::wheelEvent(QWheelEvent* event) {
    if (!m_session)
        return;
    // Precise deltas come from trackpads in pixels; a wheel notch is 120 eighths of a degree.
    if (!event->pixelDelta().isNull())
        m_session->handleScroll(event->pixelDelta().y(), true);
    else
        m_session->handleScroll(event->angleDelta().y() / 120.0, false);
}

void PickOverlayView::modifiersNow(Qt::KeyboardModifiers modifiers) {
    if (m_session)
        m_session->setOptionHeld(modifiers.testFlag(Qt::AltModifier));
}

void PickOverlayView::keyPressEvent(QKeyEvent* event) {
    if (!m_session)
        return;
    if (event->key() == Qt::Key_Alt) {
        modifiersNow(event->modifiers() | Qt::AltModifier);
        return;
    }
    if (event->key() == Qt::Key_Shift || event->key() == Qt::Key_Control || event->key() == Qt::Key_Meta)
        return; // modifiers alone are not keys of the pick
    m_session->handleKey(pickKeyFromQt(event->key(), event->modifiers(), event->text()));
}

void PickOverlayView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Alt)
        modifiersNow(event->modifiers() & ~Qt::AltModifier);
}

PickOverlays::PickOverlays(const DisplayServer* displays) : m_displays(displays) {}

PickOverlays::~PickOverlays() { close(); }

void PickOverlays::bind(PickSession* session) {
    m_session = session;
    for (const auto& o : m_overlays)
        if (o)
            o->setSession(session);
}

PickOverlayView* PickOverlays::overlay(std::uint32_t displayID) const {
    for (const auto& o : m_overlays)
        if (o && o->displayID() == displayID)
            return o;
    return nullptr;
}

void PickOverlays::showOverlays(const std::vector<CoveredScreen>& screens, std::optional<std::uint32_t> key) {
    const auto all = m_displays ? m_displays->screens() : std::vector<Screen>{};
    const double primaryHeight = all.empty() ? 0 : all.front().frame.height();
    PickOverlayView* keyView = nullptr;
    for (const CoveredScreen& s : screens) {
        auto* view = new PickOverlayView(s.displayID, s.frame, s.image, primaryHeight);
        view->setSession(m_session);
        m_overlays.emplace_back(view);
        view->show();
        view->raise();
        if (key && *key == s.displayID)
            keyView = view;
    }
    if (!keyView && !m_overlays.empty())
        keyView = m_overlays.front();
    // The overlays never take focus; the keys come through a grab while the pick runs.
    if (keyView)
        keyView->grabKeyboard();
}

QSizeF PickOverlays::applyLoupe(std::uint32_t displayID, double zoomSize, const LoupeContent& content) {
    PickOverlayView* host = overlay(displayID);
    if (!host)
        return {};
    if (!m_loupe)
        m_loupe = new LoupeView(zoomSize, host);
    if (m_loupe->parentWidget() != host) {
        m_loupe->setParent(host);
        m_loupe->show();
    }
    m_loupe->setZoomSize(zoomSize);
    m_loupe->apply(content);
    m_loupe->show();
    m_loupe->raise();
    return m_loupe->size();
}

void PickOverlays::placeLoupe(std::uint32_t displayID, QPointF origin) {
    PickOverlayView* host = overlay(displayID);
    if (!host || !m_loupe)
        return;
    // The origin is the card's bottom-left corner, y up from the overlay's bottom.
    m_loupe->move(int(std::lround(origin.x())), int(std::lround(host->height() - origin.y() - m_loupe->height())));
}

void PickOverlays::showBar(const Screen& screen, std::function<void()> onUndo, std::function<void()> onDone) {
    const auto all = m_displays ? m_displays->screens() : std::vector<Screen>{};
    m_bar = new MultiPickBar(screen, all.empty() ? 0 : all.front().frame.height());
    m_bar->onUndo = std::move(onUndo);
    m_bar->onDone = std::move(onDone);
    m_bar->show();
    m_bar->raise();
}

void PickOverlays::updateBar(int count, const QString& paletteName) {
    if (m_bar)
        m_bar->update(count, paletteName);
}

void PickOverlays::announce(const QString& text, int priority) {
    m_announcement = text;
    m_priority = priority;
    for (const auto& o : m_overlays)
        if (o && o->isVisible()) {
            o->setAccessibleDescription(text);
            QAccessibleEvent event(o.data(), QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
            break;
        }
}

void PickOverlays::beep() { QApplication::beep(); }

void PickOverlays::close() {
    m_session = nullptr;
    // Events may still be on their way to these windows: they go once this turn is over.
    for (const auto& o : m_overlays)
        if (o) {
            o->setSession(nullptr);
            o->releaseKeyboard();
            o->hide();
            o->deleteLater();
        }
    m_overlays.clear();
    if (m_bar) {
        m_bar->onUndo = nullptr;
        m_bar->onDone = nullptr;
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_loupe = nullptr; // goes with its overlay
}

} // namespace vantrel
