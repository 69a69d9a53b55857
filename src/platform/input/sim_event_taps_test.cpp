#include "platform/input/sim_event_taps.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/input/tap_run_loop.h"

#include <gtest/gtest.h>

#include "kit/base/json.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace vantrel {
namespace {

const EventMask kKeys = eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp);

TapSpec recordingTap(std::vector<std::string>& log, std::string name, TapPlacement placement,
                     bool listenOnly = true, EventMask mask = kKeys) {
    TapSpec setup;
    setup.placement = placement;
    setup.listenOnly = listenOnly;
    setup.mask = mask;
    setup.callback = [&log, name](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        log.push_back(name + ":" + std::to_string(e.keyCode));
        return e;
    };
    return setup;
}

TEST(SimEventTaps, TapsSeeEventsInPlacementOrderThenTheFrontApp) {
    SimEventTaps taps;
    std::vector<std::string> log;
    taps.setDeliverySink([&](const PlatformEvent& e) { log.push_back("app:" + std::to_string(e.keyCode)); });
    ASSERT_TRUE(taps.createTap(recordingTap(log, "tail1", TapPlacement::Tail)));
    ASSERT_TRUE(taps.createTap(recordingTap(log, "head", TapPlacement::Head, false)));
    ASSERT_TRUE(taps.createTap(recordingTap(log, "tail2", TapPlacement::Tail)));
    ASSERT_TRUE(taps.inject(PlatformEvent::keyDown(4)));
    EXPECT_EQ(log, (std::vector<std::string>{"head:4", "tail1:4", "tail2:4", "app:4"}));
}

TEST(SimEventTaps, MaskDisabledAndRemovedTapsAreSkipped) {
    SimEventTaps taps;
    std::vector<std::string> log;
    auto mouseOnly = taps.createTap(recordingTap(log, "mouse", TapPlacement::Tail, true,
                                                 eventMaskBit(EventType::LeftMouseDown)));
    auto disabled = taps.createTap(recordingTap(log, "disabled", TapPlacement::Tail));
    auto removed = taps.createTap(recordingTap(log, "removed", TapPlacement::Tail));
    ASSERT_TRUE(mouseOnly && disabled && removed);
    taps.setTapEnabled(*disabled, false);
    taps.removeTap(*removed);
    EXPECT_FALSE(taps.isTapEnabled(*disabled));
    EXPECT_EQ(taps.tapCount(), 2u);
    taps.inject(PlatformEvent::keyDown(1));
    taps.inject(PlatformEvent::mouseDown(0));
    EXPECT_EQ(log, (std::vector<std::string>{"mouse:0"}));
}

TEST(SimEventTaps, AnActiveTapCanSwallowOrChangeAnEvent) {
    SimEventTaps taps;
    std::vector<std::string> log;
    TapSpec filter;
    filter.listenOnly = false;
    filter.mask = kKeys;
    filter.callback = [](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        if (e.keyCode == 1) return std::nullopt;
        PlatformEvent changed = e;
        changed.keyCode = 2;
        return changed;
    };
    ASSERT_TRUE(taps.createTap(filter));
    ASSERT_TRUE(taps.createTap(recordingTap(log, "after", TapPlacement::Tail)));
    EXPECT_FALSE(taps.inject(PlatformEvent::keyDown(1)));
    auto out = taps.inject(PlatformEvent::keyDown(7));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->keyCode, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"after:2"}));
    EXPECT_EQ(taps.deliveredCount(), 1u);
}

TEST(SimEventTaps, ListenOnlyTapOnItsOwnThreadNeverHoldsUpTheEvent) {
    SimEventTaps taps;
    TapRunLoop loop(QStringLiteral("Vantrel Keystrokes"));
    loop.start();
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    std::vector<std::int64_t> seen;
    std::string threadName;
    TapSpec setup;
    setup.mask = kKeys;
    setup.runLoop = &loop;
    setup.callback = [&](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::unique_lock lock(mutex);
        threadName = name;
        cv.wait(lock, [&] { return release; });
        seen.push_back(e.keyCode);
        cv.notify_all();
        return std::nullopt; // ignored: the tap only listens
    };
    ASSERT_TRUE(taps.createTap(setup));
    // The tap is stuck in its callback, yet every event reaches the app.
    for (int code = 0; code < 3; ++code) EXPECT_TRUE(taps.inject(PlatformEvent::keyDown(code)));
    {
        std::unique_lock lock(mutex);
        release = true;
        cv.notify_all();
        cv.wait(lock, [&] { return seen.size() == 3; });
    }
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(threadName, "Vantrel Keystro");
    loop.stop();
}

TEST(SimEventTaps, ActiveTapOnItsOwnThreadAnswersForTheEvent) {
    SimEventTaps taps;
    TapRunLoop loop(QStringLiteral("filter"));
    loop.start();
    std::thread::id callbackThread;
    TapSpec setup;
    setup.listenOnly = false;
    setup.mask = kKeys;
    setup.runLoop = &loop;
    setup.callback = [&](EventType, const PlatformEvent&) -> std::optional<PlatformEvent> {
        callbackThread = std::this_thread::get_id();
        return std::nullopt;
    };
    ASSERT_TRUE(taps.createTap(setup));
    EXPECT_FALSE(taps.inject(PlatformEvent::keyDown(3)));
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    loop.stop();
    // With its thread gone the tap cannot answer; the event passes.
    EXPECT_TRUE(taps.inject(PlatformEvent::keyDown(3)));
}

TEST(SimEventTaps, PermissionsDecideWhichTapsTheSystemCreates) {
    struct Case {
        bool inputMonitoring;
        bool accessibility;
        bool listenOnly;
        bool created;
    };
    const Case cases[] = {
        {true, false, true, true},   {false, true, true, true},  {false, false, true, false},
        {true, false, false, false}, {false, true, false, true},
    };
    for (const auto& c : cases) {
        SimEventTaps taps;
        taps.setInputMonitoringAllowed(c.inputMonitoring);
        taps.setAccessibilityAllowed(c.accessibility);
        std::vector<std::string> log;
        EXPECT_EQ(taps.createTap(recordingTap(log, "t", TapPlacement::Tail, c.listenOnly)).has_value(), c.created)
            << c.inputMonitoring << c.accessibility << c.listenOnly;
    }
}

TEST(SimEventTaps, SecureInputHidesKeystrokesButNotMouseButtons) {
    SimEventTaps taps;
    std::vector<std::string> log;
    ASSERT_TRUE(taps.createTap(recordingTap(log, "t", TapPlacement::Tail, true,
                                            kKeys | eventMaskBit(EventType::LeftMouseDown))));
    taps.setSecureInput(true);
    EXPECT_TRUE(taps.isSecureInputEnabled());
    EXPECT_TRUE(taps.inject(PlatformEvent::keyDown(5)));
    taps.inject(PlatformEvent::mouseDown(0));
    EXPECT_EQ(log, (std::vector<std::string>{"t:0"}));
}

TEST(SimEventTaps, SystemDisablingATapTellsItAndItMayEnableItselfAgain) {
    SimEventTaps taps;
    std::vector<EventType> types;
    TapId id = 0;
    TapSpec setup;
    setup.mask = kKeys;
    setup.callback = [&](EventType type, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        types.push_back(type);
        if (type == EventType::TapDisabledByTimeout) taps.setTapEnabled(id, true);
        return e;
    };
    id = *taps.createTap(setup);
    taps.disableTapBySystem(id, EventType::TapDisabledByTimeout);
    taps.inject(PlatformEvent::keyDown(1));
    EXPECT_EQ(types, (std::vector<EventType>{EventType::TapDisabledByTimeout, EventType::KeyDown}));
}

TEST(SimEventTaps, HotKeysTakeTheirCombinationAfterTheTaps) {
    VirtualMainLoop loop;
    SimHotKeyService hotKeys(loop);
    SimEventTaps taps(&hotKeys);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
    ASSERT_EQ(hotKeys.installHandler([&](const HotKeyEvent& e) {
        events.push_back({e.kind, e.hotKeyID->id});
        return 0;
    }), 0);
    const auto reg = hotKeys.registerHotKey(keycode::kK, carbon::kCommand | carbon::kOption, {fourCharCode("VNTL"), 7});
    ASSERT_EQ(reg.status, 0);
    std::vector<std::string> log;
    ASSERT_TRUE(taps.createTap(recordingTap(log, "listener", TapPlacement::Tail)));

    const auto flags = modifier::kCommand | modifier::kOption;
    EXPECT_FALSE(taps.inject(PlatformEvent::keyDown(keycode::kK, flags)));
    EXPECT_FALSE(taps.inject(PlatformEvent::keyDown(keycode::kK, flags, true)));
    // The modifiers were let go first: the release still belongs to the hot key.
    EXPECT_FALSE(taps.inject(PlatformEvent::keyUp(keycode::kK, 0)));
    EXPECT_TRUE(taps.inject(PlatformEvent::keyDown(keycode::kK, modifier::kCommand)));
    EXPECT_TRUE(events.empty()) << "delivered on the main loop, not inside the injection";
    loop.runPending();
    EXPECT_EQ(events, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{5, 7}, {5, 7}, {6, 7}}));
    EXPECT_EQ(log.size(), 4u) << "listen-only taps still see hot-key presses";
}

TEST(SimHotKeyService, RefusesCombinationsHeldElsewhereOrTwice) {
    VirtualMainLoop loop;
    SimInputState state;
    state.heldHotKeys.push_back({keycode::kSpace, modifier::kCommand, "Launcher"});
    SimHotKeyService hotKeys(loop, state);
    EXPECT_EQ(hotKeys.registerHotKey(keycode::kSpace, carbon::kCommand, {1, 1}).status, hotkeystatus::kExists);
    auto first = hotKeys.registerHotKey(keycode::kSpace, carbon::kControl, {1, 2});
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(hotKeys.registerHotKey(keycode::kSpace, carbon::kControl, {1, 3}).status, hotkeystatus::kExists);
    EXPECT_EQ(hotKeys.unregisterHotKey(*first.ref), 0);
    EXPECT_NE(hotKeys.unregisterHotKey(*first.ref), 0);
    EXPECT_EQ(hotKeys.registerHotKey(keycode::kSpace, carbon::kControl, {1, 3}).status, 0);
}

TEST(SimHotKeyService, ReadsTheScenarioSection) {
    const auto section = nlohmann::json::parse(R"({
        "heldHotKeys": [{"keyCode": 49, "modifiers": 1048576, "holder": "Launcher"}, {"holder": "no key code"}],
        "symbolicHotKeys": [{"keyCode": 20, "modifiers": 1179648, "enabled": true, "name": "Screenshot"}],
        "inputSource": "com.apple.keylayout.German",
        "secureInput": "yes",
        "accessibility": false
    })");
    const auto state = SimInputState::fromJson(section);
    ASSERT_EQ(state.heldHotKeys.size(), 1u);
    EXPECT_EQ(state.heldHotKeys[0].holder, "Launcher");
    EXPECT_EQ(state.inputSource, "com.apple.keylayout.German");
    EXPECT_FALSE(state.secureInput);
    EXPECT_FALSE(state.accessibility);
    EXPECT_TRUE(state.inputMonitoring);
    const auto list = state.symbolicHotKeyList();
    ASSERT_EQ(list.size(), 1);
    const auto entry = list[0].toMap();
    EXPECT_EQ(entry.value("kHISymbolicHotKeyCode").toInt(), 20);
    EXPECT_EQ(entry.value("kHISymbolicHotKeyModifiers").toInt(), int(carbon::kCommand | carbon::kShift));
    EXPECT_TRUE(entry.value("kHISymbolicHotKeyEnabled").toBool());
}

TEST(TapRunLoop, ShortensLongThreadNamesToFifteenCharacters) {
    EXPECT_EQ(TapRunLoop::shortThreadName("Vantrel Keystrokes"), "Vantrel Keystro");
    EXPECT_EQ(TapRunLoop::shortThreadName("Vantrel Media"), "Vantrel Media");
}

TEST(TapRunLoop, RestartsWithAFreshThreadAndIgnoresWorkWhenStopped) {
    TapRunLoop loop(QStringLiteral("test loop"));
    EXPECT_FALSE(loop.post([] {}));
    for (int round = 0; round < 2; ++round) {
        loop.start();
        std::promise<std::thread::id> ran;
        ASSERT_TRUE(loop.post([&] { ran.set_value(std::this_thread::get_id()); }));
        EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
        loop.stop();
        EXPECT_FALSE(loop.isRunning());
    }
}

// A tap may stop its own loop from its work and its owner may then go at
// once: the thread, left to end by itself, must not touch the loop again,
// and a restart gets a thread of its own.
TEST(TapRunLoop, StoppedFromItsOwnWorkTheThreadEndsWithoutTheLoop) {
    auto loop = std::make_unique<TapRunLoop>(QStringLiteral("self stop"));
    loop->start();
    std::promise<void> stopped, release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> ended;
    ASSERT_TRUE(loop->post([&, released] {
        loop->stop();
        stopped.set_value();
        released.wait();
        ended.set_value();
    }));
    stopped.get_future().wait();
    EXPECT_FALSE(loop->isRunning());
    EXPECT_FALSE(loop->post([] {}));

    loop->start();
    std::promise<std::thread::id> ran;
    ASSERT_TRUE(loop->post([&] { ran.set_value(std::this_thread::get_id()); }));
    EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());

    loop.reset();
    release.set_value();
    ended.get_future().wait();
}

} // namespace
} // namespace vantrel
