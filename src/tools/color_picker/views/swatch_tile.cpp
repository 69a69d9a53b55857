#include "tools/color_picker/views/swatch_tile.h"

#include "kit/ui/look.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/picking/color_picker_store.h"
#include "tools/color_picker/views/color_picker_menu_items.h"
#include "tools/color_picker/views/history_tile.h"
#include "tools/color_picker/views/palette_drops.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {
namespace {

bool isSpaceOrTab(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

void changeSwatch(ColorPickerStore& store, const QString& action, UndoManager* undo, const QUuid& palette,
                  const std::function<void(Palette&)>& edit) {
    store.library().update(action, undo, [&](std::vector<Palette>& palettes) { modifyPalette(palettes, palette, edit); });
}

QFont monospaced(TextStyle style) {
    QFont mono = textFont(style);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    return mono;
}

} // namespace

QString trimSwatchName(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text[from]))
        ++from;
    while (to > from && isSpaceOrTab(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

void replaceSwatchColor(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, UndoManager* undo) {
    const ColorValue color = store.editorColor();
    changeSwatch(store, QStringLiteral("Replace Colour"), undo, palette,
                 [&](Palette& p) { p.modifySwatch(swatch, [&](Swatch& s) { s.color = color; }); });
}

void moveSwatchBy(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, int offset, UndoManager* undo) {
    changeSwatch(store, QStringLiteral("Move Colour"), undo, palette, [&](Palette& p) { p.shiftSwatch(swatch, offset); });
}

void duplicateSwatch(ColorPickerStore& store, const QUuid& palette, const Swatch& swatch, int index, UndoManager* undo) {
    changeSwatch(store, QStringLiteral("Duplicate Colour"), undo, palette, [&](Palette& p) {
        p.addSwatches({NewSwatch{swatch.name, swatch.note, swatch.color}}, std::size_t(index + 1));
    });
}

void removeSwatch(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, UndoManager* undo) {
    changeSwatch(store, QStringLiteral("Remove Colour"), undo, palette, [&](Palette& p) { p.removeSwatches({swatch}); });
}

void saveSwatchDetails(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, const QString& name,
                       const QString& note, UndoManager* undo) {
    const QString trimmed = trimSwatchName(name);
    changeSwatch(store, QStringLiteral("Rename Colour"), undo, palette, [&](Palette& p) {
        p.modifySwatch(swatch, [&](Swatch& s) {
            s.name = trimmed;
            s.note = note;
        });
    });
}

void showSwatchInEditor(ColorPickerStore& store, const Swatch& swatch) {
    store.setEditor(swatch.color, ColorPickerStore::typedOrigin());
}

void copySwatch(ColorPickerStore& store, const Swatch& swatch) {
    store.copyColor(swatch.color, std::nullopt, swatch.name, ColorPickerStore::typedOrigin());
}

std::vector<MenuEntry> swatchTileMenu(ColorPickerStore& store, const Palette& palette, const Swatch& swatch, int index,
                                      UndoManager* undo, std::function<void()> openDetails) {
    ColorPickerStore* s = &store;
    const QUuid pid = palette.id;
    const QUuid sid = swatch.id;
    const QString text = store.settings().render(swatch.color, store.settings().format, swatch.name);
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::button(QStringLiteral("Copy ") + text, [s, swatch] { copySwatch(*s, swatch); }));
    items.push_back(copyAsMenu(store, swatch.color, swatch.name));
    items.push_back(MenuEntry::button(QStringLiteral("Edit in Editor"), [s, swatch] { showSwatchInEditor(*s, swatch); }));
    items.push_back(MenuEntry::button(QStringLiteral("Name and Note"), std::move(openDetails)));
    items.push_back(MenuEntry::button(QStringLiteral("Replace with Editor Colour"),
                                      [s, pid, sid, undo] { replaceSwatchColor(*s, pid, sid, undo); }));
    items.push_back(MenuEntry::divider());
    MenuEntry left = MenuEntry::button(QStringLiteral("Move Left"), [s, pid, sid, undo] { moveSwatchBy(*s, pid, sid, -1, undo); });
    left.enabled = index > 0;
    items.push_back(std::move(left));
    MenuEntry right = MenuEntry::button(QStringLiteral("Move Right"), [s, pid, sid, undo] { moveSwatchBy(*s, pid, sid, 1, undo); });
    right.enabled = index < int(palette.swatches.size()) - 1;
    items.push_back(std::move(right));
    items.push_back(MenuEntry::button(QStringLiteral("Duplicate"),
                                      [s, pid, swatch, index, undo] { duplicateSwatch(*s, pid, swatch, index, undo); }));
    items.push_back(MenuEntry::divider());
    items.push_back(MenuEntry::button(QStringLiteral("Remove from Palette"), [s, pid, sid, undo] { removeSwatch(*s, pid, sid, undo); }));
    return items;
}

QString swatchAccessibleName(const Swatch& swatch, const QString& valueText) {
    return (swatch.name.isEmpty() ? descriptiveName(swatch.color) : swatch.name) + QStringLiteral(", ") + valueText;
}

PlainSwatchButton::PlainSwatchButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

SwatchTile::SwatchTile(ColorPickerStore& store, UndoManager* undo, const Palette& palette, const Swatch& swatch, int index,
                       std::optional<VisionDeficiency> vision, QWidget* parent)
    : QWidget(parent), m_store(store), m_undo(undo), m_paletteID(palette.id), m_palette(palette), m_swatch(swatch),
      m_index(index) {
    setObjectName(QStringLiteral("swatchTile"));
    setAcceptDrops(true);
    const QString text = store.settings().render(swatch.color, store.settings().format, swatch.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    const ColorValue shown = vision ? simulate(*vision, swatch.color) : swatch.color;
    auto* button = new PlainSwatchButton;
    button->setObjectName(QStringLiteral("tileSwatch"));
    button->setFixedHeight(56);
    auto* picture = new SwatchView(shown, 8, button);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* pictureLayout = new QVBoxLayout(button);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(picture);
    button->setAccessibleName(swatchAccessibleName(swatch, text));
    button->setAccessibleDescription(QStringLiteral("Shows it in the editor"));
    ColorPickerStore* s = &store;
    connect(button, &QPushButton::clicked, this, [s, swatch] { showSwatchInEditor(*s, swatch); });
    button->installEventFilter(this);
    column->addWidget(button);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* name = new TextLabel(swatch.name.isEmpty() ? QStringLiteral("Untitled") : swatch.name, TextStyle::callout);
    name->setObjectName(QStringLiteral("swatchName"));
    name->setTextStyle(TextStyle::callout, QFont::Medium);
    name->setTextFormat(Qt::PlainText);
    name->setOneLine(Qt::ElideRight);
    texts->addWidget(name);
    auto* value = new TextLabel(text, TextStyle::caption, Tone::secondary);
    value->setObjectName(QStringLiteral("swatchValue"));
    value->setTextFormat(Qt::PlainText);
    value->setFontExplicit(monospaced(TextStyle::caption));
    value->setOneLine(Qt::ElideMiddle);
    texts->addWidget(value);
    if (!swatch.note.isEmpty()) {
        auto* note = new TextLabel(swatch.note, TextStyle::caption, Tone::tertiary);
        note->setObjectName(QStringLiteral("swatchNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWraps(true);
        note->setMaximumLines(2);
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    auto* copy = new KitButton(QStringLiteral("Copy"), ButtonStyle::standard);
    copy->setSmall(true);
    copy->setAccessibleName(QStringLiteral("Copy ") + swatch.name);
    connect(copy, &QPushButton::clicked, this, [s, swatch] { copySwatch(*s, swatch); });
    row->addWidget(copy, 0, Qt::AlignTop);
    column->addLayout(row);
}

std::vector<MenuEntry> SwatchTile::menu() {
    QPointer<SwatchTile> self(this);
    return swatchTileMenu(m_store, m_palette, m_swatch, m_index, m_undo, [self] {
        if (self)
            self->openDetails();
    });
}

void SwatchTile::openDetails() {
    if (m_details)
        m_details->close();
    m_details = new SwatchDetailsEditor(m_store, m_undo, m_paletteID, m_swatch, this);
    m_details->setWindowFlags(Qt::Popup);
    m_details->setAttribute(Qt::WA_DeleteOnClose);
    // Below the tile, the arrow side on its bottom edge.
    m_details->adjustSize();
    const QPoint below = mapToGlobal(QPoint(width() / 2 - m_details->width() / 2, height()));
    m_details->move(below);
    m_details->show();
}

bool SwatchTile::acceptDrop(const QStringList& items) {
    return acceptPaletteDrop(items, m_paletteID, m_swatch.id, m_store, m_undo);
}

void SwatchTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedRectPath(QRectF(rect()), 10), fillColor(FillLevel::quinary, colorScheme(this)));
    // The selection ring: 4 points around the picture, its corners 3 points further out.
    if (isTileSelected(m_store.editorColor(), m_swatch.color))
        if (auto* picture = findChild<QWidget*>(QStringLiteral("tileSwatch"))) {
            const QRectF ring = QRectF(picture->geometry()).adjusted(-4, -4, 4, 4);
            p.setPen(QPen(palette().highlight().color(), 2.5));
            p.drawPath(roundedRectPath(ring.adjusted(1.25, 1.25, -1.25, -1.25), 11 - 1.25));
        }
}

void SwatchTile::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    fillColourMenu(&menu, this->menu());
    menu.exec(event->globalPos());
}

void SwatchTile::mousePressEvent(QMouseEvent* event) {
    m_pressAt = event->position().toPoint();
    m_pressed = true;
    QWidget::mousePressEvent(event);
}

void SwatchTile::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
    }
}

bool SwatchTile::eventFilter(QObject* watched, QEvent* event) {
    // The picture is a button; a drag may start on it too.
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_pressed = true;
    } else if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        if (m_pressed && (move->buttons() & Qt::LeftButton) &&
            (move->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_pressed = false;
            if (auto* b = qobject_cast<QAbstractButton*>(watched))
                b->setDown(false);
            startDrag();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SwatchTile::startDrag() {
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setText(swatchDragText(m_paletteID, m_swatch.id));
    drag->setMimeData(mime);
    SwatchView preview(m_swatch.color, 6);
    preview.resize(36, 36);
    drag->setPixmap(preview.grab());
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

void SwatchTile::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void SwatchTile::dropEvent(QDropEvent* event) {
    const QStringList items = droppedTexts(event->mimeData()->text());
    if (acceptDrop(items))
        event->acceptProposedAction();
    else
        event->ignore();
}

SwatchDetailsEditor::SwatchDetailsEditor(ColorPickerStore& store, UndoManager* undo, const QUuid& palette,
                                         const Swatch& swatch, QWidget* parent)
    : QFrame(parent), m_store(store), m_undo(undo), m_palette(palette), m_swatch(swatch.id) {
    setObjectName(QStringLiteral("swatchDetails"));
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(300);
    auto* form = new QFormLayout(this);
    form->setContentsMargins(14, 14, 14, 14);
    m_name = new QLineEdit(swatch.name);
    m_name->setObjectName(QStringLiteral("detailsName"));
    form->addRow(QStringLiteral("Name"), m_name);
    m_note = new QPlainTextEdit(swatch.note);
    m_note->setObjectName(QStringLiteral("detailsNote"));
    const int line = m_note->fontMetrics().lineSpacing();
    m_note->setMinimumHeight(line * 2 + 12);
    m_note->setMaximumHeight(line * 5 + 12);
    m_note->setTabChangesFocus(true);
    form->addRow(QStringLiteral("Note"), m_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { this->cancel(); });
    buttons->addWidget(cancel);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { save(); });
    buttons->addWidget(saveButton);
    form->addRow(buttons);
}

void SwatchDetailsEditor::save() {
    saveSwatchDetails(m_store, m_palette, m_swatch, m_name->text(), m_note->toPlainText(), m_undo);
    close();
}

void SwatchDetailsEditor::cancel() { close(); }

} // namespace vantrel
