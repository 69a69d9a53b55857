#pragma once

#include "model/seam/menu_entry.h"
#include "tools/color_picker/model/color_history.h"

#include <QDateTime>
#include <QWidget>
#include <vector>

class QMenu;

namespace vantrel {

class ColorPickerStore;
class UndoManager;

// The tile's context menu: copy, Copy As, Edit, Add to Palette, Remove from History.
std::vector<MenuEntry> historyTileMenu(ColorPickerStore& store, const ColorHistoryEntry& entry, UndoManager* undo);
// Selected only for the very same colour: same space and all four components.
bool isTileSelected(const ColorValue& editor, const ColorValue& entry);
// Turns menu entries into a Qt menu (buttons, submenus, dividers).
void fillColourMenu(QMenu* menu, const std::vector<MenuEntry>& entries);

// One recent colour: swatch (shows it in the editor), its text and age, and Copy.
class HistoryTile final : public QWidget {
    Q_OBJECT
public:
    HistoryTile(ColorPickerStore& store, UndoManager* undo, const ColorHistoryEntry& entry, const QDateTime& now,
                QWidget* parent = nullptr);
    const ColorHistoryEntry& entry() const { return m_entry; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    ColorPickerStore& m_store;
    UndoManager* m_undo;
    ColorHistoryEntry m_entry;
    QPoint m_pressAt;
};

} // namespace vantrel
