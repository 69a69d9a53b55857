#include "kit/services/shortcuts/shortcut_recorder.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/qt_key_translation.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "kit/testing/test_environment.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/input/sim_keyboard_layouts.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace modifier;

const std::uint64_t kHyperFlags = kControl | kOption | kCommand;
const Qt::KeyboardModifiers kHyperQt = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

struct ShortcutRecorderTest : ::testing::Test {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts{loop};
    SimHotKeyService service{loop};
    ShortcutRegistry registry{service};
    ShortcutRecorder recorder{&layouts};
    std::optional<KeyCombo> stored;
    int suspended = 0;
    int resumed = 0;

    void SetUp() override {
        recorder.setOnShortcutChanged([this](const std::optional<KeyCombo>& c) { stored = c; });
        recorder.setOnSuspend([this] { ++suspended; });
        recorder.setOnResume([this] { ++resumed; });
        recorder.setValidate([this](const KeyCombo& c) { return registry.problem(c, {}, QStringLiteral("Self")); });
    }

    QPushButton* recordButton() { return recorder.findChild<QPushButton*>("recordButton"); }
    QToolButton* clearButton() { return recorder.findChild<QToolButton*>("clearButton"); }
    QPushButton* defaultButton() { return recorder.findChild<QPushButton*>("defaultButton"); }
    QLabel* messageLabel() { return recorder.findChild<QLabel*>("messageLabel"); }

    void type(int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
        QKeyEvent event(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(recordButton(), &event);
    }
};

TEST_F(ShortcutRecorderTest, RecordsACombinationFromQtKeys) {
    recordButton()->click();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(recordButton()->text(), "Press a shortcut");
    EXPECT_EQ(recordButton()->toolTip(), QStringLiteral("Press keys with ⌘, ⌃ or ⌥. Esc cancels."));
    EXPECT_TRUE(clearButton()->isHidden());

    type(Qt::Key_K, kHyperQt, "k");
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (KeyCombo{keycode::kK, kHyperFlags, "K"}));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(recordButton()->text(), QStringLiteral("⌃⌥⌘K"));
    EXPECT_EQ(recordButton()->toolTip(), "Click to record a new shortcut");
    EXPECT_FALSE(clearButton()->isHidden());
}

TEST_F(ShortcutRecorderTest, ShiftAloneAsksForAModifierAndEscapeKeepsTheOldShortcut) {
    const KeyCombo old{keycode::kJ, kHyperFlags, "J"};
    recorder.setShortcut(old);
    recordButton()->click();
    type(Qt::Key_A, Qt::ShiftModifier, "A");
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.message(), ShortcutRecorder::kIncludeModifierMessage);
    EXPECT_EQ(messageLabel()->text(), QStringLiteral("Include ⌘, ⌃ or ⌥, so the shortcut doesn't fire while you type."));
    type(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.shortcut(), old);
    EXPECT_FALSE(stored) << "nothing written";
    EXPECT_EQ(resumed, 1);
}

TEST_F(ShortcutRecorderTest, EveryRefusalIsShownAndRecordingGoesOn) {
    registry.addOwner("Keep Awake", [] { return KeyCombo{keycode::kK, kHyperFlags, "K"}; });
    registry.addOwner("Self", [] { return KeyCombo{keycode::kS, kHyperFlags, "S"}; });
    service.setSymbolicHotKeys(QVariantList{QVariantMap{{"kHISymbolicHotKeyCode", 49},
                                                        {"kHISymbolicHotKeyModifiers", int(carbon::kCommand)},
                                                        {"kHISymbolicHotKeyEnabled", true}}});
    service.holdByOtherApp(keycode::kSpace, kControl | kOption, "Launcher");
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::ShiftModifier, "A", QStringLiteral("Include ⌘, ⌃ or ⌥, so the shortcut doesn't fire while you type.")},
        {Qt::Key_K, kHyperQt, "k", QStringLiteral("⌃⌥⌘K is already Vantrel's Keep Awake shortcut. Try a different one.")},
        {Qt::Key_Tab, Qt::MetaModifier, "\t", QStringLiteral("⌘Tab switches between apps in macOS. Try a different one.")},
        {Qt::Key_Backtab, Qt::MetaModifier | Qt::ShiftModifier, "", QStringLiteral("⇧⌘Tab switches between apps in macOS. Try a different one.")},
        {Qt::Key_A, Qt::ControlModifier, "", QStringLiteral("⌃A moves the cursor in text fields. Add ⌥ or ⌘ to it.")},
        {Qt::Key_Space, Qt::AltModifier, " ", QStringLiteral("⌥Space types a character, so you couldn't type it any more. Add ⌘ or ⌃ to it.")},
        {Qt::Key_E, Qt::AltModifier, "", QStringLiteral("⌥E types a character, so you couldn't type it any more. Add ⌘ or ⌃ to it.")},
        {Qt::Key_5, Qt::MetaModifier, "5", QStringLiteral("⌘5 is used inside apps (most use ⌘ with a letter or number). Add ⌃ or ⌥ to it.")},
        {Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier, "A", QStringLiteral("⇧⌘A is used inside apps (many use ⇧⌘ with a letter). Add ⌃ or ⌥ to it.")},
        {Qt::Key_Space, Qt::MetaModifier, " ", QStringLiteral("⌘Space is already used by macOS. Try a different one.")},
        {Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier, " ", QStringLiteral("⌃⌥Space is already used by another app. Try a different one.")},
    };
    recordButton()->click();
    for (const auto& c : cases) {
        type(c.key, c.mods, c.text);
        EXPECT_TRUE(recorder.isRecording()) << c.message.toStdString();
        EXPECT_EQ(recorder.message(), c.message);
        EXPECT_EQ(messageLabel()->text(), c.message);
        EXPECT_FALSE(messageLabel()->isHidden());
    }
    EXPECT_FALSE(stored);
    // The caller's own shortcut is not a clash; the last refusal stays visible.
    type(Qt::Key_S, kHyperQt, "s");
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(stored, (KeyCombo{keycode::kS, kHyperFlags, "S"}));
    EXPECT_EQ(recorder.message(), cases[std::size(cases) - 1].message);
}

TEST_F(ShortcutRecorderTest, ClearAndDefaultButtons) {
    const KeyCombo fallback{keycode::kV, kShift | kCommand, "V"};
    recorder.setDefaultShortcut(fallback);
    EXPECT_TRUE(clearButton()->isHidden());
    EXPECT_FALSE(defaultButton()->isHidden());
    EXPECT_EQ(defaultButton()->text(), QStringLiteral("Use ⇧⌘V"));
    int validated = 0;
    recorder.setValidate([&](const KeyCombo&) {
        ++validated;
        return std::optional<QString>("refused");
    });
    defaultButton()->click();
    EXPECT_EQ(stored, fallback) << "the default is taken without a check";
    EXPECT_EQ(validated, 0);
    EXPECT_TRUE(defaultButton()->isHidden()) << "hidden when the shortcut is the default";
    EXPECT_FALSE(clearButton()->isHidden());

    clearButton()->setToolTip({});
    recorder.setClearHelp("No shortcut: open the bar from the menu bar or this page");
    EXPECT_EQ(clearButton()->toolTip(), "No shortcut: open the bar from the menu bar or this page");
    clearButton()->click();
    EXPECT_EQ(stored, std::nullopt);
    EXPECT_EQ(recordButton()->text(), "Record Shortcut");
    EXPECT_FALSE(defaultButton()->isHidden());

    recordButton()->click();
    EXPECT_TRUE(defaultButton()->isHidden()) << "hidden while recording";
    recordButton()->click();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(resumed, 1);
}

TEST_F(ShortcutRecorderTest, AnOwnerSuspendsItsHotKeySoItsOwnShortcutCanBeRecordedAgain) {
    HotKeyRegistry hotKeys(service, loop);
    HotKey hotKey(hotKeys, 2);
    const KeyCombo current{keycode::kK, kHyperFlags, "K"};
    int fired = 0;
    const auto registerCurrent = [&] {
        if (recorder.shortcut()) hotKey.registerCombo(*recorder.shortcut(), true, [&] { ++fired; });
    };
    recorder.setShortcut(current);
    registerCurrent();
    registry.addOwner("Self", [&] { return recorder.shortcut(); });
    recorder.setOnSuspend([&] { hotKey.unregister(); });
    recorder.setOnResume(registerCurrent);

    recordButton()->click();
    EXPECT_FALSE(hotKey.isRegistered());
    type(Qt::Key_K, kHyperQt, "k");
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_FALSE(recorder.message()) << "neither a clash with itself nor with the suspended hot key";
    EXPECT_TRUE(hotKey.isRegistered());
    EXPECT_EQ(hotKey.combo(), current);

    // Without suspending, the app's own registration would look like another app's.
    recorder.setOnSuspend({});
    recordButton()->click();
    type(Qt::Key_K, kHyperQt, "k");
    EXPECT_EQ(recorder.message(), QStringLiteral("⌃⌥⌘K is already used by another app. Try a different one."));
}

TEST_F(ShortcutRecorderTest, DisappearingWhileRecordingStopsIt) {
    recorder.show();
    recordButton()->click();
    recorder.hide();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(resumed, 1);
    // The monitor is gone: keys no longer reach the recorder.
    type(Qt::Key_K, kHyperQt, "k");
    EXPECT_FALSE(stored);
}

TEST_F(ShortcutRecorderTest, DeadKeyLayoutStillLabelsTheKeyPressed) {
    ASSERT_TRUE(layouts.selectInputSource(SimKeyboardLayouts::kGerman));
    recordButton()->click();
    // The German Z position is the US Y key code.
    type(Qt::Key_Z, kHyperQt, "z");
    EXPECT_EQ(stored, (KeyCombo{keycode::kY, kHyperFlags, "Z"}));
}

TEST_F(ShortcutRecorderTest, Screenshot) {
    recorder.setShortcut(KeyCombo{keycode::kK, kHyperFlags, "K"});
    recorder.setDefaultShortcut(KeyCombo{keycode::kV, kShift | kCommand, "V"});
    recorder.resize(520, 80);
    recorder.show();
    recordButton()->click();
    type(Qt::Key_A, Qt::MetaModifier, "a");
    const QString path = QDir(testing::screenshotDir()).filePath("shortcut_recorder.png");
    EXPECT_TRUE(recorder.grab().save(path));
}

TEST(MacKeyPress, TranslatesQtKeys) {
    VirtualMainLoop loop;
    SimKeyboardLayouts layouts(loop);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        std::uint16_t code;
        std::uint64_t flags;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", keycode::kA, 0},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", keycode::k1, kShift},
        {Qt::Key_F5, Qt::MetaModifier, "", keycode::kF5, kCommand},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, "\r", keycode::kReturn, kControl | kOption},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", keycode::kKeypadEnter, kNumericPad},
        {Qt::Key_7, Qt::KeypadModifier, "7", 89, kNumericPad},
        {Qt::Key_Left, Qt::NoModifier, "", keycode::kLeftArrow, 0},
        {Qt::Key_BracketLeft, Qt::NoModifier, "[", keycode::kLeftBracket, 0},
    };
    for (const auto& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
        const auto press = macKeyPress(event, &layouts);
        ASSERT_TRUE(press) << c.key;
        EXPECT_EQ(press->keyCode, c.code) << c.key;
        EXPECT_EQ(press->flags, c.flags) << c.key;
    }
    QKeyEvent unknown(QEvent::KeyPress, Qt::Key_LaunchMail, Qt::NoModifier);
    EXPECT_FALSE(macKeyPress(unknown, &layouts));
    // Without layout data the US positions serve.
    QKeyEvent q(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    EXPECT_EQ(macKeyPress(q, nullptr)->keyCode, keycode::kQ);
    EXPECT_EQ(charactersIgnoringModifiers(keycode::kQ, nullptr), QStringLiteral("q"));
}

} // namespace
} // namespace vantrel
