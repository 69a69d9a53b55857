#pragma once

#include "model/seam/menu_entry.h"

#include <vector>

namespace vantrel {

class AppHotkeysStore;

// The "App Shortcuts" submenu of the app's menu: pause, run any binding
// now, add or edit.
std::vector<MenuEntry> appHotkeysMenuItems(AppHotkeysStore& store);

} // namespace vantrel
