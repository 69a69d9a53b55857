#include "tools/color_picker/panels/floating_palette.h"

#include "platform/core/user_defaults.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

QColor onScreen(const ColorValue& c) {
    const ColorValue s = c.rgb(RGBSpace::sRGB).color;
    return QColor::fromRgbF(float(s.red), float(s.green), float(s.blue), float(clamp01(s.alpha)));
}

class Tile final : public QPushButton {
public:
    Tile(const QColor& colour, QWidget* parent) : QPushButton(parent), m_colour(colour) {
        setFixedSize(38, 34);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 0, 0, 40), 1));
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    }

private:
    QColor m_colour;
};

} // namespace

std::vector<FloatingPaletteItem> floatingPaletteItems(ColorPickerStore& store) {
    std::vector<FloatingPaletteItem> items;
    if (auto active = store.library().activePalette(); active && !active->swatches.empty()) {
        for (const Swatch& s : active->swatches)
            items.push_back({s.id, s.name, s.color, false});
        return items;
    }
    for (const auto& entry : store.history().entries()) {
        if (items.size() == 24)
            break;
        items.push_back({entry.id, QString(), entry.color, true});
    }
    return items;
}

FloatingPaletteView::FloatingPaletteView(ColorPickerStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    setMinimumSize(200, 150);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    column->setContentsMargins(10, 8, 10, 8);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_menu = new QToolButton(this);
    m_menu->setPopupMode(QToolButton::InstantPopup);
    m_menu->setAutoRaise(true);
    m_menu->setToolTip(QStringLiteral("Choose the palette shown here"));
    m_menu->setMenu(new QMenu(m_menu));
    m_menu->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    auto* pick = new QToolButton(this);
    // Short visible texts; the spoken labels are the buttons' names.
    pick->setText(QStringLiteral("Pick"));
    pick->setAccessibleName(QStringLiteral("Pick Colour"));
    pick->setAutoRaise(true);
    pick->setToolTip(QStringLiteral("Pick a colour from the screen and add it here"));
    connect(pick, &QToolButton::clicked, this, [this] { m_store.startPick(PickMode::toPalette, true); });
    m_pin = new QToolButton(this);
    m_pin->setText(QStringLiteral("Pin"));
    m_pin->setAccessibleName(QStringLiteral("Keep on Top"));
    m_pin->setCheckable(true);
    m_pin->setAutoRaise(true);
    connect(m_pin, &QToolButton::toggled, this, [this](bool on) {
        if (m_store.settings().floatingPinned == on)
            return;
        ColorPickerSettings s = m_store.settings();
        s.floatingPinned = on;
        m_store.setSettings(s);
    });
    header->addWidget(m_menu);
    header->addStretch(1);
    header->addWidget(pick);
    header->addWidget(m_pin);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setFrameShape(QFrame::NoFrame);
    m_tiles = new QWidget(scroll);
    m_grid = new QGridLayout(m_tiles);
    m_grid->setSpacing(8);
    m_grid->setContentsMargins(4, 4, 4, 4);
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_grid->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(m_tiles);
    column->addWidget(scroll, 1);
    m_empty = new QLabel(QStringLiteral("Pick colours or add them on the Color Picker page, and they appear here."), this);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: palette(mid);"));
    column->addWidget(m_empty, 1);
    m_footer = new QLabel(this);
    m_footer->setStyleSheet(QStringLiteral("color: palette(mid); font-size: 10px;"));
    column->addWidget(m_footer);
    connect(&m_store, &ColorPickerStore::changed, this, &FloatingPaletteView::reload);
    reload();
}

void FloatingPaletteView::reload() {
    const auto& library = m_store.library();
    const auto active = library.activePalette();
    m_menu->setText(active ? active->name : QStringLiteral("Recent Colours"));
    QMenu* menu = m_menu->menu();
    menu->clear();
    for (std::size_t i = 0; i < library.palettes().size(); ++i) {
        const Palette& p = library.palettes()[i];
        QAction* a = menu->addAction(p.name);
        a->setCheckable(true);
        a->setChecked(library.activeID() ? *library.activeID() == p.id : i == 0);
        const QUuid id = p.id;
        connect(a, &QAction::triggered, this, [this, id] {
            if (m_store.library().activeID() != id)
                m_store.library().setActiveID(id);
        });
    }
    if (library.palettes().empty())
        menu->addAction(QStringLiteral("No palettes yet"))->setEnabled(false);
    const bool pinned = m_store.settings().floatingPinned;
    m_pin->setChecked(pinned);
    m_pin->setToolTip(pinned ? QStringLiteral("Pinned: stays above other windows on every Space")
                             : QStringLiteral("Not pinned: closes after you copy a colour"));

    while (auto* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_items = floatingPaletteItems(m_store);
    const ColorPickerSettings& s = m_store.settings();
    const int columns = std::max(1, (width() - 28) / 46);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const FloatingPaletteItem item = m_items[i];
        auto* tile = new Tile(onScreen(item.color), m_tiles);
        const QString text = s.render(item.color, s.format, item.name);
        tile->setToolTip(item.name.isEmpty() ? text : item.name + QStringLiteral(": ") + text);
        tile->setAccessibleName(item.name.isEmpty() ? descriptiveName(item.color) : item.name);
        tile->setAccessibleDescription(QStringLiteral("Copies the colour"));
        connect(tile, &QPushButton::clicked, this, [this, item] { copy(item); });
        m_grid->addWidget(tile, int(i) / columns, int(i) % columns);
        tile->show();
    }
    m_grid->activate();
    m_tiles->adjustSize();
    m_tiles->parentWidget()->parentWidget()->setVisible(!m_items.empty());
    m_empty->setVisible(m_items.empty());
    m_footer->setText(QStringLiteral("Click to copy as ") + s.displayName(s.format));
}

void FloatingPaletteView::copy(const FloatingPaletteItem& item) {
    const ColorPickerSettings s = m_store.settings();
    const QString text = s.render(item.color, s.format, item.name);
    if (!m_store.copySilently(text)) {
        m_store.reportClipboardFailure();
        return;
    }
    if (s.keepsHistory)
        m_store.history().add(item.color, ColorPickerStore::typedOrigin(), s.historyLimit);
    if (s.showsConfirmation && m_store.toast())
        m_store.toast()->show(text, item.color, QStringLiteral("Copied"), false, m_store.pointerLocation());
    if (!s.floatingPinned)
        Q_EMIT closeRequested();
}

QString FloatingPaletteView::paletteMenuTitle() const { return m_menu->text(); }
int FloatingPaletteView::tileCount() const { return int(m_items.size()); }
QString FloatingPaletteView::footerText() const { return m_footer->text(); }
bool FloatingPaletteView::showsEmptyState() const { return !m_empty->isHidden(); }

FloatingPaletteController::FloatingPaletteController(ColorPickerStore& store, UserDefaults* defaults)
    : m_store(store), m_defaults(defaults) {}

FloatingPaletteController::~FloatingPaletteController() {
    if (m_panel && m_defaults) {
        const QRect g = m_panel->geometry();
        m_defaults->setValue(QString::fromLatin1(kFrameKey), QVariantList{g.x(), g.y(), g.width(), g.height()});
    }
}

void FloatingPaletteController::show() {
    if (!m_panel) {
        m_panel = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        m_panel->setWindowTitle(QStringLiteral("Colour Palette"));
        m_panel->setAttribute(Qt::WA_ShowWithoutActivating);
        m_panel->setMinimumSize(200, 150);
        auto* layout = new QVBoxLayout(m_panel.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new FloatingPaletteView(m_store, m_panel.get());
        layout->addWidget(m_view);
        QObject::connect(m_view, &FloatingPaletteView::closeRequested, m_view, [this] { hide(); });
        const QVariantList saved = m_defaults ? m_defaults->value(QString::fromLatin1(kFrameKey)).toList() : QVariantList();
        if (saved.size() == 4)
            m_panel->setGeometry(saved[0].toInt(), saved[1].toInt(), saved[2].toInt(), saved[3].toInt());
        else
            m_panel->resize(272, 236);
    }
    applyPinned(m_store.settings().floatingPinned);
    m_panel->show();
    m_view->reload();
    m_store.setFloatingPaletteVisible(true);
}

void FloatingPaletteController::hide() {
    if (m_panel)
        m_panel->hide();
    m_store.setFloatingPaletteVisible(false);
}

void FloatingPaletteController::toggle() {
    if (m_panel && m_panel->isVisible())
        hide();
    else
        show();
}

void FloatingPaletteController::applyPinned(bool pinned) {
    if (!m_panel)
        return;
    const bool visible = m_panel->isVisible();
    m_panel->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    if (visible)
        m_panel->show(); // changing a window flag hides the window
}

} // namespace vantrel
