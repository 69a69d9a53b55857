#include "kit/ui/chips.h"

#include "kit/ui/brand_colors.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

DetailToggle::DetailToggle(const QString& title, const QString& detail, const Binding<bool>& isOn, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = new QVBoxLayout();
    label->setSpacing(2);
    label->addWidget(new TextLabel(title, TextStyle::body, Tone::primary, this));
    m_detail = new TextLabel(detail, TextStyle::caption, Tone::secondary, this);
    m_detail->setWraps(true);
    label->addWidget(m_detail);
    row->addLayout(label, 1);
    m_toggle = new ToggleSwitch(ToggleSwitch::Size::small, this);
    m_toggle->setAccessibleName(title);
    m_toggle->setAccessibleDescription(detail);
    m_toggle->bind(isOn);
    row->addWidget(m_toggle, 0, Qt::AlignVCenter);
}

FilterChip::FilterChip(const QString& title, std::optional<qint64> count, bool isSelected, std::function<void()> action,
                       QWidget* parent)
    : QAbstractButton(parent), m_count(count), m_selected(isSelected) {
    setText(title);
    setFont(textFont(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCheckable(true);
    setChecked(isSelected); // the selected trait
    connect(this, &QAbstractButton::clicked, this, [this, action] {
        setChecked(m_selected); // the caller owns the selection
        if (action) action();
    });
}

QString FilterChip::formatCount(qint64 count) { return QLocale().toString(count); }

QColor FilterChip::textColor() const {
    return m_selected ? QColor(Qt::white) : toneColor(Tone::primary, colorScheme(this));
}

QColor FilterChip::countColor() const {
    if (!m_selected) return toneColor(Tone::secondary, colorScheme(this));
    QColor c(Qt::white);
    c.setAlphaF(0.8);
    return c;
}

QColor FilterChip::fill() const {
    ColorScheme scheme = colorScheme(this);
    return m_selected ? brand::accentColor().resolve(scheme) : fillColor(FillLevel::quaternary, scheme);
}

QSize FilterChip::sizeHint() const {
    QFontMetrics fm(font());
    int w = fm.horizontalAdvance(text());
    if (m_count) w += 5 + fm.horizontalAdvance(countText());
    return QSize(w + 24, fm.height() + 10);
}

bool FilterChip::hitButton(const QPoint& pos) const {
    QRectF r = QRectF(rect());
    return roundedRectPath(r, r.height() / 2).contains(pos);
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(rect());
    p.fillPath(roundedRectPath(r, r.height() / 2), fill());
    QFontMetrics fm(font());
    int x = 12;
    p.setFont(font());
    p.setPen(textColor());
    p.drawText(QRect(x, 0, fm.horizontalAdvance(text()) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (m_count) {
        x += fm.horizontalAdvance(text()) + 5;
        p.setPen(countColor());
        p.drawText(QRect(x, 0, fm.horizontalAdvance(countText()) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   countText());
    }
}

} // namespace vantrel
