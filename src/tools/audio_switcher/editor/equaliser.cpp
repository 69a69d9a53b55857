#include "tools/audio_switcher/editor/equaliser.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/widgets.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vantrel {

QString eqValueLabel(float gain) {
    if (std::abs(gain) < 0.05f) return QStringLiteral("0");
    QString text = QString::asprintf("%+g", double(gain));
    text.replace(QLatin1Char('-'), QChar(0x2212));
    return text;
}

QString eqAccessibilityValue(float gain) { return QString::asprintf("%+.1f", double(gain)) + QStringLiteral(" decibels"); }
float eqStepUp(float gain) { return std::min(gain + 1.0f, kEQLimit); }
float eqStepDown(float gain) { return std::max(gain - 1.0f, -kEQLimit); }

float eqSliderGain(double y, double height) {
    const double f = std::clamp(height > 1 ? y / height : y, 0.0, 1.0);
    const double g = 2.0 * kEQLimit * (1.0 - f) - kEQLimit;
    if (std::abs(g) < 0.6) return 0.0f;
    return float(double(std::lround(2.0 * g)) / 2.0);
}

double eqKnobY(float gain, double height) { return (1.0 - (double(gain) + kEQLimit) / (2.0 * kEQLimit)) * height; }

std::vector<QPointF> eqCurvePoints(const std::vector<float>& gains, double width, double height, double spacing) {
    std::vector<QPointF> points;
    const auto n = double(gains.size());
    if (gains.empty()) return points;
    const double column = (width - (n - 1) * spacing) / n;
    for (std::size_t j = 0; j < gains.size(); ++j)
        points.emplace_back(double(j) * (column + spacing) + column / 2.0,
                            4.0 + (1.0 - (double(gains[j]) + kEQLimit) / (2.0 * kEQLimit)) * (height - 8.0));
    return points;
}

QPainterPath eqCurvePath(const std::vector<QPointF>& p, double width) {
    QPainterPath path;
    if (p.size() < 2) return path;
    const int last = int(p.size()) - 1;
    auto at = [&](int i) { return p[std::size_t(std::clamp(i, 0, last))]; };
    path.moveTo(0, p.front().y());
    path.lineTo(p.front());
    for (int i = 0; i < last; ++i) {
        const QPointF c1 = at(i) + (at(i + 1) - at(i - 1)) / 6.0;
        const QPointF c2 = at(i + 1) - (at(i + 2) - at(i)) / 6.0;
        path.cubicTo(c1, c2, at(i + 1));
    }
    path.lineTo(width, p.back().y());
    return path;
}

bool eqResetEnabled(const EQSettings& eq) {
    const bool allZero = std::all_of(eq.gains.begin(), eq.gains.end(), [](float g) { return g == 0.0f; });
    return !(!eq.isOn && eq.preset == EQPreset::flat && allZero && eq.gains.size() == std::size_t(EQSettings::bandCount));
}

std::vector<EQPreset> eqPresetChoices(const EQSettings& eq) {
    std::vector<EQPreset> out;
    for (const auto p : kAllEQPresets)
        if (p != EQPreset::custom || eq.preset == EQPreset::custom) out.push_back(p);
    return out;
}

EQCurve::EQCurve(std::vector<float> gains, bool isOn, double spacing, QWidget* parent)
    : QWidget(parent), m_gains(std::move(gains)), m_on(isOn), m_spacing(spacing) {
    setFixedHeight(56);
}

void EQCurve::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const double w = width(), h = height();
    QColor back = toneColor(Tone::primary, scheme);
    back.setAlphaF(0.04);
    p.fillPath(roundedRectPath(QRectF(rect()), 6), back);
    const double y0 = h / 2.0;
    QColor zero = toneColor(Tone::primary, scheme);
    zero.setAlphaF(0.18);
    p.setPen(QPen(zero, 1));
    p.drawLine(QPointF(0, y0), QPointF(w, y0));
    if (m_gains.size() < 2) return;
    const auto points = eqCurvePoints(m_gains, w, h, m_spacing);
    const QPainterPath curve = eqCurvePath(points, w);
    QColor color = m_on ? brand::accentColor().resolve(scheme) : toneColor(Tone::secondary, scheme);
    QPainterPath fill = curve;
    fill.lineTo(w, y0);
    fill.lineTo(0, y0);
    fill.closeSubpath();
    fill.setFillRule(Qt::WindingFill);
    QColor fillColor = color;
    fillColor.setAlphaF(0.12);
    p.fillPath(fill, fillColor);
    QColor stroke = color;
    stroke.setAlphaF(m_on ? 1.0 : 0.6);
    p.setPen(QPen(stroke, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const auto& pt : points) p.drawEllipse(pt, 2.0, 2.0);
}

EQBandSlider::EQBandSlider(float value, std::function<void(float)> onChange, QWidget* parent)
    : QWidget(parent), m_value(value), m_onChange(std::move(onChange)) {
    setFocusPolicy(Qt::TabFocus);
    setMinimumWidth(12);
    setAccessibleDescription(eqAccessibilityValue(value));
}

void EQBandSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorScheme(this);
    const double h = height(), cx = width() / 2.0;
    QColor track = toneColor(Tone::primary, scheme);
    track.setAlphaF(0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(QRectF(cx - 2, 0, 4, h), 2, 2);
    QColor tick = toneColor(Tone::primary, scheme);
    tick.setAlphaF(0.3);
    p.fillRect(QRectF(cx - 5, h / 2.0, 10, 1), tick);
    p.setBrush(brand::accentColor().resolve(scheme));
    p.drawEllipse(QPointF(cx, eqKnobY(m_value, h)), 5, 5);
}

void EQBandSlider::mousePressEvent(QMouseEvent* event) {
    if (m_onChange) m_onChange(eqSliderGain(event->position().y(), height()));
}

void EQBandSlider::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) && m_onChange) m_onChange(eqSliderGain(event->position().y(), height()));
}

void EQBandSlider::keyPressEvent(QKeyEvent* event) {
    if (!m_onChange) return QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Up) m_onChange(eqStepUp(m_value));
    else if (event->key() == Qt::Key_Down) m_onChange(eqStepDown(m_value));
    else QWidget::keyPressEvent(event);
}

MixerEqualizer::MixerEqualizer(AudioSwitcherStore& store, const QString& appID, const EQSettings& eq, QWidget* parent)
    : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    auto* title = new TextLabel(QStringLiteral("Equaliser"), TextStyle::body, Tone::primary, this);
    title->setTextStyle(TextStyle::body, QFont::DemiBold);
    title->setOneLine(Qt::ElideRight, 0.85);
    title->setAccessibleDescription(QStringLiteral("heading"));
    title->setMinimumWidth(int(QFontMetrics(title->font()).horizontalAdvance(title->text()) * 0.85) + 2);
    header->addWidget(title, 1);
    header->addSpacing(4);
    QPointer<AudioSwitcherStore> weak(&store);
    m_preset = new QComboBox(this);
    m_preset->setAccessibleName(QStringLiteral("Preset"));
    for (const auto preset : eqPresetChoices(eq)) m_preset->addItem(eqPresetTitle(preset), int(preset));
    m_preset->setCurrentIndex(m_preset->findData(int(eq.preset)));
    connect(m_preset, &QComboBox::activated, this, [this, weak, appID](int index) {
        if (weak) weak->setEQPreset(EQPreset(m_preset->itemData(index).toInt()), appID);
    });
    header->addWidget(m_preset);
    m_reset = new KitButton(QStringLiteral("Reset"), ButtonStyle::standard, this);
    m_reset->setSmall(true);
    m_reset->setToolTip(QStringLiteral("Flat and off, as the app sounds without an equaliser"));
    m_reset->setEnabled(eqResetEnabled(eq));
    connect(m_reset, &QPushButton::clicked, this, [weak, appID] {
        if (weak) weak->resetEqualizer(appID);
    });
    header->addWidget(m_reset);
    m_switch = new ToggleSwitch(ToggleSwitch::Size::small, this);
    m_switch->setAccessibleName(QStringLiteral("Equaliser"));
    const bool on = eq.isOn;
    m_switch->bind(Binding<bool>{[on] { return on; },
                                 [weak, appID](bool v) {
                                     if (weak) weak->setEQEnabled(v, appID);
                                 },
                                 nullptr});
    header->addWidget(m_switch);
    v->addLayout(header);
    v->addWidget(new EQCurve(eq.gains, eq.isOn, 4, this));
    auto* bandsHost = new QWidget(this);
    bandsHost->setFixedHeight(104);
    auto* bands = new QHBoxLayout(bandsHost);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(4);
    for (int i = 0; i < EQSettings::bandCount; ++i) {
        const float gain = i < int(eq.gains.size()) ? eq.gains[std::size_t(i)] : 0.0f;
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        auto* value = new TextLabel(eqValueLabel(gain), TextStyle::caption, std::abs(gain) > 0.05f ? Tone::primary : Tone::secondary,
                                    bandsHost);
        value->setFontExplicit(systemFont(9));
        value->setAlignment(Qt::AlignCenter);
        value->setObjectName(QStringLiteral("bandValue"));
        column->addWidget(value);
        auto* slider = new EQBandSlider(gain, [weak, appID, i](float g) {
            if (weak) weak->setEQGain(g, i, appID);
        }, bandsHost);
        slider->setAccessibleName(EQSettings::bandLabel(i) + QStringLiteral(" hertz"));
        m_bands.push_back(slider);
        column->addWidget(slider, 1);
        auto* freq = new TextLabel(EQSettings::bandLabel(i), TextStyle::caption, Tone::secondary, bandsHost);
        freq->setFontExplicit(systemFont(9));
        freq->setAlignment(Qt::AlignCenter);
        column->addWidget(freq);
        bands->addLayout(column, 1);
    }
    if (!eq.isOn) {
        auto* dim = new QGraphicsOpacityEffect(bandsHost);
        dim->setOpacity(0.5);
        bandsHost->setGraphicsEffect(dim);
    }
    v->addWidget(bandsHost);
    auto* caption = new TextLabel(QStringLiteral("\u00B112 dB per band. The curve shows the gains you set, not a measurement."),
                                  TextStyle::caption, Tone::secondary, this);
    caption->setWraps(true);
    v->addWidget(caption);
}

} // namespace vantrel
