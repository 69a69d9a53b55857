#include "tools/cursor_spotlight/cursor_section.h"

#include "kit/catalog/tool_id.h"
#include "kit/ui/brand_colors.h"
#include "kit/ui/look.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/widgets.h"
#include "tools/cursor_spotlight/cursor_spotlight_store.h"
#include "tools/cursor_spotlight/spotlight_blocks.h"
#include "tools/cursor_spotlight/spotlight_preview.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

QColor sRGB(const RGBA& c, double opacity = 1) {
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a * opacity));
}

QString describe(SpotlightMode mode) {
    switch (mode) {
    case SpotlightMode::halo: return QStringLiteral("A ring around the pointer, so people can follow it.");
    case SpotlightMode::spotlight: return QStringLiteral("Everything dims except a clear circle around the pointer.");
    case SpotlightMode::clicksOnly: return QStringLiteral("Nothing changes until you click. Each click shows a short pulse.");
    }
    return {};
}

} // namespace

SpotlightModeGlyph::SpotlightModeGlyph(SpotlightMode mode, const SpotlightStyle& style, QWidget* parent)
    : QWidget(parent), m_mode(mode), m_style(style) {}

void SpotlightModeGlyph::setStyle(const SpotlightStyle& style) {
    m_style = style;
    update();
}

void SpotlightModeGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width(), h = height(), m = std::min(w, h);
    const QPointF P(0.5 * w, 0.52 * h);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 7, 7);
    p.setClipPath(clip);
    QLinearGradient backdrop(0, 0, w, h);
    backdrop.setColorAt(0, QColor::fromRgbF(0.2f, 0.35f, 0.65f));
    backdrop.setColorAt(1, QColor::fromRgbF(0.55f, 0.3f, 0.55f));
    p.fillRect(rect(), backdrop);
    const QRectF window(0.12 * w, 0.16 * h, 0.62 * w, 0.68 * h);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(window, 5, 5);
    const double factors[] = {0.5, 0.78, 0.62, 0.7};
    const double lineHeight = std::max(0.045 * h, 3.0);
    double y = window.y() + 0.1 * h;
    p.setBrush(QColor::fromRgbF(0.72f, 0.72f, 0.72f));
    for (double f : factors) {
        p.drawRoundedRect(QRectF(window.x() + 0.1 * h, y, 0.5 * w * f, lineHeight), lineHeight / 2, lineHeight / 2);
        y += lineHeight + 0.07 * h;
    }
    switch (m_mode) {
    case SpotlightMode::halo: {
        const double r = 0.3 * m;
        const QColor c = sRGB(m_style.haloColor, m_style.haloOpacity);
        if (m_style.haloStyle == HaloStyle::ring) {
            p.setPen(QPen(c, 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(P, r - 1.5, r - 1.5);
        } else {
            QColor soft = c;
            soft.setAlphaF(c.alphaF() * 0.45f);
            p.setBrush(soft);
            p.drawEllipse(P, r, r);
        }
        break;
    }
    case SpotlightMode::spotlight: {
        QPainterPath cover;
        cover.addRect(QRectF(rect()));
        QPainterPath hole;
        hole.addEllipse(P, 0.37 * m, 0.37 * m);
        p.setBrush(QColor::fromRgbF(0, 0, 0, float(m_style.dimOpacity)));
        p.drawPath(cover.subtracted(hole));
        break;
    }
    case SpotlightMode::clicksOnly: {
        const QColor c = sRGB(m_style.primary.color);
        QColor fill = c;
        fill.setAlphaF(0.2f);
        p.setBrush(fill);
        p.setPen(QPen(c, 2.5));
        p.drawEllipse(P, 0.28 * m - 1.25, 0.28 * m - 1.25);
        QColor outer = c;
        outer.setAlphaF(0.45f);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(outer, 1.5));
        p.drawEllipse(P, 0.42 * m - 0.75, 0.42 * m - 0.75);
        break;
    }
    }
    // The pointer arrow, tip at P − (2, 1) + a small offset into its frame.
    const QPointF tip = P - QPointF(2, 1) + QPointF(3, 1);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 15));
    arrow.lineTo(tip + QPointF(3.8, 11.5));
    arrow.lineTo(tip + QPointF(6.5, 17));
    arrow.lineTo(tip + QPointF(8.5, 16));
    arrow.lineTo(tip + QPointF(6, 10.5));
    arrow.lineTo(tip + QPointF(11, 10.5));
    arrow.closeSubpath();
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.7f), 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
}

// One clickable mode card: the glyph, the name with its check, the description.
class ModeCard final : public QWidget {
public:
    ModeCard(SpotlightMode mode, std::function<void()> choose) : m_mode(mode), m_choose(std::move(choose)) {
        setObjectName(QStringLiteral("modeCard_") + rawValue(mode));
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 10, 10, 10);
        column->setSpacing(8);
        m_glyph = new SpotlightModeGlyph(mode, SpotlightStyle());
        m_glyph->setFixedHeight(84);
        column->addWidget(m_glyph);
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(new TextLabel(title(mode), TextStyle::body, Tone::primary));
        static_cast<TextLabel*>(line->itemAt(0)->widget())->setTextStyle(TextStyle::body, QFont::DemiBold);
        line->addStretch(1);
        m_check = new SymbolView(QStringLiteral("circle"), 14);
        line->addWidget(m_check);
        column->addLayout(line);
        auto* description = new TextLabel(describe(mode), TextStyle::subheadline, Tone::secondary);
        description->setWraps(true);
        column->addWidget(description);
        column->addStretch(1);
        setAccessibleName(title(mode) + QStringLiteral(". ") + describe(mode));
    }

    void set(const SpotlightStyle& style, bool selected) {
        m_glyph->setStyle(style);
        m_surface.isHighlighted = selected;
        m_check->setSymbol(selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        if (selected) m_check->setColor(brand::accentText());
        else m_check->setTone(Tone::tertiary);
        update();
    }
    bool isSelected() const { return m_surface.isHighlighted; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_surface.paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), colorScheme(this));
    }
    void enterEvent(QEnterEvent*) override {
        m_surface.isHovered = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        m_surface.isHovered = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (rect().contains(event->position().toPoint()) && m_choose) m_choose();
    }

private:
    SpotlightMode m_mode;
    std::function<void()> m_choose;
    SpotlightModeGlyph* m_glyph;
    SymbolView* m_check;
    CardSurface m_surface;
};

CursorSection::CursorSection(CursorSpotlightStore& store, const KeyboardLayouts* layouts, ShortcutRegistry* owners,
                             QWidget* parent)
    : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("cursorSection"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(24, 20, 24, 24);
    page->setSpacing(28);

    // The engine bar.
    auto* bar = new RoundedSurface(10);
    bar->setObjectName(QStringLiteral("engineBar"));
    bar->setFillColor([](ColorScheme scheme) { return controlBackgroundColor(scheme); });
    bar->setBorder([](ColorScheme scheme) { return separatorColor(scheme); }, 1);
    auto* barLine = new QHBoxLayout(bar);
    barLine->setContentsMargins(14, 10, 14, 10);
    barLine->setSpacing(12);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new TextLabel(info(ToolID::cursorSpotlight).name, TextStyle::body, Tone::primary);
    name->setTextStyle(TextStyle::body, QFont::DemiBold);
    names->addWidget(name);
    m_status = new TextLabel(QString(), TextStyle::subheadline, Tone::secondary);
    m_status->setObjectName(QStringLiteral("engineStatus"));
    m_status->setWraps(true);
    names->addWidget(m_status);
    barLine->addLayout(names, 1);
    barLine->addSpacing(8);
    m_shortcutText = new TextLabel(QString(), TextStyle::callout, Tone::secondary);
    m_shortcutText->setObjectName(QStringLiteral("engineShortcut"));
    m_shortcutText->setToolTip(QStringLiteral("Turns Cursor Spotlight on or off from any app"));
    barLine->addWidget(m_shortcutText);
    m_switch = new ToggleSwitch;
    m_switch->setAccessibleName(info(ToolID::cursorSpotlight).name);
    m_switch->setToolTip(
        QStringLiteral("Shows the effect around the real pointer, on every display. It always starts off when Vantrel opens."));
    m_switch->bind(Binding<bool>{[this] { return m_store.isOn(); }, [this](bool on) { m_store.setOn(on); }});
    barLine->addWidget(m_switch);
    page->addWidget(bar);

    // The mode cards.
    auto* cards = new QWidget;
    cards->setAccessibleName(QStringLiteral("Cursor Spotlight mode"));
    auto* cardLine = new QHBoxLayout(cards);
    cardLine->setContentsMargins(0, 0, 0, 0);
    cardLine->setSpacing(10);
    for (SpotlightMode mode : kSpotlightModes) {
        auto* card = new ModeCard(mode, [this, mode] { m_store.setMode(mode); });
        m_cards.push_back(card);
        cardLine->addWidget(card, 1);
    }
    page->addWidget(new ShellSection(QStringLiteral("Mode"), cards));

    // The mode area: the mode's block and the preview.
    m_modeArea = new QWidget;
    m_modeLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_modeArea);
    m_modeLayout->setContentsMargins(0, 0, 0, 0);
    m_modeBlockHolder = new QWidget;
    auto* holderLayout = new QVBoxLayout(m_modeBlockHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* previewColumn = new QWidget;
    auto* previewLayout = new QVBoxLayout(previewColumn);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(8);
    m_preview = new SpotlightPreview(store.loop());
    m_preview->setFixedHeight(300);
    previewLayout->addWidget(m_preview);
    m_previewNote = new TextLabel(QString(), TextStyle::caption, Tone::secondary);
    m_previewNote->setObjectName(QStringLiteral("previewNote"));
    m_previewNote->setWraps(true);
    previewLayout->addWidget(m_previewNote);
    m_previewSection = new ShellSection(QStringLiteral("Preview"), previewColumn);
    arrangeModeArea(0);
    page->addWidget(m_modeArea);

    auto* clicks = new ClicksBlock(store);
    clicks->refresh();
    m_trailingClicks = clicks;
    page->addWidget(clicks);
    auto* behaviour = new CursorBehaviourBlock(store);
    behaviour->refresh();
    page->addWidget(behaviour);
    auto* shortcuts = new SpotlightShortcutsBlock(store, layouts, owners);
    shortcuts->refresh();
    page->addWidget(shortcuts);
    // The recordings group shows only while the capture tool is offered.
    page->addStretch(1);

    connect(&store, &CursorSpotlightStore::changed, this, &CursorSection::refresh);
    refresh();
}

void CursorSection::arrangeModeArea(int width) {
    const bool sideBySide = width >= kSideBySideWidth;
    if (m_modeLayout->count() > 0 && sideBySide == m_sideBySide) return;
    m_sideBySide = sideBySide;
    while (m_modeLayout->count() > 0) delete m_modeLayout->takeAt(0);
    if (sideBySide) {
        m_modeLayout->setDirection(QBoxLayout::LeftToRight);
        m_modeLayout->setSpacing(12);
        m_modeBlockHolder->setFixedWidth(440);
        m_modeLayout->addWidget(m_modeBlockHolder, 0, Qt::AlignTop);
        m_modeLayout->addWidget(m_previewSection, 1, Qt::AlignTop);
    } else {
        m_modeLayout->setDirection(QBoxLayout::TopToBottom);
        m_modeLayout->setSpacing(28);
        m_modeBlockHolder->setMinimumWidth(0);
        m_modeBlockHolder->setMaximumWidth(QWIDGETSIZE_MAX);
        m_modeLayout->addWidget(m_previewSection);
        m_modeLayout->addWidget(m_modeBlockHolder);
    }
}

void CursorSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrangeModeArea(m_modeArea->width() > 0 ? m_modeArea->width() : width() - 48);
}

void CursorSection::refresh() {
    const CursorSpotlightSettings& settings = m_store.settings();
    const SpotlightMode mode = settings.style.mode;
    m_status->setText(m_store.statusLine());
    m_switch->refresh();
    const bool showsShortcut = settings.shortcut && !m_store.shortcutProblem();
    m_shortcutText->setVisible(showsShortcut);
    if (showsShortcut) {
        m_shortcutText->setText(settings.shortcut->displayString());
        m_shortcutText->setAccessibleName(QStringLiteral("Shortcut: ") + settings.shortcut->displayString());
    }
    for (std::size_t i = 0; i < m_cards.size(); ++i) m_cards[i]->set(settings.style, kSpotlightModes[i] == mode);
    if (m_shownMode != mode) {
        m_shownMode = mode;
        auto* holder = m_modeBlockHolder->layout();
        while (QLayoutItem* item = holder->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        SpotlightBlock* block = nullptr;
        switch (mode) {
        case SpotlightMode::halo: block = new HaloBlock(m_store); break;
        case SpotlightMode::spotlight: block = new SpotlightDimBlock(m_store); break;
        case SpotlightMode::clicksOnly: block = new ClicksBlock(m_store); break;
        }
        block->refresh();
        holder->addWidget(block);
        m_trailingClicks->setVisible(mode != SpotlightMode::clicksOnly);
    }
    m_preview->update(settings.style, m_store.reduceMotion(), m_store.isOn());
    m_previewNote->setText(m_store.isOn()
                               ? QStringLiteral("Cursor Spotlight is on, so what you see here is the real effect.")
                               : QStringLiteral("Move the pointer over the preview and click with any button to try it. "
                                                "Nothing is turned on."));
}

} // namespace vantrel
