#include "kit/ui/clip_picker_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

ClipPickerPanel::ClipPickerPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

ClipPickerPanel::~ClipPickerPanel() { qApp->removeEventFilter(this); }

void ClipPickerPanel::resetHooks() {
    onKey = [](QKeyEvent&) { return false; };
    onResignKey = [] {};
}

void ClipPickerPanel::setContent(QWidget* content) {
    if (m_content) {
        layout()->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) layout()->addWidget(content);
}

QRect ClipPickerPanel::frameFor(const QRect& v) {
    const int height = int(std::min(v.height() * 0.8, 560.0));
    const double x = v.x() + v.width() / 2.0 - 360;
    const double y = v.y() + v.height() / 2.0 - height * 0.5 - v.height() * 0.08; // Qt's y grows downwards
    return QRect(int(std::floor(x)), int(std::floor(y)), 720, height);
}

void ClipPickerPanel::showEvent(QShowEvent* event) {
    qApp->installEventFilter(this);
    QWidget::showEvent(event);
}

void ClipPickerPanel::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool ClipPickerPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == this || isAncestorOf(widget)) && onKey) {
            if (onKey(*static_cast<QKeyEvent*>(event))) return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ClipPickerPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible() && onResignKey) onResignKey();
}

} // namespace vantrel
