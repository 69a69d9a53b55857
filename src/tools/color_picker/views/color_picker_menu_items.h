#pragma once

// The colour picker's items in the menu-bar menu, the Copy As submenu and filing a colour in a palette.

#include "model/seam/menu_entry.h"
#include "tools/color_picker/model/color_value.h"

#include <QImage>
#include <QUuid>
#include <vector>

namespace vantrel {

class ColorPickerStore;
class UndoManager;

// The recent colours' 14-point swatch: white, then the colour, a faint black edge.
QImage swatchMenuImage(const ColorValue& color, qreal devicePixelRatio = 2.0);

// Empty while the tool is off.
std::vector<MenuEntry> colorPickerMenuItems(ColorPickerStore& store);
// "Copy As": one item per format, each showing the colour in it.
MenuEntry copyAsMenu(ColorPickerStore& store, const ColorValue& color, const QString& name);

// Appends the colour to the palette as one "Add to Palette" step; nothing when the palette is gone.
void addToPalette(ColorPickerStore& store, const ColorValue& color, const QUuid& palette, UndoManager* undo);
// A new palette named after "My Colours", made active, then the colour added to it.
void addToNewPalette(ColorPickerStore& store, const ColorValue& color, UndoManager* undo);

} // namespace vantrel
