#include "kit/ui/key_caps.h"

#include "kit/services/shortcuts/key_texts.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vantrel {

namespace {
QFont capFont(TextStyle style) { return textFont(style, QFont::Medium); }
constexpr double kRadius = 6.0;
constexpr double kRowSpacing = 4.0;
constexpr double kRowMinWidth = 20.0;
} // namespace

KeyCaps::KeyCaps(const KeyCombo& combo, bool isCompact, const KeyboardLayouts* layouts, QWidget* parent)
    : QWidget(parent), m_text(keytext::compactText(combo, layouts)), m_compact(isCompact) {
    setFont(capFont(isCompact ? TextStyle::callout : TextStyle::body));
    setAccessibleName(keytext::spokenText(combo, layouts));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCaps::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

QSize KeyCaps::sizeHint() const {
    const QFontMetricsF metrics(font());
    const double h = m_compact ? 6 : 8, v = m_compact ? 2 : 3;
    return QSizeF(metrics.horizontalAdvance(m_text) + 2 * h, metrics.height() + 2 * v).toSize() + QSize(1, 0);
}

void KeyCaps::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    const ColorScheme scheme = colorScheme(this);
    p.fillPath(roundedRectPath(QRectF(rect()), kRadius), fillColor(FillLevel::quaternary, scheme));
    p.setPen(toneColor(Tone::primary, scheme));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

KeyCapRow::KeyCapRow(const KeyCombo& combo, const KeyboardLayouts* layouts, QWidget* parent)
    : QWidget(parent), m_labels(keytext::capLabels(combo, layouts)) {
    setFont(capFont(TextStyle::title3));
    // One element for assistive tools: the spoken shortcut, not each cap.
    setAccessibleName(keytext::spokenText(combo, layouts));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KeyCapRow::setOpacity(double opacity) {
    m_opacity = opacity;
    update();
}

QSize KeyCapRow::capSize(const QString& label) const {
    const QFontMetricsF metrics(font());
    return QSizeF(std::max(kRowMinWidth, metrics.horizontalAdvance(label)) + 14, metrics.height() + 10).toSize() + QSize(1, 0);
}

QSize KeyCapRow::sizeHint() const {
    int w = 0, h = 0;
    for (const QString& label : m_labels) {
        const QSize cap = capSize(label);
        w += cap.width();
        h = std::max(h, cap.height());
    }
    w += int(kRowSpacing * std::max<qsizetype>(0, m_labels.size() - 1));
    return {w, h};
}

void KeyCapRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity);
    p.setFont(font());
    const ColorScheme scheme = colorScheme(this);
    double x = 0;
    for (const QString& label : m_labels) {
        const QSize cap = capSize(label);
        const QRectF r(x, (height() - cap.height()) / 2.0, cap.width(), cap.height());
        p.fillPath(roundedRectPath(r, kRadius), controlBackgroundColor(scheme));
        p.setPen(QPen(separatorColor(scheme), 1));
        p.drawPath(roundedRectPath(r.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
        p.setPen(toneColor(Tone::primary, scheme));
        p.drawText(r, Qt::AlignCenter, label);
        x += cap.width() + kRowSpacing;
    }
}

} // namespace vantrel
