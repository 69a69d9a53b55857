#pragma once

#include "model/seam/menu_entry.h"

#include <vector>

namespace vantrel {

class AutoQuitStore;

// The pause choices shared by the page's pause menu and the menu items.
std::vector<MenuEntry> pauseMenuEntries(AutoQuitStore& store);
// Auto Quit's items in the menu-bar menu, built from the store's state now.
std::vector<MenuEntry> autoQuitMenuItems(AutoQuitStore& store);

} // namespace vantrel
