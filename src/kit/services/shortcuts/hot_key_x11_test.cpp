// Hot keys on a real X server: Xvfb with openbox, keys sent through XTEST.
#include "kit/base/qt_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/input/key_codes.h"
#include "platform/input/x11_hot_key_service.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace modifier;
using testing::X11TestDisplay;

struct X11HotKeyTest : ::testing::Test {
    X11TestDisplay display;
    std::unique_ptr<X11Connection> connection;
    std::unique_ptr<X11HotKeyService> service;
    QtMainLoop loop;
    std::unique_ptr<HotKeyRegistry> registry;

    void SetUp() override {
        ASSERT_TRUE(display.isReady()) << display.problem().toStdString();
        connection = X11Connection::open(display.displayName());
        ASSERT_TRUE(connection);
        service = std::make_unique<X11HotKeyService>(*connection);
        registry = std::make_unique<HotKeyRegistry>(*service, loop);
    }
    void TearDown() override {
        registry.reset();
        service.reset();
    }
};

TEST_F(X11HotKeyTest, ARegisteredShortcutFiresWhenTheKeysArePressedAlsoWithLockKeysOn) {
    struct Case {
        const char* name;
        KeyCombo combo;
    };
    const Case cases[] = {
        {"control-option-command K", {keycode::kK, kControl | kOption | kCommand, QStringLiteral("K")}},
        {"shift-command F5", {keycode::kF5, kShift | kCommand, QStringLiteral("F5")}},
        {"control space", {keycode::kSpace, kControl, QStringLiteral("Space")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HotKey hotKey(*registry, 700);
        int fired = 0;
        ASSERT_TRUE(hotKey.registerCombo(c.combo, true, [&] { ++fired; })) << hotKey.lastStatus();

        display.tapKey(c.combo.keyCode, c.combo.modifiers);
        EXPECT_TRUE(X11TestDisplay::waitFor([&] { return fired == 1; }));

        constexpr std::uint16_t kNumLock = 71; // the keypad's Clear key
        display.toggleLock(keycode::kCapsLock);
        display.tapKey(c.combo.keyCode, c.combo.modifiers);
        EXPECT_TRUE(X11TestDisplay::waitFor([&] { return fired == 2; })) << "with Caps Lock on";
        display.toggleLock(kNumLock);
        display.tapKey(c.combo.keyCode, c.combo.modifiers);
        EXPECT_TRUE(X11TestDisplay::waitFor([&] { return fired == 3; })) << "with Caps Lock and Num Lock on";
        display.toggleLock(keycode::kCapsLock);
        display.tapKey(c.combo.keyCode, c.combo.modifiers);
        EXPECT_TRUE(X11TestDisplay::waitFor([&] { return fired == 4; })) << "with Num Lock on";
        display.toggleLock(kNumLock);

        // The same key without its modifiers is no hot key.
        display.tapKey(c.combo.keyCode, 0);
        display.sync();
        X11TestDisplay::waitFor([] { return false; }, 0.05);
        EXPECT_EQ(fired, 4);
    }
}

TEST_F(X11HotKeyTest, UnregisteringReleasesTheKeysForOtherClients) {
    const KeyCombo combo{keycode::kJ, kControl | kOption, QStringLiteral("J")};
    {
        HotKey hotKey(*registry, 701);
        ASSERT_TRUE(hotKey.registerCombo(combo, true, [] {}));
        EXPECT_FALSE(display.grabKey(combo.keyCode, combo.modifiers)) << "held by the app";
    }
    connection->sync();
    EXPECT_TRUE(display.grabKey(combo.keyCode, combo.modifiers));
}

TEST_F(X11HotKeyTest, ACombinationAnotherClientHoldsIsRefusedAsHeldElsewhere) {
    const KeyCombo combo{keycode::kL, kControl | kCommand, QStringLiteral("L")};
    ASSERT_TRUE(display.grabKey(combo.keyCode, combo.modifiers));

    HotKey hotKey(*registry, 702);
    EXPECT_FALSE(hotKey.registerCombo(combo, true, [] {}));
    EXPECT_EQ(hotKey.lastStatus(), hotkeystatus::kExists);

    ShortcutRegistry shortcuts(*service);
    EXPECT_EQ(shortcuts.problem(combo, {}, std::nullopt), QStringLiteral("⌃⌘L is already used by another app. Try a different one."));
    // A free combination passes, and the trial leaves no grab behind.
    const KeyCombo free{keycode::kM, kControl | kCommand, QStringLiteral("M")};
    EXPECT_EQ(shortcuts.problem(free, {}, std::nullopt), std::nullopt);
    connection->sync();
    EXPECT_TRUE(display.grabKey(free.keyCode, free.modifiers));
}

} // namespace
} // namespace vantrel
