#include "tools/gestures/trackpad_engine.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/sim_event_taps.h"

#include <gtest/gtest.h>
#include <limits>
#include <mutex>

namespace vantrel {
namespace {

// An engine over a simulated event pipeline, with a recorded actuator.
struct EngineRig {
    explicit EngineRig(std::optional<float> volume = std::nullopt, bool actuatorWorks = true) {
        taps.setAccessibilityAllowed(true);
        TrackpadSystem s;
        s.taps = &taps;
        s.loop = &loop;
        s.uptime = [this] { return loop.clock().uptime(); };
        s.outputVolume = [volume] { return volume; };
        s.pointer = [] { return std::optional<QPointF>(QPointF(10, 10)); };
        s.actuate = [this, actuatorWorks](std::uint64_t, std::int32_t a) {
            std::lock_guard lock(mutex);
            played.push_back({a, loop.clock().uptime()});
            return actuatorWorks;
        };
        s.alignmentFeedback = [this] { ++fallbacks; };
        engine = std::make_unique<TrackpadEngine>(s);
        engine->setDevices({TrackpadDevice{1, true, 130, 80}});
        engine->setActive(true);
    }
    // One step up or down the right (volume) edge.
    void step(bool up, bool fine = false) {
        EdgeConfig c;
        c.precise = fine;
        engine->configure(c, strength, true);
        const double dir = up ? 1 : -1;
        engine->handle({1, t += 0.01, {Touch{1, 0.97, 0.5, 1, true, true}}});
        engine->handle({1, t += 0.01, {Touch{1, 0.97, 0.5 + dir * 2 / 80.0, 1, true, false}}});
        engine->handle({1, t += 0.01, {Touch{1, 0.97, 0.5 + dir * (fine ? 3 : 5) / 80.0, 1, true, false}}});
        engine->handle({1, t += 0.01, {}});
        settle();
    }
    void settle() {
        engine->waitIdle();
        loop.runPending();
        engine->waitIdle();
    }
    std::vector<std::int32_t> actuations() {
        std::lock_guard lock(mutex);
        std::vector<std::int32_t> out;
        for (auto [a, at] : played) out.push_back(a);
        return out;
    }

    VirtualMainLoop loop;
    SimEventTaps taps;
    HapticStrength strength = HapticStrength::light;
    std::mutex mutex;
    std::vector<std::pair<std::int32_t, double>> played;
    int fallbacks = 0;
    double t = 1;
    std::unique_ptr<TrackpadEngine> engine;
};

TEST(TrackpadEngine, VolumeLimitsBumpInsteadOfTicking) {
    struct Case {
        const char* name;
        float volume;
        bool up;
        bool fine;
        std::vector<std::int32_t> now;
    };
    const Case cases[] = {
        {"full volume, up", 1.0f, true, false, {6}},
        {"0.06, down", 0.06f, false, false, {6}},
        {"0.06, fine down", 0.06f, false, true, {3}},
        {"half, up", 0.5f, true, false, {3}},
    };
    for (const Case& c : cases) {
        EngineRig rig(c.volume);
        rig.step(c.up, c.fine);
        EXPECT_EQ(rig.actuations(), c.now) << c.name;
        EXPECT_EQ(rig.taps.postedEvents().size(), 2u) << c.name;
        rig.loop.advance(0.06);
        rig.settle();
        const bool bumped = c.now == std::vector<std::int32_t>{6};
        EXPECT_EQ(rig.actuations().size(), bumped ? 2u : 1u) << c.name;
    }
}

TEST(TrackpadEngine, HapticsOffFeelsNothingAndAMissingActuatorFallsBack) {
    {
        EngineRig rig(1.0f);
        rig.strength = HapticStrength::off;
        rig.step(true);
        rig.loop.advance(0.1);
        rig.settle();
        EXPECT_TRUE(rig.actuations().empty());
        EXPECT_EQ(rig.taps.postedEvents().size(), 2u);
    }
    {
        EngineRig rig(0.5f, false);
        rig.step(true);
        EXPECT_EQ(rig.fallbacks, 1);
    }
}

TEST(TrackpadEngine, OffDuringASlideLetsThePointerGoAndEndsTheShield) {
    EngineRig rig;
    ASSERT_TRUE(rig.engine->pointerGuard().start());
    rig.engine->handle({1, 1.0, {Touch{1, 0.97, 0.5, 1, true, true}}});
    rig.engine->handle({1, 1.01, {Touch{1, 0.97, 0.55, 1, true, false}}});
    rig.engine->pointerGuard().setShieldUntil(1e9);
    ASSERT_EQ(rig.engine->pointerGuard().frozenAt(), QPointF(10, 10));
    rig.engine->setActive(false);
    EXPECT_FALSE(rig.engine->pointerGuard().frozenAt().has_value());
    EXPECT_EQ(rig.engine->pointerGuard().shieldUntil(), 0);
    EXPECT_EQ(rig.engine->recognizerCount(), 0u);
    rig.engine->pointerGuard().stop();
    EXPECT_FALSE(rig.engine->pointerGuard().isRunning());
}

TEST(TrackpadEngine, LockScreenShortcutIsOneControlCommandQ) {
    EngineRig rig;
    rig.engine->keys().postLockScreenShortcut();
    rig.settle();
    const auto posted = rig.taps.postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, EventType::KeyDown);
    EXPECT_EQ(posted[1].type, EventType::KeyUp);
    for (const auto& e : posted) {
        EXPECT_EQ(e.keyCode, 12);
        EXPECT_EQ(e.flags, 0x140000u);
    }
}

TEST(PointerGuard, OneTapAndClicksShieldedOnlyAsAWhole) {
    VirtualMainLoop loop;
    SimEventTaps taps;
    taps.setAccessibilityAllowed(true);
    PointerGuard::System system;
    system.taps = &taps;
    system.uptime = [&loop] { return loop.clock().uptime(); };
    system.toMain = [&loop](std::function<void()> work) { loop.post(std::move(work)); };
    PointerGuard guard(system);
    ASSERT_TRUE(guard.start());
    ASSERT_TRUE(guard.start());
    EXPECT_EQ(taps.tapCount(), 1u);
    // A release without a freeze changes nothing.
    guard.release();
    EXPECT_FALSE(loop.hasPending());
    // A press that passed keeps its release, even when the shield starts in between.
    EXPECT_TRUE(taps.inject(PlatformEvent::mouseDown(0)).has_value());
    guard.setShieldUntil(std::numeric_limits<double>::infinity());
    EXPECT_TRUE(taps.inject(PlatformEvent::mouseUp(0)).has_value());
    EXPECT_FALSE(taps.inject(PlatformEvent::mouseDown(0)).has_value());
    guard.setShieldUntil(0);
    EXPECT_FALSE(taps.inject(PlatformEvent::mouseUp(0)).has_value());
    guard.stop();
    EXPECT_EQ(taps.tapCount(), 0u);
    EXPECT_FALSE(guard.isRunning());
}

} // namespace
} // namespace vantrel
