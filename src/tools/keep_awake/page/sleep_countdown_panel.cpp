#include "tools/keep_awake/page/sleep_countdown_panel.h"

#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/keep_awake/engine/sleep_countdown.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace vantrel {

SleepCountdownPanel::SleepCountdownPanel(SleepCountdown& countdown, QWidget* parent)
    : QWidget(parent), m_countdown(countdown), m_generation(countdown.generation()) {
    setWindowTitle(QStringLiteral("Sleep Countdown"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(340 + 32);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(12);
    auto* moon = new SymbolView(QStringLiteral("moon.zzz"), 22);
    moon->setColor(DynamicColor::fixed(QColor(88, 86, 214)));
    outer->addWidget(moon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_title = new TextLabel({}, TextStyle::headline);
    m_title->setWraps(true);
    m_seconds = new TextLabel({}, TextStyle::callout, Tone::secondary);
    column->addWidget(m_title);
    column->addWidget(m_seconds);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 0, 0);
    const int g = m_generation;
    m_cancel = new KitButton(QStringLiteral("Cancel"), ButtonStyle::standard);
    m_cancel->setAccessibleName(QStringLiteral("Cancel Sleep"));
    m_cancel->setToolTip(QStringLiteral("Keeps your Mac awake (Esc once you've clicked here)"));
    connect(m_cancel, &QPushButton::clicked, this, [this, g] { m_countdown.cancel(g); });
    m_sleepNow = new KitButton(QStringLiteral("Sleep Now"), ButtonStyle::prominent);
    connect(m_sleepNow, &QPushButton::clicked, this, [this, g] { m_countdown.sleepNow(g); });
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_sleepNow);
    buttons->addStretch();
    column->addLayout(buttons);
    outer->addLayout(column, 1);
    refresh();
}

void SleepCountdownPanel::refresh() {
    m_title->setText(m_countdown.model().title);
    m_seconds->setText(SleepCountdown::secondsText(m_countdown.model().secondsLeft));
}

void SleepCountdownPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_countdown.cancel(m_generation);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SleepCountdownPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = palette().window().color().lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
    p.fillPath(roundedRectPath(QRectF(rect()), 14), windowBackgroundColor(scheme));
}

void SleepCountdownPanel::attach(SleepCountdown& countdown) {
    auto panel = std::make_shared<QPointer<SleepCountdownPanel>>();
    countdown.showPanel = [panel](SleepCountdown& c) {
        if (*panel) (*panel)->deleteLater();
        auto* shown = new SleepCountdownPanel(c);
        *panel = shown;
        shown->adjustSize();
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            shown->move(area.right() - shown->width() - 16, area.top() + 16);
        }
        shown->show();
    };
    countdown.hidePanel = [panel] {
        if (*panel) (*panel)->deleteLater();
        *panel = nullptr;
    };
    countdown.modelChanged = [panel] {
        if (*panel) (*panel)->refresh();
    };
}

} // namespace vantrel
