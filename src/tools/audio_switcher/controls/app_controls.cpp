#include "tools/audio_switcher/controls/app_controls.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vantrel {

float volumeBarValue(double x, double width) {
    if (width > 1) x /= width;
    double v = x <= 0 ? 0.0 : std::min(x, 1.0) * 2.0;
    if (std::abs(v - 1.0) < 0.04) return 1.0f;
    return float(double(std::lround(v * 100.0)) / 100.0);
}

QString volumeBarValueText(float value) {
    return QString::number(std::lround(double(value) * 100.0)) + QStringLiteral(" percent");
}

float volumeBarIncrement(float value) { return std::min(2.0f, value + 0.05f); }
float volumeBarDecrement(float value) { return std::max(0.0f, value - 0.05f); }

double volumeBarFillWidth(float value, double width) { return std::max(4.0, width * double(value) * 0.5); }

VolumeBar::VolumeBar(AudioSwitcherStore& store, const QString& appID, float value, bool isMuted, bool compact,
                     std::function<void(float)> onChange, QWidget* parent)
    : QWidget(parent), m_store(&store), m_appID(appID), m_value(value), m_muted(isMuted), m_compact(compact),
      m_onChange(std::move(onChange)) {
    setFixedHeight(compact ? 12 : 14);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Volume"));
    setAccessibleDescription(volumeBarValueText(value));
}

void VolumeBar::setValue(float value) {
    if (value == m_value) return;
    m_value = value;
    setAccessibleDescription(volumeBarValueText(value));
    update();
}

void VolumeBar::setMuted(bool muted) {
    if (muted == m_muted) return;
    m_muted = muted;
    update();
}

QSize VolumeBar::sizeHint() const { return {120, m_compact ? 12 : 14}; }

void VolumeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const double w = width();
    const double h = m_compact ? 6 : 7;
    const double top = (height() - h) / 2.0;
    QColor track = toneColor(Tone::primary, scheme);
    track.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(0, top, w, h), h / 2, h / 2);
    QColor fill;
    if (m_muted) {
        fill = toneColor(Tone::secondary, scheme);
        fill.setAlphaF(0.4);
    } else {
        fill = m_value > 1.0f ? brand::warning().resolve(scheme) : brand::accentColor().resolve(scheme);
    }
    const double fw = std::min(w, volumeBarFillWidth(m_value, w));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, top, fw, h), h / 2, h / 2);
    if (!m_muted && m_store && m_store->settings().appOptions.showsMeters && m_meter > 0) {
        p.setBrush(QColor(255, 255, 255, 140));
        p.drawRoundedRect(QRectF(1, top + (h - 2) / 2, w * m_value * 0.5 * std::min(1.0f, m_meter), 2), 1, 1);
    }
    QColor mark = toneColor(Tone::primary, scheme);
    mark.setAlphaF(0.35);
    const double mh = m_compact ? 8 : 10;
    p.fillRect(QRectF(w * 0.5, (height() - mh) / 2.0, 1, mh), mark);
}

void VolumeBar::pointerAt(double x) {
    const float v = volumeBarValue(x, width());
    if (m_onChange) m_onChange(v);
}

void VolumeBar::mousePressEvent(QMouseEvent* event) { pointerAt(event->position().x()); }
void VolumeBar::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) pointerAt(event->position().x());
}

void VolumeBar::keyPressEvent(QKeyEvent* event) {
    if (!m_onChange) return QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Up) m_onChange(volumeBarIncrement(m_value));
    else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Down) m_onChange(volumeBarDecrement(m_value));
    else QWidget::keyPressEvent(event);
}

void VolumeBar::updateMeter() {
    if (!m_store || m_muted || !m_store->settings().appOptions.showsMeters) return;
    const float level = std::min(1.0f, m_store->meterLevel(m_appID).value_or(0.0f));
    if (level == m_meter) return;
    m_meter = level;
    update();
}

void VolumeBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_timer) m_timer = startTimer(1000 / 15);
}

void VolumeBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_timer) killTimer(m_timer);
    m_timer = 0;
}

void VolumeBar::timerEvent(QTimerEvent*) { updateMeter(); }

std::optional<QString> appAudioProblemButton(AppAudioProblem::Kind kind) {
    switch (kind) {
    case AppAudioProblem::Kind::needsPermission: return QStringLiteral("Allow\u2026");
    case AppAudioProblem::Kind::denied: return QStringLiteral("Open System Settings");
    case AppAudioProblem::Kind::failed: return QStringLiteral("Try Again");
    case AppAudioProblem::Kind::unsupported: return std::nullopt;
    }
    return std::nullopt;
}

AppAudioProblemRow::AppAudioProblemRow(AudioSwitcherStore& store, const AppAudioProblem& problem, bool compact,
                                       const std::optional<QString>& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("problemRow"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(8, compact ? 4 : 6, 8, compact ? 4 : 6);
    h->setSpacing(8);
    auto* symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), compact ? 12 : 14, this);
    symbol->setColor(brand::warning());
    h->addWidget(symbol, 0, Qt::AlignTop);
    m_message = new TextLabel(message.value_or(appAudioProblemMessage(problem)),
                              compact ? TextStyle::caption : TextStyle::callout, Tone::secondary, this);
    m_message->setWraps(true);
    h->addWidget(m_message, 1);
    if (const auto title = appAudioProblemButton(problem.kind)) {
        m_button = new KitButton(*title, ButtonStyle::standard, this);
        m_button->setSmall(true);
        QPointer<AudioSwitcherStore> weak(&store);
        const auto kind = problem.kind;
        connect(m_button, &QPushButton::clicked, this, [weak, kind] {
            if (!weak) return;
            if (kind == AppAudioProblem::Kind::needsPermission) weak->requestAppAudioPermission();
            else if (kind == AppAudioProblem::Kind::denied) weak->openAppAudioPrivacySettings();
            else weak->retryAppAudio();
        });
        h->addWidget(m_button, 0, Qt::AlignVCenter);
    }
}

} // namespace vantrel
