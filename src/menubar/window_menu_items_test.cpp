#include "menubar/window_menu_items.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out << e.title;
    return out;
}

WindowSnappingMenuInput snappingOn() {
    WindowSnappingMenuInput in;
    in.isOn = true;
    in.hasAccess = true;
    return in;
}

TEST(WindowSnappingMenuItems, OnlyTheToggleWhenOffOrWithoutAccess) {
    WindowSnappingMenuInput in;
    EXPECT_EQ(titles(windowSnappingItems(in)), QStringList{"Window Snapping"});
    in.isOn = true;
    auto items = windowSnappingItems(in);
    EXPECT_EQ(titles(items), QStringList{"Window Snapping"});
    EXPECT_TRUE(items[0].checked);
}

TEST(WindowSnappingMenuItems, SnapWindowSectionsByDisplayCount) {
    auto in = snappingOn();
    auto items = windowSnappingItems(in);
    EXPECT_EQ(titles(items), (QStringList{"Window Snapping", "Focus Dim", "Snap Window"}));
    const auto& snap = items[2].children;
    EXPECT_EQ(titles(snap), (QStringList{"Halves", "Quarters", "Thirds", "Whole screen"}));
    EXPECT_EQ(titles(snap[3].children), (QStringList{"Maximise", "Centre", "Restore"}));
    EXPECT_EQ(titles(snap[2].children), (QStringList{"First third", "Centre third", "Last third", "First two-thirds",
                                                     "Last two-thirds"}));
    in.displayCount = 2;
    EXPECT_EQ(titles(windowSnappingItems(in)[2].children),
              (QStringList{"Halves", "Quarters", "Thirds", "Whole screen", "Displays"}));
}

TEST(WindowSnappingMenuItems, ShortcutsAndActions) {
    auto in = snappingOn();
    const KeyCombo left{123, 0x40000 | 0x80000, "←"};
    const KeyCombo f5{96, 0x100000, "F5"};
    in.shortcutFor = [&](const QString& a) -> std::optional<KeyCombo> {
        if (a == "leftHalf") return left;
        if (a == "rightHalf") return f5;
        return std::nullopt;
    };
    QString performed;
    in.perform = [&](const QString& a) { performed = a; };
    in.focusDimShortcut = KeyCombo{2, 0x100000 | 0x80000, "D"};
    auto items = windowSnappingItems(in);
    const auto& halves = items[2].children[0].children;
    EXPECT_EQ(halves[0].shortcut, left);
    EXPECT_TRUE(menuKeySequence(halves[0].shortcut));
    EXPECT_FALSE(menuKeySequence(halves[1].shortcut)) << "F5 has no menu key";
    halves[3].run();
    EXPECT_EQ(performed, "bottomHalf");
    EXPECT_EQ(items[1].shortcut, in.focusDimShortcut);
    in.focusDimShortcutTaken = true;
    EXPECT_FALSE(windowSnappingItems(in)[1].shortcut) << "taken by another app: shown without its key";
}

TEST(WindowSnappingMenuItems, ApplyLayoutOnlyWithLayouts) {
    auto in = snappingOn();
    in.layouts = {{"l1", "Coding", KeyCombo{18, 0x100000 | 0x40000, "1"}}, {"l2", "Writing", std::nullopt}};
    QString applied;
    in.applyLayout = [&](const QString& id) { applied = id; };
    auto items = windowSnappingItems(in);
    ASSERT_EQ(titles(items).back(), "Apply Layout");
    EXPECT_EQ(titles(items.back().children), (QStringList{"Coding", "Writing"}));
    EXPECT_TRUE(items.back().children[0].shortcut);
    items.back().children[1].run();
    EXPECT_EQ(applied, "l2");
}

TEST(ScrollingWindowsMenuItems, InactiveShowsOnlyTheToggle) {
    ScrollingWindowsMenuInput in;
    in.isOn = true;
    in.windows = {{1, "a", "A"}};
    EXPECT_EQ(titles(scrollingWindowsItems(in)), QStringList{"Scrolling Windows"});
}

TEST(ScrollingWindowsMenuItems, ActiveItems) {
    ScrollingWindowsMenuInput in;
    in.isOn = true;
    in.isActive = true;
    EXPECT_EQ(titles(scrollingWindowsItems(in)),
              (QStringList{"Scrolling Windows", "Overview of the Strip", "Find a Window"}));
    in.windows = {{7, "README.md", "Xcode"}, {9, "", "Finder"}};
    in.layouts = {{"s1", "Three columns"}};
    const KeyCombo search{3, 0x100000 | 0x80000, "F"};
    in.shortcutsFor = [&](const QString& a) {
        return a == "search" ? std::vector<KeyCombo>{search, KeyCombo{4, 0x100000, "H"}} : std::vector<KeyCombo>{};
    };
    std::vector<QString> calls;
    in.focusWindow = [&](std::uint32_t id) { calls.push_back("focus " + QString::number(id)); };
    in.perform = [&](const QString& a) { calls.push_back(a); };
    in.applySavedStrip = [&](const QString& id) { calls.push_back("strip " + id); };
    in.turnOff = [&] { calls.push_back("off"); };
    auto items = scrollingWindowsItems(in);
    EXPECT_EQ(titles(items), (QStringList{"Scrolling Windows", "Windows on This Strip", "Overview of the Strip",
                                          "Find a Window", "Apply Saved Strip"}));
    EXPECT_EQ(titles(items[1].children), (QStringList{"README.md", "Finder"}));
    EXPECT_FALSE(items[2].shortcut);
    EXPECT_EQ(items[3].shortcut, search);
    items[1].children[1].run();
    items[2].run();
    items[4].children[0].run();
    items[0].toggle(false);
    EXPECT_EQ(calls, (std::vector<QString>{"focus 9", "overview", "strip s1", "off"}));
}

} // namespace
} // namespace vantrel
