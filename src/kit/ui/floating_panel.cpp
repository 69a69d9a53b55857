#include "kit/ui/floating_panel.h"

#include "kit/base/clock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace vantrel {

QScreen* screenUnderPointer() {
    QPoint pointer = QCursor::pos();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(pointer)) return screen;
    return QGuiApplication::primaryScreen();
}

FloatingPanel::FloatingPanel(bool passesClicks, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          (passesClicks ? Qt::WindowTransparentForInput : Qt::WindowFlags())),
      m_passesClicks(passesClicks) {
    setWindowTitle(QStringLiteral("Vantrel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents, passesClicks);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void FloatingPanel::setContent(QWidget* content) {
    if (m_content == content) return;
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        if (m_passesClicks) content->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout()->addWidget(content);
        content->show();
    }
}

QSize FloatingPanel::fittingSize(int maxWidth) const {
    if (!m_content) return {};
    QSize hint = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    if (maxWidth >= 0 && hint.width() > maxWidth) {
        hint.setWidth(maxWidth);
        if (m_content->hasHeightForWidth()) hint.setHeight(m_content->heightForWidth(maxWidth));
    }
    return hint;
}

void FloatingPanel::announce(const QString& text, int priority) {
    m_announcement = text;
    m_announcementPriority = priority;
    setAccessibleDescription(text);
}

void PanelFader::fadeTo(double target, double seconds, std::function<void()> done) {
    m_timer.reset();
    double start = m_panel->windowOpacity();
    double begun = m_loop.clock().uptime();
    if (seconds <= 0) {
        m_panel->setWindowOpacity(target);
        if (done) done();
        return;
    }
    m_timer.every(m_loop, 1.0 / 60.0, [this, start, target, seconds, begun, done] {
        double t = std::clamp((m_loop.clock().uptime() - begun) / seconds, 0.0, 1.0);
        m_panel->setWindowOpacity(start + (target - start) * t);
        if (t >= 1.0) {
            m_timer.reset();
            if (done) done();
        }
    });
}

void presentPanel(FloatingPanel& panel, PanelFader& fader, bool reduceMotion) {
    if (reduceMotion) {
        fader.stop();
        panel.setWindowOpacity(1.0);
        panel.show();
        panel.raise();
        return;
    }
    const bool fullyShown = panel.isVisible() && panel.windowOpacity() > 0.99 && !fader.isFading();
    if (!panel.isVisible()) panel.setWindowOpacity(0.0);
    panel.show();
    panel.raise();
    if (!fullyShown) fader.fadeTo(1.0, 0.15);
}

} // namespace vantrel
