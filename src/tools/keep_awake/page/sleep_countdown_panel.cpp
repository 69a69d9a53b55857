#include "tools/keep_awake/page/sleep_countdown_panel.h"

#include "kit/ui/floating_panel.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "platform/windows/window_server.h"
#include "tools/keep_awake/engine/sleep_countdown.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace vantrel {

SleepCountdownPanel::SleepCountdownPanel(SleepCountdown& countdown, QWidget* parent)
    : SleepCountdownPanel(countdown, Surroundings{}, parent) {}

SleepCountdownPanel::~SleepCountdownPanel() = default;

SleepCountdownPanel::SleepCountdownPanel(SleepCountdown& countdown, const Surroundings& surroundings, QWidget* parent)
    : QWidget(parent), m_countdown(countdown), m_generation(countdown.generation()),
      m_reduceMotion(surroundings.reduceMotion) {
    if (surroundings.loop) m_fader = std::make_unique<PanelFader>(this, *surroundings.loop);
    setWindowTitle(QStringLiteral("Sleep Countdown"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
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

void SleepCountdownPanel::mousePressEvent(QMouseEvent* event) {
    // Clicked: now it takes the keyboard, so Escape reaches it.
    m_clicked = true;
    activateWindow();
    QWidget::mousePressEvent(event);
}

void SleepCountdownPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_clicked) {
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

bool SleepCountdownPanel::isFading() const { return m_fader && m_fader->isFading(); }

void SleepCountdownPanel::fadeTo(double target, std::function<void()> done) {
    if (!m_fader || (m_reduceMotion && m_reduceMotion())) {
        if (m_fader) m_fader->stop();
        setWindowOpacity(target);
        if (done) done();
        return;
    }
    m_fader->fadeTo(target, target > 0 ? 0.25 : 0.2, std::move(done));
}

void SleepCountdownPanel::attach(SleepCountdown& countdown, Surroundings surroundings) {
    auto panel = std::make_shared<QPointer<SleepCountdownPanel>>();
    // Fades the panel out, then drops it; its buttons already belong to an ended countdown.
    auto dismiss = [](QPointer<SleepCountdownPanel> gone) {
        if (!gone) return;
        gone->fadeTo(0.0, [gone] {
            if (!gone) return;
            gone->hide();
            gone->deleteLater();
        });
    };
    countdown.showPanel = [panel, surroundings, dismiss](SleepCountdown& c) {
        dismiss(*panel);
        auto* shown = new SleepCountdownPanel(c, surroundings);
        *panel = shown;
        shown->adjustSize();
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            const QRect area = screen->availableGeometry();
            shown->move(area.x() + area.width() - shown->width() - 16, area.top() + 16);
        }
        shown->setWindowOpacity(0.0);
        shown->show();
        // Left out of screen sharing and screenshots where the system allows it.
        if (surroundings.windows) surroundings.windows->excludeFromCapture(std::uint64_t(shown->winId()), shown->windowTitle());
        shown->fadeTo(1.0);
    };
    countdown.hidePanel = [panel, dismiss] {
        dismiss(*panel);
        *panel = nullptr;
    };
    countdown.modelChanged = [panel] {
        if (*panel) (*panel)->refresh();
    };
}

} // namespace vantrel
