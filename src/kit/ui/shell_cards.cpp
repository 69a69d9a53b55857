#include "kit/ui/shell_cards.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace vantrel {

// ---------------------------------------------------------------- card surface

QColor CardSurface::borderColor(ColorScheme scheme) const {
    return (isHovered || isHighlighted) ? brand::accentText().resolve(scheme) : separatorColor(scheme);
}

void CardSurface::paint(QPainter& p, const QRectF& rect, ColorScheme scheme) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(rect, look::cardRadius), controlBackgroundColor(scheme));
    double inset = borderWidth() / 2;
    p.setPen(QPen(borderColor(scheme), borderWidth()));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roundedRectPath(rect.adjusted(inset, inset, -inset, -inset), look::cardRadius - inset));
    p.restore();
}

bool CardSurface::contains(const QRectF& rect, const QPointF& point) {
    return roundedRectPath(rect, look::cardRadius).contains(point);
}

// ---------------------------------------------------------------- header, section, empty row

PageHeader::PageHeader(const QString& title, const QString& summary, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_title = new TextLabel(title, TextStyle::largeTitle, Tone::primary, this);
    m_title->setTextStyle(TextStyle::largeTitle, QFont::Bold);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    layout->addWidget(m_title);
    m_summary = new TextLabel(summary, TextStyle::body, Tone::secondary, this);
    m_summary->setWraps(true);
    layout->addWidget(m_summary);
}

ShellSection::ShellSection(const QString& title, QWidget* content, const std::optional<QString>& linkTitle,
                           std::function<void()> linkAction, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* header = new QHBoxLayout();
    m_title = new TextLabel(title, TextStyle::title3, Tone::primary, this);
    m_title->setTextStyle(TextStyle::title3, QFont::DemiBold);
    m_title->setAccessibleDescription(QStringLiteral("heading"));
    header->addWidget(m_title, 0, Qt::AlignBottom);
    header->addStretch(1);
    if (linkTitle) {
        m_link = new KitButton(*linkTitle, ButtonStyle::link, this);
        m_link->setFont(textFont(TextStyle::callout));
        m_link->setTrailingSymbol(QStringLiteral("chevron.right"));
        connect(m_link, &QPushButton::clicked, this, [linkAction] {
            if (linkAction) linkAction();
        });
        header->addWidget(m_link, 0, Qt::AlignBottom);
    }
    layout->addLayout(header);
    if (content) layout->addWidget(content);
}

EmptyStateRow::EmptyStateRow(const QString& text, const std::optional<QString>& linkTitle,
                             std::function<void()> linkAction, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    m_text = new TextLabel(text, TextStyle::body, Tone::secondary, this);
    row->addWidget(m_text);
    if (linkTitle) {
        m_link = new KitButton(*linkTitle, ButtonStyle::link, this);
        connect(m_link, &QPushButton::clicked, this, [linkAction] {
            if (linkAction) linkAction();
        });
        row->addWidget(m_link);
    }
    // No spacer between them: the link follows the text directly.
    row->addStretch(1);
}

// ---------------------------------------------------------------- section tabs

SectionTab::SectionTab(const QString& title, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setFont(textFont(TextStyle::callout));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SectionTab::setSelected(bool selected) {
    m_selected = selected;
    setCheckable(true);
    setChecked(selected); // the selected trait for assistive technologies
    setFont(textFont(TextStyle::callout, selected ? QFont::DemiBold : QFont::Normal));
    updateGeometry();
    update();
}

double SectionTab::fillOpacity(bool selected, bool hovered) {
    if (selected) return 0.09;
    return hovered ? 0.06 : 0.0;
}

QColor SectionTab::textColor() const {
    ColorScheme scheme = colorScheme(this);
    return m_selected ? brand::accentText().resolve(scheme) : toneColor(Tone::secondary, scheme);
}

QSize SectionTab::sizeHint() const {
    QFontMetrics fm(textFont(TextStyle::callout, QFont::DemiBold));
    return QSize(fm.horizontalAdvance(text()) + 20, fm.height() + 10);
}

void SectionTab::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ColorScheme scheme = colorScheme(this);
    double opacity = fillOpacity(m_selected, m_hovered);
    if (opacity > 0) {
        QColor fill = scheme == ColorScheme::dark ? QColor(Qt::white) : QColor(Qt::black);
        fill.setAlphaF(opacity);
        p.fillPath(roundedRectPath(QRectF(rect()), look::tabRadius), fill);
    }
    p.setPen(textColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

void SectionTab::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SectionTab::leaveEvent(QEvent* event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SectionTabs::SectionTabs(std::vector<QVariant> tabs, const Binding<QVariant>& selection, const QString& label,
                         std::function<QString(const QVariant&)> title, QWidget* parent)
    : QWidget(parent), m_tabs(std::move(tabs)), m_selection(selection) {
    // The two forms are placed by hand: a layout would insist on the strip's width.
    m_strip = new QWidget(this);
    m_strip->setAccessibleName(label);
    auto* row = new QHBoxLayout(m_strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const QVariant& value : m_tabs) {
        auto* tab = new SectionTab(title ? title(value) : value.toString(), m_strip);
        connect(tab, &QAbstractButton::clicked, this, [this, value] { choose(value); });
        row->addWidget(tab);
        m_buttons.push_back(tab);
    }
    m_strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_menu = new QComboBox(this);
    m_menu->setAccessibleName(label);
    m_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QVariant& value : m_tabs) m_menu->addItem(title ? title(value) : value.toString(), value);
    connect(m_menu, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(m_tabs.size())) choose(m_tabs[size_t(index)]);
    });
    m_menu->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    refresh();
    onChanged(selection.source, this, [this] { refresh(); });
}

void SectionTabs::choose(const QVariant& value) {
    m_selection.write(value);
    refresh();
}

void SectionTabs::refresh() {
    QVariant selected = m_selection.value();
    int index = -1;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        bool isSelected = m_tabs[i] == selected;
        m_buttons[i]->setSelected(isSelected);
        if (isSelected) index = int(i);
    }
    QSignalBlocker block(m_menu);
    m_menu->setCurrentIndex(index);
    updateForm(width());
}

QSize SectionTabs::minimumSizeHint() const {
    if (m_tabs.empty()) return {0, 0};
    return m_menu->sizeHint();
}

QSize SectionTabs::sizeHint() const {
    if (m_tabs.empty()) return {0, 0};
    QSize strip = m_strip->sizeHint();
    return QSize(strip.width(), std::max(strip.height(), m_menu->sizeHint().height()));
}

void SectionTabs::updateForm(int width) {
    QSize strip = m_strip->sizeHint();
    m_strip->setGeometry(0, (height() - strip.height()) / 2, strip.width(), strip.height());
    QSize menuSize = m_menu->sizeHint();
    m_menu->setGeometry(0, (height() - menuSize.height()) / 2, std::min(menuSize.width(), width), menuSize.height());
    bool menu = !m_tabs.empty() && strip.width() > width;
    if (menu == m_menuShown && (m_strip->isHidden() == menu)) return;
    m_menuShown = menu;
    m_strip->setVisible(!menu);
    m_menu->setVisible(menu);
}

void SectionTabs::resizeEvent(QResizeEvent* event) {
    updateForm(event->size().width());
    QWidget::resizeEvent(event);
}

// ---------------------------------------------------------------- tinted icon

TintedIcon::TintedIcon(const QString& symbol, const DynamicColor& color, double size, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_color(color), m_size(size) {
    int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor TintedIcon::fill() const {
    ColorScheme scheme = colorScheme(this);
    QColor c = m_color.resolve(scheme);
    c.setAlphaF(fillOpacity(scheme));
    return c;
}

void TintedIcon::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r(0, 0, m_size, m_size);
    p.fillPath(roundedRectPath(r, cornerRadius()), fill());
    double s = symbolPoints();
    paintSymbol(p, QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), m_symbol,
                m_color.resolve(colorScheme(this)));
}

// ---------------------------------------------------------------- card

ShellCard::ShellCard(const QString& symbol, const DynamicColor& color, const QString& title, const QString& detail,
                     bool isHighlighted, std::function<void()> open, QWidget* trailing, QWidget* parent)
    : QAbstractButton(parent), m_trailing(trailing) {
    m_surface.isHighlighted = isHighlighted;
    setCheckable(true);
    setChecked(isHighlighted);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(60);
    setAccessibleName(title + QStringLiteral(", ") + detail);
    // Clicks never toggle the highlight; they open.
    connect(this, &QAbstractButton::clicked, this, [this, open] {
        setChecked(m_surface.isHighlighted);
        if (open) open();
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* label = new QHBoxLayout();
    label->setContentsMargins(12, 12, 12, 12);
    label->setSpacing(10);
    label->addWidget(new TintedIcon(symbol, color, 34, this), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout();
    text->setSpacing(2);
    m_title = new TextLabel(title, TextStyle::body, Tone::primary, this);
    m_title->setTextStyle(TextStyle::body, QFont::DemiBold);
    m_title->setOneLine(Qt::ElideRight, 0.9);
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(m_title);
    m_detail = new TextLabel(detail, TextStyle::subheadline, Tone::secondary, this);
    m_detail->setMaximumLines(2);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->addWidget(m_detail);
    label->addLayout(text, 1);
    row->addLayout(label, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignTop | Qt::AlignRight);
    }
}

int ShellCard::heightForWidth(int width) const { return std::max(60, layout()->totalHeightForWidth(width)); }

QSize ShellCard::sizeHint() const {
    QSize s = layout()->totalSizeHint();
    return QSize(s.width(), std::max(60, s.height()));
}

QSize ShellCard::minimumSizeHint() const { return QSize(120, 60); }

void ShellCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    m_surface.paint(p, QRectF(rect()), colorScheme(this));
}

void ShellCard::enterEvent(QEnterEvent* event) {
    m_surface.isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellCard::leaveEvent(QEvent* event) {
    m_surface.isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

bool ShellCard::hitButton(const QPoint& pos) const { return CardSurface::contains(QRectF(rect()), pos); }

} // namespace vantrel
