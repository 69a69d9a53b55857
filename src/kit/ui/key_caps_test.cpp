// Key caps offscreen: what they show and speak, and that they never truncate.
#include "kit/ui/key_caps.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"
#include "platform/input/sim_keyboard_layouts.h"

#include <QHBoxLayout>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

constexpr std::uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000;

TEST(KeyCaps, ShowTheCombinationAndSpeakIt) {
    VirtualMainLoop loop;
    SimKeyboardLayouts us(loop);
    struct Case {
        KeyCombo combo;
        const KeyboardLayouts* layouts;
        QString text;
        QStringList caps;
        QString spoken;
    };
    const std::vector<Case> cases = {
        {{40, kControl | kOption, "k"}, &us, "⌃⌥K", {"⌃", "⌥", "K"}, "Control Option K"},
        {{96, 0, "F5"}, &us, "F5", {"F5"}, "F5"},
        {{200, kCommand, "ß"}, nullptr, "⌘ß", {"⌘", "ß"}, "Command ß"},
        {{36, kShift | kCommand | 0x10000, "↩"}, &us, "⇧⌘↩", {"⇧", "⌘", "↩"}, "Shift Command Return"},
    };
    for (const Case& c : cases) {
        KeyCaps caps(c.combo, true, c.layouts);
        KeyCapRow row(c.combo, c.layouts);
        EXPECT_EQ(caps.text(), c.text);
        EXPECT_EQ(caps.accessibleName(), c.spoken);
        EXPECT_EQ(row.labels(), c.caps);
        EXPECT_EQ(row.accessibleName(), c.spoken);
    }
}

TEST(KeyCaps, ALongLabelWidensTheCapInBothSizes) {
    const KeyCombo shortKey{1, kCommand, "S"};
    const KeyCombo longKey{200, kCommand, "Forward Delete Long"};
    for (bool compact : {true, false}) {
        KeyCaps a(shortKey, compact, nullptr), b(longKey, compact, nullptr);
        EXPECT_GT(b.sizeHint().width(), a.sizeHint().width());
        EXPECT_GE(b.sizeHint().width(), QFontMetrics(b.font()).horizontalAdvance(b.text()) + (compact ? 12 : 16));
    }
    KeyCapRow row(longKey, nullptr);
    EXPECT_GE(row.sizeHint().width(), QFontMetrics(row.font()).horizontalAdvance("Forward Delete Long") + 14);

    QWidget sheet;
    auto* layout = new QHBoxLayout(&sheet);
    layout->addWidget(new KeyCaps({1, kOption | kCommand, "s"}, true, nullptr));
    layout->addWidget(new KeyCaps({1, kOption | kCommand, "s"}, false, nullptr));
    layout->addWidget(new KeyCapRow({1, kControl | kOption | kShift | kCommand, "s"}, nullptr));
    layout->addWidget(new KeyCapRow(longKey, nullptr));
    testing::showAt(&sheet, 640);
    testing::saveScreenshot(&sheet, "key_caps");
}

} // namespace
} // namespace vantrel
