#include "menubar/keyboard_menu_items.h"

namespace vantrel {

QString hapticsTitle(TrackpadGesturesMenuInput::Haptics haptics) {
    using H = TrackpadGesturesMenuInput::Haptics;
    switch (haptics) {
    case H::off: return QStringLiteral("Off");
    case H::light: return QStringLiteral("Light");
    case H::medium: return QStringLiteral("Medium");
    case H::strong: return QStringLiteral("Strong");
    }
    return {};
}

std::vector<MenuEntry> keyboardSoundsItems(const KeyboardSoundsMenuInput& in) {
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::toggleItem(
        QStringLiteral("Keyboard Sounds"), in.isOn,
        [f = in.setOn](bool on) {
            if (f) f(on);
        },
        in.shortcut));
    if (!in.profiles.empty()) {
        std::vector<MenuEntry> choices;
        for (const auto& profile : in.profiles) {
            MenuEntry choice = MenuEntry::toggleItem(profile.name, profile.id == in.switchID,
                                                     [f = in.setSwitch, id = profile.id](bool) {
                                                         if (f) f(id);
                                                     });
            choice.id = profile.id;
            choices.push_back(std::move(choice));
        }
        items.push_back(MenuEntry::picker(QStringLiteral("Switch"), std::move(choices)));
    }
    if (!in.favourites.empty()) {
        std::vector<MenuEntry> favourites;
        for (const auto& favourite : in.favourites) {
            MenuEntry e = MenuEntry::button(favourite.name, [f = in.applyFavourite, id = favourite.id] {
                if (f) f(id);
            });
            e.id = favourite.id;
            favourites.push_back(std::move(e));
        }
        items.push_back(MenuEntry::submenu(QStringLiteral("Favourites"), std::move(favourites)));
    }
    return items;
}

std::vector<MenuEntry> trackpadGesturesItems(const TrackpadGesturesMenuInput& in) {
    using H = TrackpadGesturesMenuInput::Haptics;
    std::vector<MenuEntry> items;
    items.push_back(MenuEntry::toggleItem(QStringLiteral("Trackpad Gestures"), in.isOn, [f = in.setOn](bool on) {
        if (f) f(on);
    }));
    items.push_back(MenuEntry::toggleItem(QStringLiteral("Keyboard Backlight Edge"), in.backlightEdge,
                                          [f = in.setBacklightEdge](bool on) {
                                              if (f) f(on);
                                          }));
    std::vector<MenuEntry> strengths;
    for (H h : {H::off, H::light, H::medium, H::strong})
        strengths.push_back(MenuEntry::toggleItem(hapticsTitle(h), h == in.haptics, [f = in.setHaptics, h](bool) {
            if (f) f(h);
        }));
    items.push_back(MenuEntry::picker(QStringLiteral("Haptic Feedback"), std::move(strengths)));
    return items;
}

std::vector<MenuEntry> cleanKeyboardItems(const CleanKeyboardMenuInput& in) {
    MenuEntry clean = MenuEntry::button(
        QStringLiteral("Clean Keyboard"),
        [f = in.start] {
            if (f) f();
        },
        in.shortcut);
    clean.enabled = !in.cleaning;
    return {clean};
}

} // namespace vantrel
