#include "kit/services/input/key_caster.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/input/key_combo_label.h"
#include "kit/services/input/synthetic_event.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_keyboard_layouts.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace modifier;

TEST(KeyComboLabel, LabelsOnAUSLayout) {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts(loop);
    struct Case {
        std::uint16_t code;
        std::uint64_t flags;
        QString label;
    };
    const Case cases[] = {
        {keycode::kC, kCommand, QStringLiteral("⌘ C")},
        {keycode::kA, kShift, "A"},
        {keycode::kTab, kShift, QStringLiteral("⇧ ⇥")},
        {keycode::kA, kOption, QStringLiteral("⌥ a")},
        {keycode::kReturn, 0, QStringLiteral("↩")},
        {keycode::kA, kCommand | kShift, QStringLiteral("⇧ ⌘ A")},
        {keycode::kReturn, kShift, QStringLiteral("⇧ ↩")},
        {keycode::kSpace, kCommand, QStringLiteral("⌘ SPACE")},
        {keycode::kA, kControl | kOption | kShift | kCommand, QStringLiteral("⌃ ⌥ ⇧ ⌘ A")},
        {keycode::k1, kShift, "!"},
        {keycode::k1, kShift | kControl, QStringLiteral("⌃ ⇧ !")},
        {keycode::kF13, 0, "?"},
        {0x7F0, kCommand, QStringLiteral("⌘ ?")},
        {keycode::kKeypadEnter, 0, QStringLiteral("⌤")},
        {keycode::kCapsLock, 0, QStringLiteral("⇪")},
        {keycode::kE, kOption, QStringLiteral("⌥ e")},
    };
    for (const auto& c : cases) EXPECT_EQ(keyComboLabel(&layouts, c.code, c.flags), c.label) << c.code;
    EXPECT_EQ(keyComboLabel(nullptr, keycode::kA, 0), "?");
    ASSERT_TRUE(layouts.selectInputSource(SimKeyboardLayouts::kGerman));
    EXPECT_EQ(keyComboLabel(&layouts, keycode::kY, kCommand), QStringLiteral("⌘ Z"));
}

struct KeyCasterTest : ::testing::Test {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts{loop};
    SimEventTaps taps;
    KeyCaster caster{taps, loop, &layouts};
    QStringList labels;

    void SetUp() override {
        caster.onKey = [this](const QString& label) { labels << label; };
        ASSERT_TRUE(caster.tap().start());
    }
    void TearDown() override { caster.stop(); }

    // Plays a recorded sequence through the pipeline and collects the labels.
    QStringList play(const std::vector<PlatformEvent>& events) {
        labels.clear();
        for (const auto& e : events) taps.inject(e);
        taps.drainTapThreads();
        loop.runPending();
        return labels;
    }
};

std::vector<PlatformEvent> recordedSession() {
    using E = PlatformEvent;
    return {
        E::flagsChanged(keycode::kCommand, kCommand),            // ⌘ down: no label
        E::keyDown(keycode::kS, kCommand), E::keyUp(keycode::kS, kCommand),
        E::keyDown(keycode::kS, kCommand, true),                 // auto-repeat: dropped
        E::flagsChanged(keycode::kCommand, 0),                   // ⌘ up
        E::keyDown(keycode::kH, 0), E::keyUp(keycode::kH),       // a letter alone
        E::flagsChanged(keycode::kShift, kShift),
        E::keyDown(keycode::kI, kShift), E::keyUp(keycode::kI),  // shift-letter
        E::flagsChanged(keycode::kShift, 0),
        E::keyDown(keycode::kSpace, 0),                          // space alone
        E::keyDown(keycode::kReturn, 0),                         // standalone key
        E::keyDown(keycode::kEscape, 0),
        E::keyDown(keycode::kF5, 0),
        E::keyDown(keycode::kF20, 0),
        E::keyDown(keycode::kPageDown, 0),
        E::keyDown(keycode::kUpArrow, kFunction | kNumericPad),
        E::keyDown(keycode::kK, kControl | kOption),
        E::keyDown(keycode::kE, kOption),                        // a dead key with option: named unmodified
        E::keyDown(keycode::kCapsLock, kCapsLock),               // modifier key as a key-down
        E::mouseDown(0), E::mouseUp(0), E::mouseDown(4),
    };
}

TEST_F(KeyCasterTest, ShortcutsFilterLabelsShortcutsAndStandaloneKeysOnly) {
    caster.filter = KeystrokeStyle::Filter::shortcuts;
    EXPECT_EQ(play(recordedSession()),
              (QStringList{QStringLiteral("⌘ S"), QStringLiteral("↩"), QStringLiteral("⎋"), "F5", "?",
                           QStringLiteral("⇟"), QStringLiteral("↑"), QStringLiteral("⌃ ⌥ K"), QStringLiteral("⌥ e")}));
}

TEST_F(KeyCasterTest, AllFilterLabelsEveryKeyButTheModifiers) {
    caster.filter = KeystrokeStyle::Filter::all;
    EXPECT_EQ(play(recordedSession()),
              (QStringList{QStringLiteral("⌘ S"), "h", "I", "Space", QStringLiteral("↩"), QStringLiteral("⎋"), "F5",
                           "?", QStringLiteral("⇟"), QStringLiteral("↑"), QStringLiteral("⌃ ⌥ K"),
                           QStringLiteral("⌥ e")}));
}

TEST_F(KeyCasterTest, FilterChangeTakesEffectWithTheNextPress) {
    EXPECT_EQ(play({PlatformEvent::keyDown(keycode::kA, 0)}), QStringList{});
    caster.filter = KeystrokeStyle::Filter::all;
    EXPECT_EQ(play({PlatformEvent::keyDown(keycode::kA, 0)}), QStringList{"a"});
    EXPECT_TRUE(caster.tap().isRunning());
}

TEST_F(KeyCasterTest, TheAppsOwnPostedKeysAreLabelledToo) {
    postSyntheticEvent(taps, PlatformEvent::keyDown(keycode::kV, kCommand));
    taps.drainTapThreads();
    loop.runPending();
    EXPECT_EQ(labels, QStringList{QStringLiteral("⌘ V")});
}

TEST_F(KeyCasterTest, LabelsFollowTheCurrentLayout) {
    ASSERT_TRUE(layouts.selectInputSource(SimKeyboardLayouts::kGerman));
    EXPECT_EQ(play({PlatformEvent::keyDown(keycode::kY, kCommand)}), QStringList{QStringLiteral("⌘ Z")});
}

TEST_F(KeyCasterTest, StopEndsLabelsAndNothingQueuedReachesAGoneCaster) {
    caster.stop();
    EXPECT_FALSE(caster.tap().isRunning());
    EXPECT_EQ(play({PlatformEvent::keyDown(keycode::kS, kCommand)}), QStringList{});

    auto other = std::make_unique<KeyCaster>(taps, loop, &layouts);
    int calls = 0;
    other->onKey = [&](const QString&) { ++calls; };
    ASSERT_TRUE(other->tap().start());
    taps.inject(PlatformEvent::keyDown(keycode::kS, kCommand));
    taps.drainTapThreads();
    other.reset(); // a press is queued on the main loop for a caster now gone
    loop.runPending();
    EXPECT_EQ(calls, 0);
}

TEST(KeyCaster, StopOnANeverUsedCasterDoesNothing) {
    VirtualMainLoop loop;
    SimEventTaps taps;
    KeyCaster caster(taps, loop, nullptr);
    caster.stop();
    EXPECT_FALSE(caster.tap().isRunning());
    EXPECT_EQ(taps.tapCount(), 0u);
}

} // namespace
} // namespace vantrel
