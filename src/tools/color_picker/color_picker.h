#pragma once

// The colour model every colour surface shares: values, spaces, formats, the parser and contrast.
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/color_value.h"
