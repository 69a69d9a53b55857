#include "tools/disk_cleanup/views/disk_chrome.h"

#include "kit/services/files/format_bytes.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/flow_layout.h"
#include "kit/ui/symbols.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QToolTip>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QString byteText(std::int64_t bytes) { return formatBytes(double(bytes), 1000); }

// One tab: plain, its whole rectangle clickable, a soft fill when selected or hovered.
class TabButton final : public QAbstractButton {
public:
    TabButton(const QString& title, bool selected, QWidget* parent) : QAbstractButton(parent), m_selected(selected) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(title);
        setCheckable(false);
        setFont(textFont(TextStyle::callout, selected ? QFont::DemiBold : QFont::Normal));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text()) + 20, fm.height() + 10};
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        QColor fill = toneColor(Tone::primary, scheme);
        if (m_selected)
            fill.setAlphaF(0.09f);
        else if (underMouse())
            fill.setAlphaF(0.06f);
        else
            fill = Qt::transparent;
        p.fillPath(roundedRectPath(QRectF(rect()), look::tabRadius), fill);
        p.setPen(m_selected ? brand::accentText().resolve(scheme) : toneColor(Tone::secondary, scheme));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_selected;
};

} // namespace

std::vector<DiskCleanupTabBar::Tab> DiskCleanupTabBar::tabs(const std::set<DiskCleanupSection>& offered) {
    std::vector<Tab> out{{std::nullopt, QStringLiteral("Overview")}};
    for (DiskCleanupSection s : {DiskCleanupSection::explore, DiskCleanupSection::duplicates, DiskCleanupSection::apps,
                                 DiskCleanupSection::backgroundItems, DiskCleanupSection::packages, DiskCleanupSection::history})
        if (offered.count(s)) out.push_back({s, sectionTitle(s)});
    return out;
}

QString DiskCleanupTabBar::sectionTitle(DiskCleanupSection section) {
    switch (section) {
    case DiskCleanupSection::home: return QStringLiteral("Home");
    case DiskCleanupSection::explore: return QStringLiteral("Explore");
    case DiskCleanupSection::duplicates: return QStringLiteral("Duplicates");
    case DiskCleanupSection::apps: return QStringLiteral("Apps");
    case DiskCleanupSection::backgroundItems: return QStringLiteral("Background Items");
    case DiskCleanupSection::packages: return QStringLiteral("Packages");
    case DiskCleanupSection::shrink: return QStringLiteral("Shrink");
    case DiskCleanupSection::health: return QStringLiteral("Health");
    case DiskCleanupSection::history: return QStringLiteral("History");
    }
    return {};
}

DiskCleanupTabBar::DiskCleanupTabBar(std::optional<DiskCleanupSection> current, const std::set<DiskCleanupSection>& offered,
                                     std::function<void(const SidebarItem&)> openPage, QWidget* parent)
    : QWidget(parent), m_current(current), m_openPage(std::move(openPage)), m_tabs(tabs(offered)) {
    setObjectName(QStringLiteral("diskCleanupTabBar"));
    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_row = new QWidget(this);
    m_row->setAccessibleName(QStringLiteral("Disk Cleanup sections"));
    // The row never squeezes: it gives way to the menu instead.
    m_row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const Tab& tab : m_tabs) {
        auto* button = new TabButton(tab.title, tab.section == m_current, m_row);
        connect(button, &QAbstractButton::clicked, this, [this, section = tab.section] { choose(section); });
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    stack->addWidget(m_row, 1);

    m_picker = new QComboBox(this);
    m_picker->setAccessibleName(QStringLiteral("Section"));
    int currentIndex = -1;
    for (std::size_t i = 0; i < m_tabs.size(); ++i) {
        m_picker->addItem(m_tabs[i].title);
        if (m_tabs[i].section == m_current) currentIndex = int(i);
    }
    if (currentIndex < 0 && m_current) {
        m_picker->insertSeparator(m_picker->count());
        m_picker->addItem(sectionTitle(*m_current));
        currentIndex = m_picker->count() - 1;
    }
    m_picker->setCurrentIndex(currentIndex);
    m_picker->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_picker, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index >= 0 && std::size_t(index) < m_tabs.size()) choose(m_tabs[std::size_t(index)].section);
    });
    stack->addWidget(m_picker);
    m_picker->hide();
}

QAbstractButton* DiskCleanupTabBar::tabButton(const QString& title) const {
    for (QAbstractButton* b : m_row->findChildren<QAbstractButton*>())
        if (b->text() == title) return b;
    return nullptr;
}

void DiskCleanupTabBar::choose(std::optional<DiskCleanupSection> section) {
    if (section == m_current) return;
    if (m_openPage) m_openPage(section ? SidebarItem::diskCleanup(*section) : SidebarItem::tool(ToolID::diskCleanup));
}

bool DiskCleanupTabBar::isMenuForm() const { return m_picker->isVisibleTo(this); }

QSize DiskCleanupTabBar::sizeHint() const { return {m_row->sizeHint().width(), std::max(m_row->sizeHint().height(), m_picker->sizeHint().height())}; }

QSize DiskCleanupTabBar::minimumSizeHint() const { return {m_picker->sizeHint().width(), sizeHint().height()}; }

void DiskCleanupTabBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseForm();
}

void DiskCleanupTabBar::chooseForm() {
    const bool fits = m_row->layout()->sizeHint().width() <= width();
    if (fits == m_row->isVisibleTo(this) && fits != m_picker->isVisibleTo(this)) return;
    m_row->setVisible(fits);
    m_picker->setVisible(!fits);
}

DiskHeading::DiskHeading(const QString& title, QWidget* trailing, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new TextLabel(title, TextStyle::headline);
    label->setAccessibleName(title);
    row->addWidget(label, 0, Qt::AlignBottom);
    row->addSpacing(8);
    row->addStretch(1);
    if (trailing) row->addWidget(trailing, 0, Qt::AlignBottom);
}

DiskPanel::DiskPanel(double padding, QWidget* content, QWidget* parent) : RoundedSurface(look::cardRadius, parent), m_content(content) {
    setFillColor([](ColorScheme s) { return controlBackgroundColor(s); });
    setBorder([](ColorScheme s) { return separatorColor(s); }, 1);
    auto* layout = new QVBoxLayout(this);
    const int p = int(padding);
    layout->setContentsMargins(p, p, p, p);
    layout->addWidget(content);
}

DiskFigure::DiskFigure(const QString& value, const QString& caption, double size, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* number = new TextLabel(value);
    QFont font = systemFont(size, QFont::DemiBold);
    font.setStyleHint(QFont::SansSerif);
    number->setFontExplicit(font);
    auto* words = new TextLabel(caption, TextStyle::body, Tone::secondary);
    row->addWidget(number, 0, Qt::AlignBaseline);
    row->addWidget(words, 0, Qt::AlignBaseline);
    row->addStretch(1);
    setAccessibleName(value + QLatin1Char(' ') + caption);
}

QString displayName(StorageKind kind) {
    switch (kind) {
    case StorageKind::apps: return QStringLiteral("Apps");
    case StorageKind::media: return QStringLiteral("Media");
    case StorageKind::developer: return QStringLiteral("Developer");
    case StorageKind::aiModels: return QStringLiteral("AI models");
    case StorageKind::junk: return QStringLiteral("Junk");
    case StorageKind::trash: return QStringLiteral("Trash");
    case StorageKind::other: return QStringLiteral("Other");
    case StorageKind::used: return QStringLiteral("Used");
    case StorageKind::free: return QStringLiteral("Free");
    }
    return {};
}

std::optional<StorageKind> storageKindFromDisplayName(const QString& name) {
    for (int k = 0; k <= int(StorageKind::free); ++k)
        if (displayName(StorageKind(k)) == name) return StorageKind(k);
    return std::nullopt;
}

QColor storageKindColor(StorageKind kind, ColorScheme scheme) {
    switch (kind) {
    case StorageKind::apps: return brand::blue().resolve(scheme);
    case StorageKind::media: return brand::warning().resolve(scheme);
    case StorageKind::developer: return QColor(125, 76, 219);
    case StorageKind::aiModels: return QColor(224, 69, 123);
    case StorageKind::junk: return brand::systemYellow().resolve(scheme);
    case StorageKind::trash: return QColor(195, 201, 210);
    case StorageKind::other:
    case StorageKind::used: return scheme == ColorScheme::dark ? QColor(152, 152, 157) : QColor(142, 142, 147);
    case StorageKind::free: {
        QColor c = toneColor(Tone::primary, scheme);
        c.setAlphaF(0.08f);
        return c;
    }
    }
    return {};
}

std::vector<BarSegment> storageSegments(std::int64_t total, std::int64_t free, const ScanResult* result, std::int64_t trash,
                                        ColorScheme scheme) {
    auto segment = [scheme](const char* id, StorageKind kind, std::int64_t bytes) {
        return BarSegment{QString::fromLatin1(id), displayName(kind), bytes, storageKindColor(kind, scheme)};
    };
    const std::int64_t used = std::max<std::int64_t>(0, total - free);
    if (!result) return {segment("used", StorageKind::used, used), segment("free", StorageKind::free, free)};
    const StorageBreakdown& s = result->storage;
    const std::int64_t junk = result->junkBytes();
    const std::int64_t other = std::max<std::int64_t>(0, used - (s.apps + s.media + s.developer + s.aiModels + junk + trash));
    return {segment("apps", StorageKind::apps, s.apps),
            segment("media", StorageKind::media, s.media),
            segment("developer", StorageKind::developer, s.developer),
            segment("aiModels", StorageKind::aiModels, s.aiModels),
            segment("junk", StorageKind::junk, junk),
            segment("trash", StorageKind::trash, trash),
            segment("other", StorageKind::other, other),
            segment("free", StorageKind::free, free)};
}

void SegmentHover::enter(const QString& id) {
    if (m_hovered == id) return;
    m_hovered = id;
    Q_EMIT changed();
}

void SegmentHover::leave(const QString& id) {
    if (m_hovered != id) return;
    m_hovered.reset();
    Q_EMIT changed();
}

SegmentBar::SegmentBar(std::vector<BarSegment> segments, double height, SegmentHover* hover,
                       std::function<void(const BarSegment&)> onSelect, const QString& label, QWidget* parent)
    : QWidget(parent), m_segments(std::move(segments)), m_height(height), m_hover(hover), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("segmentBar"));
    setMouseTracking(true);
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    setAccessibleDescription(accessibilityValue());
    if (m_hover) connect(m_hover, &SegmentHover::changed, this, qOverload<>(&QWidget::update));
}

void SegmentBar::setSegments(std::vector<BarSegment> segments) {
    m_segments = std::move(segments);
    setAccessibleDescription(accessibilityValue());
    update();
}

std::vector<std::pair<BarSegment, QRectF>> SegmentBar::layoutFor(double width) const {
    std::vector<BarSegment> visible;
    std::int64_t total = 0;
    for (const BarSegment& s : m_segments)
        if (s.bytes > 0) {
            visible.push_back(s);
            total += s.bytes;
        }
    total = std::max<std::int64_t>(total, 1);
    const double usable = width - 1.5 * double(std::max<std::size_t>(visible.size(), 1) - 1);
    std::vector<std::pair<BarSegment, QRectF>> out;
    double x = 0;
    for (const BarSegment& s : visible) {
        const double w = std::max(2.0, double(s.bytes) * usable / double(total));
        out.emplace_back(s, QRectF(x, 0, w, m_height));
        x += w + 1.5;
    }
    return out;
}

QString SegmentBar::accessibilityValue() const {
    QStringList parts;
    for (const BarSegment& s : m_segments)
        if (s.bytes > 0) parts << s.name + QLatin1Char(' ') + byteText(s.bytes);
    return parts.join(QStringLiteral(", "));
}

void SegmentBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(roundedRectPath(QRectF(rect()), std::min(m_height / 2, 5.0)));
    const std::optional<QString> hovered = m_hover ? m_hover->hovered() : std::nullopt;
    for (const auto& [segment, r] : layoutFor(width())) {
        QColor c = segment.color;
        if (hovered && *hovered != segment.id) c.setAlphaF(c.alphaF() * 0.45f);
        p.fillRect(r, c);
    }
}

std::optional<BarSegment> SegmentBar::segmentAt(QPointF point) const {
    for (const auto& [segment, r] : layoutFor(width()))
        if (r.contains(point)) return segment;
    return std::nullopt;
}

void SegmentBar::mouseMoveEvent(QMouseEvent* event) {
    const auto segment = segmentAt(event->position());
    const std::optional<QString> id = segment ? std::optional(segment->id) : std::nullopt;
    if (id == m_inside) return;
    if (m_inside && m_hover) m_hover->leave(*m_inside);
    m_inside = id;
    if (segment) {
        if (m_hover) m_hover->enter(segment->id);
        setToolTip(segment->name + QStringLiteral(": ") + byteText(segment->bytes));
    }
}

void SegmentBar::leaveEvent(QEvent*) {
    if (m_inside && m_hover) m_hover->leave(*m_inside);
    m_inside.reset();
}

void SegmentBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_onSelect) return;
    if (const auto segment = segmentAt(event->position())) m_onSelect(*segment);
}

namespace {

class LegendEntry final : public QAbstractButton {
public:
    LegendEntry(const BarSegment& segment, bool showsSizes, bool selectable, SegmentHover* hover, QWidget* parent)
        : QAbstractButton(parent), m_segment(segment), m_showsSizes(showsSizes), m_selectable(selectable), m_hover(hover) {
        setAttribute(Qt::WA_Hover);
        setFont(textFont(TextStyle::caption));
        setAccessibleName(segment.name);
        setAccessibleDescription(byteText(segment.bytes));
        setToolTip(segment.name + QStringLiteral(": ") + byteText(segment.bytes) +
                   (selectable ? QStringLiteral(". Click to open.") : QString()));
        setEnabled(true);
        if (selectable) setCursor(Qt::PointingHandCursor);
        if (hover) connect(hover, &SegmentHover::changed, this, qOverload<>(&QWidget::update));
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        int w = 8 + 5 + fm.horizontalAdvance(m_segment.name);
        if (m_showsSizes) w += 5 + fm.horizontalAdvance(formatBytes(double(m_segment.bytes), 1000));
        if (m_selectable) w += 5 + 8;
        return {w, fm.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ColorScheme scheme = colorScheme(this);
        const QFontMetrics fm(font());
        const double mid = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(m_segment.color);
        p.drawEllipse(QRectF(0, mid - 4, 8, 8));
        int x = 13;
        const bool hovered = m_hover && m_hover->hovered() == m_segment.id;
        p.setPen(toneColor(hovered ? Tone::primary : Tone::secondary, scheme));
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_segment.name);
        x += fm.horizontalAdvance(m_segment.name) + 5;
        if (m_showsSizes) {
            const QString size = formatBytes(double(m_segment.bytes), 1000);
            p.setPen(toneColor(Tone::tertiary, scheme));
            p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, size);
            x += fm.horizontalAdvance(size) + 5;
        }
        if (m_selectable) paintSymbol(p, QRectF(x, mid - 4, 8, 8), QStringLiteral("chevron.right"), toneColor(Tone::tertiary, scheme));
    }
    void enterEvent(QEnterEvent* event) override {
        QAbstractButton::enterEvent(event);
        if (m_hover) m_hover->enter(m_segment.id);
    }
    void leaveEvent(QEvent* event) override {
        QAbstractButton::leaveEvent(event);
        if (m_hover) m_hover->leave(m_segment.id);
    }

private:
    BarSegment m_segment;
    bool m_showsSizes;
    bool m_selectable;
    SegmentHover* m_hover;
};

} // namespace

SegmentLegend::SegmentLegend(std::vector<BarSegment> segments, bool showsSizes, SegmentHover* hover,
                             std::function<void(const BarSegment&)> onSelect, std::set<QString> selectable, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("segmentLegend"));
    auto* flow = new FlowLayout(14, false, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const BarSegment& s : segments) {
        const bool clickable = onSelect && selectable.count(s.id);
        auto* entry = new LegendEntry(s, showsSizes, clickable, hover, this);
        if (clickable) connect(entry, &QAbstractButton::clicked, this, [onSelect, s] { onSelect(s); });
        flow->addWidget(entry);
    }
}

} // namespace vantrel
