#include "menubar/window_menu_items.h"

namespace vantrel {

const std::vector<SnapMenuGroup>& snapMenuGroups() {
    static const std::vector<SnapMenuGroup> groups = {
        {"halves", "Halves",
         {{"leftHalf", "Left half"}, {"rightHalf", "Right half"}, {"topHalf", "Top half"}, {"bottomHalf", "Bottom half"}}},
        {"quarters", "Quarters",
         {{"topLeft", "Top left"}, {"topRight", "Top right"}, {"bottomLeft", "Bottom left"}, {"bottomRight", "Bottom right"}}},
        {"thirds", "Thirds",
         {{"firstThird", "First third"},
          {"centerThird", "Centre third"},
          {"lastThird", "Last third"},
          {"firstTwoThirds", "First two-thirds"},
          {"lastTwoThirds", "Last two-thirds"}}},
        {"sixths", "Sixths",
         {{"topLeftSixth", "Top left sixth"},
          {"topCenterSixth", "Top centre sixth"},
          {"topRightSixth", "Top right sixth"},
          {"bottomLeftSixth", "Bottom left sixth"},
          {"bottomCenterSixth", "Bottom centre sixth"},
          {"bottomRightSixth", "Bottom right sixth"}}},
        {"whole", "Whole screen",
         {{"maximize", "Maximise"}, {"almostMaximize", "Almost maximise"}, {"center", "Centre"}, {"restore", "Restore"}}},
        {"displays", "Displays", {{"previousDisplay", "Previous display"}, {"nextDisplay", "Next display"}}},
    };
    return groups;
}

std::vector<MenuEntry> windowSnappingItems(const WindowSnappingMenuInput& in) {
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::toggleItem(QStringLiteral("Window Snapping"), in.isOn, [f = in.setOn](bool on) {
        if (f) f(on);
    }));
    if (!in.isOn || !in.hasAccess) return items;

    items.push_back(MenuEntry::toggleItem(
        QStringLiteral("Focus Dim"), in.focusDimOn,
        [f = in.setFocusDim](bool on) {
            if (f) f(on);
        },
        in.focusDimShortcutTaken ? std::nullopt : in.focusDimShortcut));

    std::vector<MenuEntry> sections;
    for (const SnapMenuGroup& group : snapMenuGroups()) {
        if (group.name == QLatin1String("sixths")) continue;
        if (group.name == QLatin1String("displays") && in.displayCount < 2) continue;
        std::vector<MenuEntry> actions;
        for (const auto& [name, title] : group.actions) {
            if (name == QLatin1String("almostMaximize")) continue;
            MenuEntry item = MenuEntry::button(
                title,
                [f = in.perform, name = name] {
                    if (f) f(name);
                },
                in.shortcutFor ? in.shortcutFor(name) : std::nullopt);
            item.id = name;
            actions.push_back(std::move(item));
        }
        sections.push_back(MenuEntry::section(group.title, std::move(actions)));
    }
    items.push_back(MenuEntry::submenu(QStringLiteral("Snap Window"), std::move(sections)));

    if (!in.layouts.empty()) {
        std::vector<MenuEntry> layouts;
        for (const auto& layout : in.layouts) {
            MenuEntry e = MenuEntry::button(
                layout.name,
                [f = in.applyLayout, id = layout.id] {
                    if (f) f(id);
                },
                layout.shortcut);
            e.id = layout.id;
            layouts.push_back(std::move(e));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Apply Layout"), std::move(layouts)));
    }
    return items;
}

std::vector<MenuEntry> scrollingWindowsItems(const ScrollingWindowsMenuInput& in) {
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::toggleItem(QStringLiteral("Scrolling Windows"), in.isOn,
                                          [on = in.turnOn, off = in.turnOff](bool value) {
                                              if (value && on) on();
                                              if (!value && off) off();
                                          }));
    if (!in.isActive) return items;

    if (!in.windows.empty()) {
        std::vector<MenuEntry> windows;
        for (const auto& window : in.windows) {
            MenuEntry e = MenuEntry::button(window.title.isEmpty() ? window.appName : window.title,
                                            [f = in.focusWindow, id = window.id] {
                                                if (f) f(id);
                                            });
            e.id = QString::number(window.id);
            windows.push_back(std::move(e));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Windows on This Strip"), std::move(windows)));
    }
    auto stripAction = [&in](const QString& title, const QString& action) {
        std::optional<KeyCombo> shortcut;
        if (in.shortcutsFor) {
            auto combos = in.shortcutsFor(action);
            if (!combos.empty()) shortcut = combos.front();
        }
        return MenuEntry::button(
            title,
            [f = in.perform, action] {
                if (f) f(action);
            },
            shortcut);
    };
    items.push_back(stripAction(QStringLiteral("Overview of the Strip"), QStringLiteral("overview")));
    items.push_back(stripAction(QStringLiteral("Find a Window"), QStringLiteral("search")));

    if (!in.layouts.empty()) {
        std::vector<MenuEntry> strips;
        for (const auto& strip : in.layouts) {
            MenuEntry e = MenuEntry::button(strip.name, [f = in.applySavedStrip, id = strip.id] {
                if (f) f(id);
            });
            e.id = strip.id;
            strips.push_back(std::move(e));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Apply Saved Strip"), std::move(strips)));
    }
    return items;
}

} // namespace vantrel
