#pragma once

#include "tools/color_picker/picking/color_picker_settings.h"

#include <QString>
#include <QWidget>

namespace vantrel {

class ColorPickerStore;

QString loupeDetail(PickerEngine engine);
QString loupeInfo(PickerEngine engine);
QString zoomTitle(int cells);

// The order Tab steps through the favourites: "HEX → RGB → OKLCH".
QString tabOrderDetail(const ColorPickerSettings& settings);
QString decimalPlacesDetail(int precision);
// Switching a format on appends it to the favourites; off removes every copy of it.
ColorPickerSettings withFavourite(ColorPickerSettings settings, const FormatChoice& choice, bool on);

// "Copy Format": the copy format, Tab's formats and the options every built-in format honours.
QWidget* makeCopyFormatBlock(ColorPickerStore& store);

// "Picking": loupe, sampling space, loupe size and zoom, confirmation and the floating palette.
QWidget* makeColorPickingBlock(ColorPickerStore& store);

} // namespace vantrel
