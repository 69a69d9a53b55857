#include "tools/color_picker/views/history_tile.h"

#include "kit/base/relative_date.h"
#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/color_picker_menu_items.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

bool isTileSelected(const ColorValue& editor, const ColorValue& entry) { return editor == entry; }

std::vector<MenuEntry> historyTileMenu(ColorPickerStore& store, const ColorHistoryEntry& entry, UndoManager* undo) {
    ColorPickerStore* s = &store;
    const QString text = store.settings().render(entry.color, store.settings().format);
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::button(QStringLiteral("Copy ") + text, [s, c = entry.color] {
        s->copyColor(c, std::nullopt, std::nullopt, ColorPickerStore::typedOrigin());
    }));
    items.push_back(copyAsMenu(store, entry.color, QString()));
    items.push_back(MenuEntry::button(QStringLiteral("Edit"), [s, c = entry.color, o = entry.origin] { s->setEditor(c, o); }));
    std::vector<MenuEntry> toPalette;
    for (const Palette& p : store.library().palettes())
        toPalette.push_back(MenuEntry::button(p.name, [s, c = entry.color, id = p.id, undo] { addToPalette(*s, c, id, undo); }));
    if (!toPalette.empty())
        toPalette.push_back(MenuEntry::divider());
    toPalette.push_back(MenuEntry::button(QStringLiteral("New Palette"), [s, c = entry.color, undo] { addToNewPalette(*s, c, undo); }));
    items.push_back(MenuEntry::submenu(QStringLiteral("Add to Palette"), std::move(toPalette)));
    items.push_back(MenuEntry::divider());
    items.push_back(MenuEntry::button(QStringLiteral("Remove from History"), [s, id = entry.id] { s->history().remove(id); }));
    return items;
}

void fillColourMenu(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::divider: menu->addSeparator(); break;
        case MenuEntry::Kind::submenu:
        case MenuEntry::Kind::section: {
            QMenu* sub = menu->addMenu(e.title);
            if (e.icon)
                sub->setIcon(e.icon());
            fillColourMenu(sub, e.children);
            break;
        }
        case MenuEntry::Kind::text: menu->addAction(e.title)->setEnabled(false); break;
        case MenuEntry::Kind::toggle: {
            QAction* a = menu->addAction(e.title);
            a->setCheckable(true);
            a->setChecked(e.checked);
            QObject::connect(a, &QAction::toggled, menu, [run = e.toggle](bool on) { if (run) run(on); });
            break;
        }
        case MenuEntry::Kind::button: {
            QAction* a = menu->addAction(e.title);
            a->setEnabled(e.enabled);
            if (e.icon)
                a->setIcon(e.icon());
            QObject::connect(a, &QAction::triggered, menu, [run = e.run] { if (run) run(); });
            break;
        }
        }
    }
}

HistoryTile::HistoryTile(ColorPickerStore& store, UndoManager* undo, const ColorHistoryEntry& entry, const QDateTime& now,
                         QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo), m_entry(entry) {
    setObjectName(QStringLiteral("historyTile"));
    const QString text = store.settings().render(entry.color, store.settings().format);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    const bool selected = isTileSelected(store.editorColor(), entry.color);
    auto* swatchButton = new QPushButton;
    swatchButton->setObjectName(QStringLiteral("tileSwatch"));
    swatchButton->setFlat(true);
    swatchButton->setFixedSize(40, 40);
    swatchButton->setStyleSheet(QStringLiteral("border: none; padding: 0;"));
    auto* swatch = new SwatchView(entry.color, 7, swatchButton);
    swatch->setFixedSize(40, 40);
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (selected) {
        swatchButton->setCheckable(true);
        swatchButton->setChecked(true);
    }
    swatchButton->setAccessibleName(descriptiveName(entry.color) + QStringLiteral(", ") + text);
    swatchButton->setAccessibleDescription(QStringLiteral("Shows it in the editor"));
    ColorPickerStore* s = &store;
    connect(swatchButton, &QPushButton::clicked, this, [s, c = entry.color, o = entry.origin] { s->setEditor(c, o); });
    row->addWidget(swatchButton);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* value = new TextLabel(text);
    QFont mono = textFont(TextStyle::callout);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    value->setFontExplicit(mono);
    value->setOneLine(Qt::ElideMiddle);
    column->addWidget(value);
    auto* age = new TextLabel(relativeDateText(entry.date, now), TextStyle::caption, Tone::secondary);
    age->setOneLine(Qt::ElideRight);
    column->addWidget(age);
    row->addLayout(column, 1);
    auto* copy = new KitButton(QStringLiteral("Copy"), ButtonStyle::standard);
    copy->setSmall(true);
    copy->setAccessibleName(QStringLiteral("Copy ") + text);
    connect(copy, &QPushButton::clicked, this,
            [s, c = entry.color] { s->copyColor(c, std::nullopt, std::nullopt, ColorPickerStore::typedOrigin()); });
    row->addWidget(copy);
}

void HistoryTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(QRectF(rect()), 10), fillColor(FillLevel::quinary, colorScheme(this)));
    if (isTileSelected(m_store.editorColor(), m_entry.color)) {
        p.setPen(QPen(palette().highlight().color(), 2));
        if (auto* swatch = findChild<QWidget*>(QStringLiteral("tileSwatch")))
            p.drawPath(roundedRectPath(QRectF(swatch->geometry()).adjusted(-2, -2, 2, 2), 9));
    }
}

void HistoryTile::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    fillColourMenu(&menu, historyTileMenu(m_store, m_entry, m_undo));
    menu.exec(event->globalPos());
}

void HistoryTile::mousePressEvent(QMouseEvent* event) {
    m_pressAt = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void HistoryTile::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(cssColorText(m_entry.color));
    drag->setMimeData(mime);
    SwatchView preview(m_entry.color, 6);
    preview.resize(32, 32);
    drag->setPixmap(preview.grab());
    drag->exec(Qt::CopyAction);
}

} // namespace vantrel
