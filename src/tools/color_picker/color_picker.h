#pragma once

// The colour model every colour surface shares: values, spaces, formats, the parser and contrast,
// and the colour picker's joining of the app.
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/color_value.h"

#include <QObject>
#include <memory>

namespace vantrel {

class ToolSeam;

// Creates the colour picker's store and gives the app its switch, quick action and shortcuts.
std::unique_ptr<QObject> joinColorPicker(ToolSeam& seam);

} // namespace vantrel
