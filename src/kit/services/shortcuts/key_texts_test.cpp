#include "kit/services/shortcuts/key_texts.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/sim_keyboard_layouts.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

constexpr std::uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000;

TEST(KeyTexts, WriteCombinationsCompactlyAsCapsAndSpoken) {
    VirtualMainLoop loop;
    SimKeyboardLayouts us(loop);
    struct Case {
        KeyCombo combo;
        const KeyboardLayouts* layouts;
        QString compact;
        QStringList caps;
        QString spoken;
    };
    const std::vector<Case> cases = {
        {{1, kOption | kCommand, "s"}, &us, "⌥⌘S", {"⌥", "⌘", "S"}, "Option Command S"},
        {{36, kControl | kShift, "↩"}, &us, "⌃⇧↩", {"⌃", "⇧", "↩"}, "Control Shift Return"},
        {{96, 0, "F5"}, &us, "F5", {"F5"}, "F5"},
        // The layout can't name the key: the stored label, case kept.
        {{200, kCommand, "ü"}, nullptr, "⌘ü", {"⌘", "ü"}, "Command ü"},
        // Caps lock, function and keypad bits add nothing.
        {{1, kCommand | 0x10000 | 0x800000 | 0x200000, "s"}, &us, "⌘S", {"⌘", "S"}, "Command S"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keytext::compactText(c.combo, c.layouts), c.compact);
        EXPECT_EQ(keytext::capLabels(c.combo, c.layouts), c.caps);
        EXPECT_EQ(keytext::spokenText(c.combo, c.layouts), c.spoken);
    }
    EXPECT_EQ(keytext::modifierSymbols(kShift | kControl | kOption | kCommand), QStringLiteral("⌃⌥⇧⌘"));
}

} // namespace
} // namespace vantrel
