#pragma once

#include "model/seam/menu_entry.h"
#include "tools/color_picker/model/palette_library.h"
#include "tools/color_picker/model/vision_deficiency.h"

#include <QAbstractButton>
#include <QFrame>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPlainTextEdit;

namespace vantrel {

class ColorPickerStore;
class UndoManager;

// Spaces and tabs off both ends; line breaks stay.
QString trimSwatchName(const QString& text);

// The swatch operations, each one named step of the palette library.
void replaceSwatchColor(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, UndoManager* undo);
void moveSwatchBy(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, int offset, UndoManager* undo);
void duplicateSwatch(ColorPickerStore& store, const QUuid& palette, const Swatch& swatch, int index, UndoManager* undo);
void removeSwatch(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, UndoManager* undo);
void saveSwatchDetails(ColorPickerStore& store, const QUuid& palette, const QUuid& swatch, const QString& name,
                       const QString& note, UndoManager* undo);
void showSwatchInEditor(ColorPickerStore& store, const Swatch& swatch);
void copySwatch(ColorPickerStore& store, const Swatch& swatch);

// The tile's context menu; `openDetails` opens the name and note editor.
std::vector<MenuEntry> swatchTileMenu(ColorPickerStore& store, const Palette& palette, const Swatch& swatch, int index,
                                      UndoManager* undo, std::function<void()> openDetails);
// "Sky, #87CEEB"; an unnamed swatch is announced by its colour's descriptive name.
QString swatchAccessibleName(const Swatch& swatch, const QString& valueText);

class SwatchDetailsEditor;

// The plain button around a tile's picture: it draws nothing itself (no style sheet, which is slow to
// make by the thousand); the picture inside draws the colour.
class PlainSwatchButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit PlainSwatchButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override {}
};

// One swatch of the palette detail's grid: picture (shows it in the editor), name, value, note and Copy;
// dragged as "swatch:…" text, takes drops in front of itself.
class SwatchTile final : public QWidget {
    Q_OBJECT
public:
    SwatchTile(ColorPickerStore& store, UndoManager* undo, const Palette& palette, const Swatch& swatch, int index,
               std::optional<VisionDeficiency> vision, QWidget* parent = nullptr);
    const Swatch& swatch() const { return m_swatch; }
    std::vector<MenuEntry> menu();
    void openDetails();
    SwatchDetailsEditor* detailsEditor() const { return m_details; }
    bool acceptDrop(const QStringList& items);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startDrag();

    ColorPickerStore& m_store;
    UndoManager* m_undo;
    QUuid m_paletteID;
    Palette m_palette;
    Swatch m_swatch;
    int m_index;
    QPoint m_pressAt;
    bool m_pressed = false;
    SwatchDetailsEditor* m_details = nullptr;
};

// The popover's form: Name, Note, Cancel and Save ("Rename Colour").
class SwatchDetailsEditor final : public QFrame {
    Q_OBJECT
public:
    SwatchDetailsEditor(ColorPickerStore& store, UndoManager* undo, const QUuid& palette, const Swatch& swatch,
                        QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* noteField() const { return m_note; }
    void save();
    void cancel();

private:
    ColorPickerStore& m_store;
    UndoManager* m_undo;
    QUuid m_palette;
    QUuid m_swatch;
    QLineEdit* m_name;
    QPlainTextEdit* m_note;
};

} // namespace vantrel
