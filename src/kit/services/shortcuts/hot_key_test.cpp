#include "kit/services/shortcuts/hot_key.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_hot_key_service.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace modifier;

const KeyCombo kCombo{keycode::kK, kControl | kOption | kCommand, "K"};
const std::uint64_t kFlags = kControl | kOption | kCommand;

struct HotKeyTest : ::testing::Test {
    VirtualMainLoop loop;
    SimHotKeyService service{loop};
    SimEventTaps taps{&service};
    HotKeyRegistry registry{service, loop};

    void press(bool repeat = false) { taps.inject(PlatformEvent::keyDown(keycode::kK, kFlags, repeat)); }
    void release() { taps.inject(PlatformEvent::keyUp(keycode::kK, kFlags)); }
};

TEST_F(HotKeyTest, HeldKeyFiresOnceAndReleaseMakesTheNextPressFire) {
    HotKey hotKey(registry, 710);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    EXPECT_EQ(fired, 0);

    press();
    loop.runPending();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(hotKey.isDown());
    // Auto-repeats arrive while the key is held, each within 0.75 s of the one before.
    for (int i = 0; i < 6; ++i) {
        loop.advance(0.5);
        press(true);
        loop.runPending();
    }
    EXPECT_EQ(fired, 1) << "held for 3 s: still one action";
    release();
    loop.runPending();
    EXPECT_FALSE(hotKey.isDown());
    EXPECT_EQ(fired, 1);

    // A press after a release fires at once, even within 0.75 s.
    loop.advance(0.1);
    press();
    release();
    loop.runPending();
    EXPECT_EQ(fired, 2);
}

TEST_F(HotKeyTest, ASecondPressWhileHeldWithinTheWindowIsIgnoredButNotAfterIt) {
    HotKey hotKey(registry, 2);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    press();
    loop.advance(0.7);
    press(true);
    loop.runPending();
    EXPECT_EQ(fired, 1);
    loop.advance(0.8);
    press(true);
    loop.runPending();
    EXPECT_EQ(fired, 2);
}

TEST_F(HotKeyTest, WithoutRepeatSuppressionEveryPressRuns) {
    HotKey hotKey(registry, 2);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, false, [&] { ++fired; }));
    press();
    press(true);
    press(true);
    loop.runPending();
    EXPECT_EQ(fired, 3);
}

TEST_F(HotKeyTest, ActionRunsOnTheMainLoopAfterTheHandlerReturns) {
    HotKey hotKey(registry, 2);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    EXPECT_TRUE(registry.isHandlerInstalled());
    press();
    EXPECT_EQ(fired, 0);
    loop.runPending();
    EXPECT_EQ(fired, 1);
}

TEST_F(HotKeyTest, IdsCountUpFromTheFirstAndAreNeverReused) {
    std::vector<std::unique_ptr<HotKey>> keys;
    for (int i = 0; i < 100; ++i) keys.push_back(std::make_unique<HotKey>(registry, 1));
    EXPECT_EQ(keys.front()->id(), 100000u);
    EXPECT_EQ(keys.back()->id(), 100099u);
    keys.clear();
    EXPECT_EQ(HotKey(registry, 1).id(), 100100u);
}

TEST_F(HotKeyTest, RegistrationUsesTheSignatureAndIdAndReplacesTheEarlierOne) {
    HotKey hotKey(registry, 4);
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [] {}));
    // Registering the same combination again first removes the old registration.
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [] {}));
    const auto regs = service.registrations();
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(regs[0].id.signature, fourCharCode("VNTL"));
    EXPECT_EQ(regs[0].id.id, hotKey.id());
    EXPECT_EQ(regs[0].carbonModifiers, 0x1900u);
    ASSERT_EQ(registry.registered().size(), 1u);
    EXPECT_EQ(registry.registered()[0].label, 4u);
    EXPECT_EQ(registry.registered()[0].combo, kCombo);
}

TEST_F(HotKeyTest, RefusedCombinationLeavesTheObjectUnregisteredWithTheStatus) {
    service.holdByOtherApp(keycode::kK, kFlags, "Launcher");
    HotKey hotKey(registry, 4);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(KeyCombo{keycode::kJ, kFlags, "J"}, true, [&] { ++fired; }));
    EXPECT_FALSE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    EXPECT_EQ(hotKey.lastStatus(), hotkeystatus::kExists);
    EXPECT_FALSE(hotKey.combo());
    EXPECT_FALSE(hotKey.isRegistered());
    EXPECT_TRUE(registry.registered().empty());
    // The old combination is gone too.
    taps.inject(PlatformEvent::keyDown(keycode::kJ, kFlags));
    loop.runPending();
    EXPECT_EQ(fired, 0);
}

TEST_F(HotKeyTest, UnregisterClearsEverythingAndIsSafeTwice) {
    HotKey hotKey(registry, 4);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    hotKey.unregister();
    hotKey.unregister();
    EXPECT_FALSE(hotKey.combo());
    EXPECT_TRUE(service.registrations().empty());
    EXPECT_EQ(registry.byID(hotKey.id()), nullptr);
    press();
    loop.runPending();
    EXPECT_EQ(fired, 0);
}

TEST_F(HotKeyTest, ByLabelHoldsTheLastRegisteredOfALabel) {
    HotKey first(registry, 1200);
    HotKey second(registry, 1200);
    ASSERT_TRUE(first.registerCombo(KeyCombo{keycode::kJ, kFlags, "J"}, true, [] {}));
    ASSERT_TRUE(second.registerCombo(kCombo, true, [] {}));
    EXPECT_EQ(registry.byLabel(1200), &second);
    first.unregister();
    EXPECT_EQ(registry.byLabel(1200), &second);
    second.unregister();
    EXPECT_EQ(registry.byLabel(1200), nullptr);
}

TEST_F(HotKeyTest, NumbersBelowTheFirstIdAreMatchedByLabel) {
    HotKey hotKey(registry, 710);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, false, [&] { ++fired; }));
    service.deliver({kHotKeyPressedKind, HotKeyID{fourCharCode("VNTL"), 710}});
    service.deliver({kHotKeyPressedKind, HotKeyID{fourCharCode("ABCD"), 999999}}); // unknown: ignored
    service.deliver({kHotKeyPressedKind, std::nullopt}); // unreadable: ignored
    loop.runPending();
    EXPECT_EQ(fired, 1);
}

TEST_F(HotKeyTest, ReleaseWithoutPressOnlyClearsDown) {
    HotKey hotKey(registry, 710);
    int fired = 0;
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    registry.dispatch(hotKey.id(), false);
    EXPECT_FALSE(hotKey.isDown());
    EXPECT_EQ(fired, 0);
}

TEST_F(HotKeyTest, AnActionNeverRunsAfterItsOwnerIsGone) {
    int fired = 0;
    {
        auto owner = std::make_unique<HotKey>(registry, 2);
        ASSERT_TRUE(owner->registerCombo(kCombo, true, [&] { ++fired; }));
        press(); // queued on the main loop, not yet run
    }
    loop.runPending();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(service.registrations().empty()) << "the registration went with its owner";
}

TEST_F(HotKeyTest, AnActionMayUnregisterOrDestroyItsOwnHotKey) {
    auto hotKey = std::make_unique<HotKey>(registry, 2);
    int fired = 0;
    ASSERT_TRUE(hotKey->registerCombo(kCombo, false, [&] {
        ++fired;
        hotKey.reset();
    }));
    press();
    press(true);
    loop.runPending();
    EXPECT_EQ(fired, 1);
}

TEST(HotKeyRegistryLifetime, HotKeysOutlivingTheRegistryAreHarmless) {
    VirtualMainLoop loop;
    SimHotKeyService service(loop);
    SimEventTaps taps(&service);
    int fired = 0;
    auto registry = std::make_unique<HotKeyRegistry>(service, loop);
    HotKey hotKey(*registry, 2);
    ASSERT_TRUE(hotKey.registerCombo(kCombo, true, [&] { ++fired; }));
    taps.inject(PlatformEvent::keyDown(keycode::kK, kFlags));
    registry.reset();
    loop.runPending();
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(service.registrations().empty());
    EXPECT_FALSE(hotKey.registerCombo(kCombo, true, [] {}));
}

} // namespace
} // namespace vantrel
