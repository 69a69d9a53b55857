#include "menubar/file_shelf_menu_items.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out << e.title;
    return out;
}

TEST(ShelfItemCountText, EmptyOneMany) {
    EXPECT_EQ(shelfItemCountText(0), "Empty");
    EXPECT_EQ(shelfItemCountText(1), "1 item");
    EXPECT_EQ(shelfItemCountText(3), "3 items");
}

TEST(FileShelfMenuItems, OffIsTheToggleAlone) {
    FileShelfMenuInput in;
    in.shelves = {{"a", "Inbox", 0}, {"b", "Work", 3}};
    EXPECT_EQ(titles(fileShelfItems(in)), QStringList{"File Shelf"});
}

TEST(FileShelfMenuItems, ShowHideAndOpenShelf) {
    FileShelfMenuInput in;
    in.isOn = true;
    in.shortcut = KeyCombo{1, 0x100000 | 0x20000, "S"};
    in.shelves = {{"a", "Inbox", 0}};
    auto items = fileShelfItems(in);
    EXPECT_EQ(titles(items), (QStringList{"File Shelf", "Show File Shelf"}));
    EXPECT_EQ(items[1].shortcut, in.shortcut);
    in.isPanelVisible = true;
    in.shelves = {{"a", "Inbox", 0}, {"b", "Work", 3}};
    items = fileShelfItems(in);
    EXPECT_EQ(titles(items), (QStringList{"File Shelf", "Hide File Shelf", "Open Shelf"}));
    EXPECT_EQ(titles(items[2].children),
              (QStringList{QString::fromUtf8("Inbox · Empty"), QString::fromUtf8("Work · 3 items")}));
}

TEST(FileShelfMenuItems, ChoosingReadsTheVisibilityAgain) {
    FileShelfMenuInput in;
    in.isOn = true;
    in.shelves = {{"a", "Inbox", 0}, {"b", "Work", 3}};
    bool visibleNow = true;
    std::vector<QString> calls;
    in.panelVisibleNow = [&] { return visibleNow; };
    in.hideShelf = [&] { calls.push_back("hide"); };
    in.showShelf = [&] { calls.push_back("show"); };
    in.activateShelf = [&](const QString& id) { calls.push_back("activate " + id); };
    auto items = fileShelfItems(in); // built while hidden: "Show File Shelf"
    items[1].run();
    visibleNow = false;
    items[1].run();
    items[2].children[1].run();
    EXPECT_EQ(calls, (std::vector<QString>{"hide", "show", "activate b", "show"}));
}

} // namespace
} // namespace vantrel
