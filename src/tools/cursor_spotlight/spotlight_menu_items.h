#pragma once

#include "model/seam/menu_entry.h"

#include <vector>

namespace vantrel {

class CursorSpotlightStore;

// "Cursor Spotlight" (a switch carrying the toggle shortcut when it is
// registered) and the "Spotlight Mode" picker.
std::vector<MenuEntry> cursorSpotlightMenuItems(CursorSpotlightStore& store);

} // namespace vantrel
