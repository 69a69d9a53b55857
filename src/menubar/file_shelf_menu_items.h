#pragma once

// The File Shelf items of the menu: the switch, showing or hiding the shelf
// panel, and opening one of several shelves.

#include "model/seam/menu_entry.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

struct FileShelfMenuInput {
    struct Shelf {
        QString id;
        QString name;
        int itemCount = 0;
    };

    bool isOn = false;
    std::optional<KeyCombo> shortcut;
    bool isPanelVisible = false;
    std::vector<Shelf> shelves;

    std::function<void(bool)> setOn;
    // Read again when the show/hide item is chosen.
    std::function<bool()> panelVisibleNow;
    std::function<void()> hideShelf;
    // Opens the panel where the placement setting puts it.
    std::function<void()> showShelf;
    std::function<void(const QString& id)> activateShelf;
};

// "Empty", "1 item", "3 items".
QString shelfItemCountText(int count);

std::vector<MenuEntry> fileShelfItems(const FileShelfMenuInput& input);

} // namespace vantrel
