#include "platform/input/sim_keyboard_layouts.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/key_codes.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Action = KeyboardLayouts::KeyAction;
constexpr auto kShift = KeyboardLayouts::kShiftState;
constexpr auto kOption = KeyboardLayouts::kOptionState;

QString display(const SimKeyboardLayouts& layouts, std::uint16_t code, std::uint32_t state = 0) {
    std::uint32_t dead = 0;
    return layouts.translate(code, Action::Display, state, dead).value_or(QStringLiteral("<none>"));
}

TEST(SimKeyboardLayouts, TranslatesKeysPerLayout) {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts(loop);
    struct Case {
        const char* layout;
        std::uint16_t code;
        std::uint32_t state;
        QString text;
    };
    const Case cases[] = {
        {SimKeyboardLayouts::kUS, keycode::kA, 0, "a"},
        {SimKeyboardLayouts::kUS, keycode::kA, kShift, "A"},
        {SimKeyboardLayouts::kUS, keycode::k2, kShift, "@"},
        {SimKeyboardLayouts::kUS, keycode::kA, KeyboardLayouts::kCapsLockState, "A"},
        {SimKeyboardLayouts::kUS, keycode::kS, kOption, QStringLiteral("ß")},
        {SimKeyboardLayouts::kUS, keycode::kE, kOption, QStringLiteral("´")},
        {SimKeyboardLayouts::kUS, keycode::kReturn, 0, "\r"},
        {SimKeyboardLayouts::kUS, 0x7F0, 0, ""},
        {SimKeyboardLayouts::kBritish, keycode::k3, kShift, QStringLiteral("£")},
        {SimKeyboardLayouts::kBritish, keycode::kIsoSection, 0, QStringLiteral("§")},
        {SimKeyboardLayouts::kGerman, keycode::kZ, 0, "y"},
        {SimKeyboardLayouts::kGerman, keycode::kY, 0, "z"},
        {SimKeyboardLayouts::kGerman, keycode::kSemicolon, 0, QStringLiteral("ö")},
        {SimKeyboardLayouts::kGerman, keycode::kIsoSection, 0, "^"},
        {SimKeyboardLayouts::kGerman, keycode::kL, kOption, "@"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(layouts.selectInputSource(c.layout));
        EXPECT_EQ(display(layouts, c.code, c.state), c.text) << c.layout << " " << c.code;
    }
}

TEST(SimKeyboardLayouts, DeadKeysComposeWhenTyping) {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts(loop, SimKeyboardLayouts::kGerman);
    std::uint32_t dead = 0;
    EXPECT_EQ(layouts.translate(keycode::kIsoSection, Action::Down, 0, dead), QString());
    EXPECT_NE(dead, 0u);
    EXPECT_EQ(layouts.translate(keycode::kE, Action::Down, 0, dead), QStringLiteral("ê"));
    EXPECT_EQ(dead, 0u);
    // A dead key followed by a letter it cannot carry types both.
    layouts.translate(keycode::kEqual, Action::Down, 0, dead);
    EXPECT_EQ(layouts.translate(keycode::kX, Action::Down, 0, dead), QStringLiteral("´x"));
    // Followed by Space it types the accent alone.
    layouts.translate(keycode::kEqual, Action::Down, 0, dead);
    EXPECT_EQ(layouts.translate(keycode::kSpace, Action::Down, 0, dead), QStringLiteral("´"));
}

TEST(SimKeyboardLayouts, ChangingTheSourceNotifiesObserversOnTheMainLoop) {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts(loop);
    int calls = 0;
    const int kept = layouts.addInputSourceObserver([&] { ++calls; });
    const int removed = layouts.addInputSourceObserver([&] { calls += 100; });
    EXPECT_FALSE(layouts.selectInputSource("com.apple.keylayout.Klingon"));
    EXPECT_TRUE(layouts.selectInputSource(SimKeyboardLayouts::kBritish));
    EXPECT_TRUE(layouts.selectInputSource(SimKeyboardLayouts::kBritish)); // unchanged: no news
    layouts.removeInputSourceObserver(removed);
    EXPECT_EQ(calls, 0);
    loop.runPending();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layouts.currentInputSourceID(), SimKeyboardLayouts::kBritish);
    layouts.removeInputSourceObserver(kept);
}

TEST(SimKeyboardLayouts, MissingLayoutDataGivesNoTranslation) {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts(loop);
    layouts.setLayoutDataMissing(true);
    std::uint32_t dead = 0;
    EXPECT_FALSE(layouts.translate(keycode::kA, Action::Display, 0, dead));
}

} // namespace
} // namespace vantrel
