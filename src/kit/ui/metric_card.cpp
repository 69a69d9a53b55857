#include "kit/ui/metric_card.h"

#include "kit/base/clock.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

// ---------------------------------------------------------------- badge

MetricBadgeView::MetricBadgeView(const MetricBadge& badge, QWidget* parent) : QWidget(parent), m_badge(badge) {
    QFont f = textFont(TextStyle::caption, QFont::Medium);
    f.setStyleHint(QFont::Monospace); // even digits
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(badge.text);
}

QColor MetricBadgeView::textColor() const {
    ColorScheme scheme = colorScheme(this);
    return m_badge.color ? m_badge.color->resolve(scheme) : toneColor(Tone::secondary, scheme);
}

QColor MetricBadgeView::fill() const {
    QColor c = textColor();
    // 15 % of the colour itself (for the secondary tone, of its opaque ink).
    c.setAlphaF(0.15);
    return c;
}

QSize MetricBadgeView::sizeHint() const {
    QFontMetrics fm(font());
    return QSize(fm.horizontalAdvance(m_badge.text) + 14, fm.height() + 4);
}

void MetricBadgeView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect());
    p.fillPath(roundedRectPath(r, r.height() / 2), fill());
    p.setPen(textColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, m_badge.text);
}

// ---------------------------------------------------------------- meter bar

MeterBar::MeterBar(double fraction, const DynamicColor& color, MainLoop* loop, QWidget* parent)
    : QWidget(parent), m_target(fraction), m_shown(clamped(fraction)), m_color(color), m_loop(loop) {
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

MeterBar::~MeterBar() { m_animation.reset(); }

void MeterBar::setFraction(double fraction) {
    m_target = fraction;
    double to = clamped(fraction);
    if (!m_loop) {
        m_shown = to;
        update();
        return;
    }
    double from = m_shown;
    double start = m_loop->clock().uptime();
    m_animation.every(*m_loop, 1.0 / 60.0, [this, from, to, start] {
        double t = std::clamp((m_loop->clock().uptime() - start) / 0.3, 0.0, 1.0);
        double eased = 1 - (1 - t) * (1 - t) * (1 - t); // ease-out
        m_shown = from + (to - from) * eased;
        update();
        if (t >= 1.0) m_animation.reset();
    });
}

void MeterBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    QRectF r = QRectF(rect());
    p.fillPath(roundedRectPath(r, r.height() / 2), fillColor(FillLevel::quaternary, scheme));
    if (m_shown > 0) {
        QRectF f(r.left(), r.top(), r.width() * m_shown, r.height());
        p.fillPath(roundedRectPath(f, r.height() / 2), m_color.resolve(scheme));
    }
}

// ---------------------------------------------------------------- card

MetricCard::MetricCard(const Content& content, QWidget* visual, QWidget* accessory, QWidget* parent)
    : QWidget(parent), m_visual(visual) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* header = new QHBoxLayout();
    header->setSpacing(6);
    auto* symbol = new SymbolView(content.symbol, 11, this);
    symbol->setTone(Tone::secondary);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    m_title = new TextLabel(content.title.toUpper(), TextStyle::caption, Tone::secondary, this);
    m_title->setTextStyle(TextStyle::caption, QFont::DemiBold);
    m_title->setOneLine(Qt::ElideRight);
    header->addWidget(m_title, 1);
    header->addSpacing(4);
    if (content.badge) {
        m_badge = new MetricBadgeView(*content.badge, this);
        header->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    column->addLayout(header);

    auto* valueRow = new QHBoxLayout();
    valueRow->setSpacing(8);
    auto* group = new QHBoxLayout();
    group->setSpacing(4);
    m_value = new TextLabel(content.value, TextStyle::body, Tone::primary, this);
    QFont valueFont = systemFont(28, QFont::DemiBold);
    valueFont.setStyleHint(QFont::SansSerif);
    m_value->setFontExplicit(valueFont);
    m_value->setOneLine(Qt::ElideRight, 0.7);
    m_value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    group->addWidget(m_value, 0, Qt::AlignBottom);
    if (content.unit) {
        m_unit = new TextLabel(*content.unit, TextStyle::callout, Tone::secondary, this);
        group->addWidget(m_unit, 0, Qt::AlignBottom);
    }
    valueRow->addLayout(group, 0);
    valueRow->addStretch(1);
    if (accessory) valueRow->addWidget(accessory, 0, Qt::AlignVCenter);
    column->addLayout(valueRow);

    // The visual band: exactly 34 high, the visual at its bottom, full width.
    m_band = new QWidget(this);
    m_band->setFixedHeight(34);
    auto* band = new QVBoxLayout(m_band);
    band->setContentsMargins(0, 0, 0, 0);
    band->addStretch(1);
    if (visual) {
        visual->setParent(m_band);
        visual->setMaximumHeight(34);
        band->addWidget(visual);
    }
    column->addWidget(m_band);

    m_footer = new TextLabel(content.footer, TextStyle::caption, Tone::secondary, this);
    m_footer->setColor(content.footerColor);
    m_footer->setOneLine(Qt::ElideMiddle);
    column->addWidget(m_footer);
    column->addStretch(1);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(content.title + QStringLiteral(", ") + content.value +
                      (content.unit ? QStringLiteral(" ") + *content.unit : QString()) + QStringLiteral(", ") +
                      content.footer);
}

void MetricCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(QRectF(rect()), look::blockRadius), fillColor(FillLevel::quinary, colorScheme(this)));
}

} // namespace vantrel
