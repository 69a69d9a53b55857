#include "menubar/keyboard_menu_items.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out << e.title;
    return out;
}

TEST(KeyboardSoundsMenuItems, PickerAndFavouritesAppearWithTheirData) {
    KeyboardSoundsMenuInput in;
    in.shortcut = KeyCombo{40, 0x100000 | 0x80000, "K"};
    EXPECT_EQ(titles(keyboardSoundsItems(in)), QStringList{"Keyboard Sounds"});
    EXPECT_EQ(keyboardSoundsItems(in)[0].shortcut, in.shortcut);
    in.favourites = {{"f1", "Thocky"}};
    EXPECT_EQ(titles(keyboardSoundsItems(in)), (QStringList{"Keyboard Sounds", "Favourites"}));
    in.profiles = {{"blue", "Cherry MX Blue"}, {"brown", "Cherry MX Brown"}};
    in.switchID = "brown";
    auto items = keyboardSoundsItems(in);
    EXPECT_EQ(titles(items), (QStringList{"Keyboard Sounds", "Switch", "Favourites"}));
    EXPECT_TRUE(items[1].exclusive);
    EXPECT_EQ(titles(items[1].children), (QStringList{"Cherry MX Blue", "Cherry MX Brown"}));
    EXPECT_FALSE(items[1].children[0].checked);
    EXPECT_TRUE(items[1].children[1].checked);
    in.switchID = "gone";
    const std::vector<MenuEntry> gone = keyboardSoundsItems(in);
    for (const MenuEntry& c : gone[1].children) EXPECT_FALSE(c.checked);
}

TEST(KeyboardSoundsMenuItems, ActionsWriteThroughTheStore) {
    KeyboardSoundsMenuInput in;
    in.profiles = {{"blue", "Cherry MX Blue"}};
    in.favourites = {{"f1", "Thocky"}};
    std::vector<QString> calls;
    in.setOn = [&](bool on) { calls.push_back(on ? "on" : "off"); };
    in.setSwitch = [&](const QString& id) { calls.push_back("switch " + id); };
    in.applyFavourite = [&](const QString& id) { calls.push_back("favourite " + id); };
    auto items = keyboardSoundsItems(in);
    items[0].toggle(true);
    items[1].children[0].toggle(true);
    items[2].children[0].run();
    EXPECT_EQ(calls, (std::vector<QString>{"on", "switch blue", "favourite f1"}));
}

TEST(TrackpadGesturesMenuItems, TogglesAndHapticPicker) {
    TrackpadGesturesMenuInput in;
    in.isOn = true;
    in.haptics = TrackpadGesturesMenuInput::Haptics::strong;
    std::optional<TrackpadGesturesMenuInput::Haptics> chosen;
    in.setHaptics = [&](auto h) { chosen = h; };
    auto items = trackpadGesturesItems(in);
    EXPECT_EQ(titles(items), (QStringList{"Trackpad Gestures", "Keyboard Backlight Edge", "Haptic Feedback"}));
    EXPECT_TRUE(items[0].checked);
    EXPECT_FALSE(items[1].checked);
    EXPECT_FALSE(items[0].shortcut);
    EXPECT_EQ(titles(items[2].children), (QStringList{"Off", "Light", "Medium", "Strong"}));
    EXPECT_TRUE(items[2].children[3].checked);
    items[2].children[1].toggle(true);
    EXPECT_EQ(chosen, TrackpadGesturesMenuInput::Haptics::light);
}

TEST(CleanKeyboardMenuItems, DisabledWhileCleaning) {
    CleanKeyboardMenuInput in;
    EXPECT_TRUE(cleanKeyboardItems(in)[0].enabled);
    EXPECT_FALSE(cleanKeyboardItems(in)[0].shortcut);
    in.cleaning = true;
    auto items = cleanKeyboardItems(in);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "Clean Keyboard");
    EXPECT_FALSE(items[0].enabled);
}

} // namespace
} // namespace vantrel
