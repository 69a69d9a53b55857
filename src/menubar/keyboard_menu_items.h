#pragma once

// The menu items of the keyboard and trackpad tools: Keyboard Sounds,
// Trackpad Gestures and Clean Keyboard.

#include "model/seam/menu_entry.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

struct KeyboardSoundsMenuInput {
    struct Named {
        QString id;
        QString name;
    };
    bool isOn = false;
    QString switchID;
    std::optional<KeyCombo> shortcut;
    std::vector<Named> profiles;   // the loaded sound packs
    std::vector<Named> favourites;

    std::function<void(bool)> setOn;
    std::function<void(const QString& switchID)> setSwitch;
    std::function<void(const QString& favouriteID)> applyFavourite;
};

struct TrackpadGesturesMenuInput {
    enum class Haptics : std::uint8_t { off, light, medium, strong };
    bool isOn = false;
    bool backlightEdge = false;
    Haptics haptics = Haptics::medium;

    std::function<void(bool)> setOn;
    std::function<void(bool)> setBacklightEdge;
    std::function<void(Haptics)> setHaptics;
};

struct CleanKeyboardMenuInput {
    std::optional<KeyCombo> shortcut;
    bool cleaning = false; // a clean is running
    std::function<void()> start;
};

QString hapticsTitle(TrackpadGesturesMenuInput::Haptics haptics);

std::vector<MenuEntry> keyboardSoundsItems(const KeyboardSoundsMenuInput& input);
std::vector<MenuEntry> trackpadGesturesItems(const TrackpadGesturesMenuInput& input);
std::vector<MenuEntry> cleanKeyboardItems(const CleanKeyboardMenuInput& input);

} // namespace vantrel
