#pragma once

// The menu items of the window tools: Window Snapping and Scrolling Windows.
// Snap and strip actions are named by their case names ("leftHalf",
// "overview"); the stores map them to their own actions.

#include "model/seam/menu_entry.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

struct SnapMenuGroup {
    QString name;  // "halves" …
    QString title; // "Halves" …
    // Case names and titles, in order.
    std::vector<std::pair<QString, QString>> actions;
};

// The six snap groups with every action, sixths and "Almost maximise" included.
const std::vector<SnapMenuGroup>& snapMenuGroups();

struct WindowSnappingMenuInput {
    struct Layout {
        QString id;
        QString name;
        std::optional<KeyCombo> shortcut;
    };
    bool isOn = false;
    bool hasAccess = false;
    bool focusDimOn = false;
    std::optional<KeyCombo> focusDimShortcut;
    bool focusDimShortcutTaken = false;
    int displayCount = 1;
    std::vector<Layout> layouts;

    // The user's combo for an action, else its default.
    std::function<std::optional<KeyCombo>(const QString& action)> shortcutFor;
    std::function<void(bool)> setOn;
    std::function<void(bool)> setFocusDim;
    std::function<void(const QString& action)> perform;
    std::function<void(const QString& layoutID)> applyLayout;
};

struct ScrollingWindowsMenuInput {
    struct Window {
        std::uint32_t id = 0;
        QString title;
        QString appName;
    };
    struct Strip {
        QString id;
        QString name;
    };
    bool isOn = false;
    bool isActive = false; // on, Accessibility granted, Stage Manager off
    std::vector<Window> windows; // of the strip that holds the focused window
    std::vector<Strip> layouts;

    // The user's combos for a strip action, else its defaults.
    std::function<std::vector<KeyCombo>(const QString& action)> shortcutsFor;
    std::function<void()> turnOn;
    std::function<void()> turnOff;
    std::function<void(std::uint32_t windowID)> focusWindow;
    std::function<void(const QString& action)> perform;
    std::function<void(const QString& stripID)> applySavedStrip;
};

std::vector<MenuEntry> windowSnappingItems(const WindowSnappingMenuInput& input);
std::vector<MenuEntry> scrollingWindowsItems(const ScrollingWindowsMenuInput& input);

} // namespace vantrel
