#include "kit/services/input/keystroke_tap.h"

#include "kit/services/input/synthetic_event.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_event_taps.h"

#include <gtest/gtest.h>

#include <mutex>
#include <pthread.h>
#include <thread>

namespace vantrel {
namespace {

using namespace modifier;

struct Recorder {
    std::mutex mutex;
    std::vector<InputEvent> events;
    std::vector<std::thread::id> threads;
    std::string threadName;

    std::function<void(const InputEvent&)> handler() {
        return [this](const InputEvent& e) {
            char name[32] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard lock(mutex);
            events.push_back(e);
            threads.push_back(std::this_thread::get_id());
            threadName = name;
        };
    }
};

TEST(KeystrokeTap, TranslatesEveryKindOfEvent) {
    using E = PlatformEvent;
    struct Case {
        const char* name;
        PlatformEvent event;
        std::optional<InputEvent> report;
    };
    const Case cases[] = {
        {"left down", E::mouseDown(0), InputEvent::mouseDown(0)},
        {"left up", E::mouseUp(0), InputEvent::mouseUp(0)},
        {"right down", E::mouseDown(1), InputEvent::mouseDown(1)},
        {"right up", E::mouseUp(1), InputEvent::mouseUp(1)},
        {"middle down", E::mouseDown(2), InputEvent::mouseDown(2)},
        {"fifth button up", E::mouseUp(4), InputEvent::mouseUp(2)},
        {"key down", E::keyDown(keycode::kS, kCommand), InputEvent::keyDown(keycode::kS, false, kCommand)},
        {"repeat", E::keyDown(keycode::kS, 0, true), InputEvent::keyDown(keycode::kS, true, 0)},
        {"key up", E::keyUp(keycode::kS, kCommand), InputEvent::keyUp(keycode::kS)},
        {"command pressed", E::flagsChanged(keycode::kCommand, kCommand),
         InputEvent::keyDown(keycode::kCommand, false, kCommand)},
        {"command released", E::flagsChanged(keycode::kCommand, 0), InputEvent::keyUp(keycode::kCommand)},
        {"one of two command keys released", E::flagsChanged(keycode::kRightCommand, kCommand),
         InputEvent::keyDown(keycode::kRightCommand, false, kCommand)},
        {"right option", E::flagsChanged(keycode::kRightOption, kOption | kShift),
         InputEvent::keyDown(keycode::kRightOption, false, kOption | kShift)},
        {"caps lock on", E::flagsChanged(keycode::kCapsLock, kCapsLock),
         InputEvent::keyDown(keycode::kCapsLock, false, kCapsLock)},
        {"function released", E::flagsChanged(keycode::kFunction, kShift), InputEvent::keyUp(keycode::kFunction)},
        {"control pressed", E::flagsChanged(keycode::kRightControl, kControl),
         InputEvent::keyDown(keycode::kRightControl, false, kControl)},
        {"shift released", E::flagsChanged(keycode::kRightShift, 0), InputEvent::keyUp(keycode::kRightShift)},
        {"flags of an unknown key", E::flagsChanged(keycode::kA, kCommand), std::nullopt},
        {"scroll", E::scroll(0, 3), std::nullopt},
        {"media key", E::mediaKey(mediakey::kSoundUp, true), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(KeystrokeTap::translate(c.event.type, c.event), c.report) << c.name;
}

TEST(KeystrokeTap, ReportsOnItsOwnThreadAndNeverHoldsUpInput) {
    SimEventTaps taps;
    Recorder recorder;
    KeystrokeTap tap(taps, recorder.handler());
    EXPECT_FALSE(tap.isRunning());
    ASSERT_TRUE(tap.start());
    EXPECT_TRUE(tap.isRunning());
    EXPECT_TRUE(taps.inject(PlatformEvent::keyDown(keycode::kA, 0)));
    EXPECT_TRUE(taps.inject(PlatformEvent::scroll(0, 1)));
    postSyntheticEvent(taps, PlatformEvent::keyUp(keycode::kA));
    taps.drainTapThreads();
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.events, (std::vector<InputEvent>{InputEvent::keyDown(keycode::kA, false, 0),
                                                        InputEvent::keyUp(keycode::kA)}));
    ASSERT_FALSE(recorder.threads.empty());
    EXPECT_NE(recorder.threads[0], std::this_thread::get_id());
    EXPECT_EQ(recorder.threadName, "Vantrel Keystrk");
}

TEST(KeystrokeTap, StartAndStopAreIdempotentAndRestartMakesAFreshThread) {
    SimEventTaps taps;
    Recorder recorder;
    KeystrokeTap tap(taps, recorder.handler());
    tap.stop(); // stopped: nothing happens
    ASSERT_TRUE(tap.start());
    ASSERT_TRUE(tap.start());
    EXPECT_EQ(taps.tapCount(), 1u) << "no second tap";
    taps.inject(PlatformEvent::keyDown(1));
    taps.drainTapThreads();
    tap.stop();
    EXPECT_EQ(taps.tapCount(), 0u);
    taps.inject(PlatformEvent::keyDown(2)); // not seen
    ASSERT_TRUE(tap.start());
    taps.inject(PlatformEvent::keyDown(3));
    taps.drainTapThreads();
    std::lock_guard lock(recorder.mutex);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[1].code, 3);
    EXPECT_NE(recorder.threads[1], std::this_thread::get_id());
}

TEST(KeystrokeTap, RefusedWithoutInputMonitoring) {
    SimEventTaps taps;
    taps.setInputMonitoringAllowed(false);
    taps.setAccessibilityAllowed(false);
    Recorder recorder;
    KeystrokeTap tap(taps, recorder.handler());
    EXPECT_FALSE(tap.start());
    EXPECT_FALSE(tap.isRunning());
    EXPECT_EQ(taps.tapCount(), 0u);
    taps.setInputMonitoringAllowed(true);
    EXPECT_TRUE(tap.start());
}

TEST(KeystrokeTap, ADisabledTapIsEnabledAgainAtOnceWithoutAReport) {
    SimEventTaps taps;
    Recorder recorder;
    KeystrokeTap tap(taps, recorder.handler());
    ASSERT_TRUE(tap.start());
    taps.disableTapBySystem(1, EventType::TapDisabledByTimeout);
    taps.drainTapThreads();
    EXPECT_TRUE(taps.isTapEnabled(1));
    taps.disableTapBySystem(1, EventType::TapDisabledByUserInput);
    taps.drainTapThreads();
    taps.inject(PlatformEvent::keyDown(keycode::kB));
    taps.drainTapThreads();
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.events, (std::vector<InputEvent>{InputEvent::keyDown(keycode::kB, false, 0)}));
}

TEST(KeystrokeTap, IsAppendedAfterOtherTaps) {
    SimEventTaps taps;
    TapSpec swallowAll;
    swallowAll.listenOnly = false;
    swallowAll.mask = eventMaskBit(EventType::KeyDown);
    swallowAll.callback = [](EventType, const PlatformEvent&) -> std::optional<PlatformEvent> { return std::nullopt; };
    ASSERT_TRUE(taps.createTap(swallowAll));
    Recorder recorder;
    KeystrokeTap tap(taps, recorder.handler());
    ASSERT_TRUE(tap.start());
    taps.inject(PlatformEvent::keyDown(keycode::kB));
    taps.drainTapThreads();
    std::lock_guard lock(recorder.mutex);
    EXPECT_TRUE(recorder.events.empty()) << "a key swallowed by an earlier tap never reaches the tail";
}

} // namespace
} // namespace vantrel
