#include "menubar/file_shelf_menu_items.h"

namespace vantrel {

QString shelfItemCountText(int count) {
    if (count <= 0) return QStringLiteral("Empty");
    if (count == 1) return QStringLiteral("1 item");
    return QString::number(count) + QStringLiteral(" items");
}

std::vector<MenuEntry> fileShelfItems(const FileShelfMenuInput& in) {
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::toggleItem(QStringLiteral("File Shelf"), in.isOn, [f = in.setOn](bool on) {
        if (f) f(on);
    }));
    if (!in.isOn) return items;

    items.push_back(MenuEntry::button(
        in.isPanelVisible ? QStringLiteral("Hide File Shelf") : QStringLiteral("Show File Shelf"),
        [visible = in.panelVisibleNow, shown = in.isPanelVisible, hide = in.hideShelf, show = in.showShelf] {
            const bool now = visible ? visible() : shown;
            if (now) {
                if (hide) hide();
            } else if (show) {
                show();
            }
        },
        in.shortcut));

    if (in.shelves.size() >= 2) {
        std::vector<MenuEntry> shelves;
        for (const auto& shelf : in.shelves) {
            MenuEntry e = MenuEntry::button(shelf.name + QStringLiteral(" \u00B7 ") + shelfItemCountText(shelf.itemCount),
                                            [activate = in.activateShelf, show = in.showShelf, id = shelf.id] {
                                                if (activate) activate(id);
                                                if (show) show();
                                            });
            e.id = shelf.id;
            shelves.push_back(std::move(e));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Open Shelf"), std::move(shelves)));
    }
    return items;
}

} // namespace vantrel
