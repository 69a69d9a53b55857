#pragma once

#include "tools/color_picker/picking/color_picker_settings.h"

#include <QString>
#include <QWidget>

namespace vantrel {

class ColorPickerStore;

QString loupeDetail(PickerEngine engine);
QString loupeInfo(PickerEngine engine);
QString zoomTitle(int cells);

// "Picking": loupe, sampling space, loupe size and zoom, confirmation and the floating palette.
QWidget* makeColorPickingBlock(ColorPickerStore& store);

} // namespace vantrel
