#include "tools/cursor_spotlight/cursor_spotlight_store.h"

#include "kit/services/input/key_caster.h"
#include "kit/services/shortcuts/hot_key.h"
#include "tools/cursor_spotlight/keystroke_overlay.h"
#include "tools/cursor_spotlight/pointer_watcher.h"
#include "tools/cursor_spotlight/spotlight_layers.h"
#include "tools/cursor_spotlight/spotlight_menu_items.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"
#include "tools/cursor_spotlight/spotlight_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::SpotlightRig;

TEST(CursorSpotlightStore, OnTwiceStartsOnceAndOffTearsDown) {
    SpotlightRig rig;
    int changes = 0;
    QObject::connect(rig.store.get(), &CursorSpotlightStore::changed, [&] { ++changes; });
    rig.store->setOn(true);
    rig.store->setOn(true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(rig.store->overlay().surfaces().size(), 2u);
    EXPECT_EQ(rig.input->pointer().monitorCount(), 1u);
    EXPECT_EQ(rig.store->statusLine(), QStringLiteral("On \u00B7 Halo"));
    rig.store->setOn(false);
    EXPECT_TRUE(rig.store->overlay().surfaces().empty());
    EXPECT_EQ(rig.input->pointer().monitorCount(), 0u);
    EXPECT_EQ(rig.store->statusLine(), QStringLiteral("Off"));
}

TEST(CursorSpotlightStore, PointerMovesAndClicksReachTheSurfaceUnderThem) {
    SpotlightRig rig;
    rig.store->setOn(true);
    rig.move(1200, 100); // global (1200, 100) is screen (1200, 700); the second screen starts at (1000, 200)
    auto& surfaces = rig.store->overlay().surfaces();
    EXPECT_FALSE(surfaces[0].layers->pointer);
    ASSERT_TRUE(surfaces[1].layers->pointer);
    EXPECT_EQ(*surfaces[1].layers->pointer, QPointF(200, 500));
    rig.click(0, 1200, 100);
    EXPECT_EQ(surfaces[1].layers->pulseCount(), 1u);
}

TEST(CursorSpotlightStore, OffWhileIdleHiddenThenOnShowsAtOnce) {
    SpotlightRig rig;
    auto settings = rig.store->settings();
    settings.style.hidesWhenIdle = true;
    settings.style.idleSeconds = 2;
    rig.store->setSettings(settings);
    rig.store->setOn(true);
    rig.loop.advance(2.1);
    EXPECT_FALSE(rig.store->overlay().surfaces()[0].layers->isPresent());
    rig.store->setOn(false);
    rig.store->setOn(true);
    for (auto& surface : rig.store->overlay().surfaces()) {
        EXPECT_TRUE(surface.layers->isPresent());
        EXPECT_FALSE(surface.layers->isFading());
    }
}

TEST(CursorSpotlightStore, NextModeWhileOffSavesAndMenuShowsIt) {
    SpotlightRig rig;
    rig.store->nextMode();
    EXPECT_FALSE(rig.store->isOn());
    EXPECT_EQ(CursorSpotlightSettings::load(rig.defaults).style.mode, SpotlightMode::spotlight);
    const auto items = cursorSpotlightMenuItems(*rig.store);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].title, QStringLiteral("Cursor Spotlight"));
    EXPECT_EQ(items[0].shortcut, CursorSpotlightSettings::defaultShortcut());
    EXPECT_TRUE(items[1].exclusive);
    EXPECT_TRUE(items[1].children[1].checked);
    const int writes = rig.defaults.writes;
    items[1].children[1].toggle(true); // the current mode again
    EXPECT_EQ(rig.defaults.writes, writes);
}

TEST(CursorSpotlightStore, ColourChangeLeavesTapAndHotKeysAlone) {
    SpotlightRig rig;
    auto settings = rig.store->settings();
    settings.keystrokes.isOn = true;
    rig.store->setSettings(settings);
    rig.store->setOn(true);
    ASSERT_TRUE(rig.store->keyCaster().tap().isRunning());
    const auto hotKeyId = rig.store->hotKey().isRegistered();
    const std::size_t taps = rig.input->eventTaps().tapCount();
    settings = rig.store->settings();
    settings.style.haloColor = {0, 0, 1, 1};
    rig.store->setSettings(settings);
    EXPECT_TRUE(rig.store->keyCaster().tap().isRunning());
    EXPECT_EQ(rig.input->eventTaps().tapCount(), taps);
    EXPECT_EQ(rig.store->hotKey().isRegistered(), hotKeyId);
    EXPECT_EQ(rig.store->overlay().surfaces()[0].layers->style().haloColor, (RGBA{0, 0, 1, 1}));
}

TEST(CursorSpotlightStore, ScreenAddedWhileOnGetsItsSurface) {
    SpotlightRig rig;
    rig.displays->connect(DisplayInfo{3, std::nullopt, QRectF(-500, 0, 500, 400), QRectF(-500, 0, 500, 400), 1});
    rig.loop.runPending();
    EXPECT_TRUE(rig.store->overlay().surfaces().empty());
    rig.store->setOn(true);
    rig.displays->connect(DisplayInfo{4, std::nullopt, QRectF(0, 800, 500, 400), QRectF(0, 800, 500, 400), 1});
    rig.loop.runPending();
    EXPECT_EQ(rig.store->overlay().surfaces().size(), 4u);
}

TEST(CursorSpotlightStore, KeysWithoutInputMonitoringAskOncePerAttempt) {
    SpotlightRig rig(/*inputMonitoring=*/false);
    auto settings = rig.store->settings();
    settings.keystrokes.isOn = true;
    rig.store->setSettings(settings); // while off: the flag, no request
    EXPECT_TRUE(rig.store->keysNeedPermission());
    EXPECT_EQ(rig.permissions->requests().size(), 0);
    rig.store->setOn(true);
    EXPECT_TRUE(rig.store->keysNeedPermission());
    EXPECT_EQ(rig.permissions->requests().size(), 1);
    EXPECT_EQ(rig.store->overlay().surfaces().size(), 2u) << "the spotlight runs without keys";
}

TEST(CursorSpotlightStore, KeysShowAsChipsButNotUnderSecureInput) {
    SpotlightRig rig;
    auto settings = rig.store->settings();
    settings.keystrokes.isOn = true;
    rig.store->setSettings(settings);
    rig.store->setOn(true);
    rig.input->eventTaps().setSecureInput(true);
    rig.input->eventTaps().inject(PlatformEvent::keyDown(1, 0x100000));
    rig.input->eventTaps().drainTapThreads();
    rig.loop.runPending();
    EXPECT_TRUE(rig.store->keyOverlay().entries().empty());
    rig.input->eventTaps().setSecureInput(false);
    rig.input->eventTaps().inject(PlatformEvent::keyDown(1, 0x100000));
    rig.input->eventTaps().drainTapThreads();
    rig.loop.runPending();
    EXPECT_EQ(rig.store->keyOverlay().entries().size(), 1u);
}

TEST(CursorSpotlightStore, TakenShortcutGetsTheFixedSentence) {
    SpotlightRig rig;
    rig.input->hotKeys().holdByOtherApp(5, 0x1C0000, QStringLiteral("Other"));
    auto settings = rig.store->settings();
    settings.shortcut = KeyCombo{5, 0x1C0000, QStringLiteral("G")};
    rig.store->setSettings(settings);
    EXPECT_EQ(rig.store->shortcutProblem(),
              QStringLiteral("⌃⌥⌘G is already used by another app or by macOS. Choose a different shortcut."));
    EXPECT_FALSE(rig.store->hotKey().isRegistered());
    EXPECT_FALSE(cursorSpotlightMenuItems(*rig.store)[0].shortcut);
}

TEST(CursorSpotlightStore, ReduceMotionWhileOffUpdatesTheFlagOnly) {
    SpotlightRig rig;
    rig.workspace.setReduceMotion(true);
    EXPECT_TRUE(rig.store->reduceMotion());
    rig.store->setOn(true);
    EXPECT_TRUE(rig.store->overlay().surfaces()[0].layers->reduceMotion);
}

} // namespace
} // namespace vantrel
