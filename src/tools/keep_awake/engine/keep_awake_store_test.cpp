#include "tools/keep_awake/engine/keep_awake_store.h"

#include "tools/keep_awake/engine/keep_awake_test_support.h"
#include "tools/keep_awake/engine/sleep_countdown.h"

#include <climits>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

QString at(const QDateTime& date) { return KeepAwakeStore::shortTime(date); }

SimWindows::AppSpec app(int pid, const char* bundleID, const char* name) {
    SimWindows::AppSpec spec;
    spec.pid = pid;
    spec.bundleIdentifier = bundleID;
    spec.name = name;
    return spec;
}

} // namespace

TEST(KeepAwakeStore, ATimedSessionHoldsThenEndsWithItsNote) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    EXPECT_FALSE(store->isOn());
    const QDateTime start = mac.loop.clock().now();
    store->startManual(30);
    EXPECT_TRUE(store->isOn());
    EXPECT_EQ(store->activeHolds(), std::vector<KeepAwakeStore::Hold>{KeepAwakeStore::Hold::manual});
    EXPECT_EQ(store->holdSummary(), "Until " + at(start.addSecs(1800)));
    EXPECT_EQ(mac.ownAssertions().size(), 2u); // system and display
    mac.loop.advance(29 * 60);
    EXPECT_TRUE(store->isOn());
    mac.loop.advance(60);
    EXPECT_FALSE(store->isOn());
    EXPECT_EQ(store->lastStop(), "Turned off at " + at(start.addSecs(1800)) + ": the time you chose ran out.");
    EXPECT_TRUE(mac.ownAssertions().empty());
    EXPECT_EQ(store->holdSummary(), std::nullopt);
}

TEST(KeepAwakeStore, ASessionWhoseEndPassedDuringSleepEndsOnWake) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    const QDateTime start = mac.loop.clock().now();
    store->startManual(15);
    mac.loop.virtualClock().sleep(3600); // wall time moves, the loop's timers don't
    EXPECT_TRUE(store->isOn());
    mac.session.post(SessionEvent::didWake);
    EXPECT_FALSE(store->isOn());
    EXPECT_EQ(store->lastStop(), "Turned off at " + at(start.addSecs(900)) + ": the time you chose ran out.");
}

TEST(KeepAwakeStore, AddingTimeCountsFromTheLaterOfNowAndTheEnd) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    const QDateTime start = mac.loop.clock().now();
    store->startManual(30);
    store->addTime(60);
    EXPECT_EQ(store->manual()->endsAt, start.addSecs(90 * 60));
    // An end that already passed, its end task not run yet: counts from now.
    mac.loop.virtualClock().sleep(3 * 3600);
    store->addTime(60);
    EXPECT_EQ(store->manual()->endsAt, mac.loop.clock().now().addSecs(3600));
    store->startManual(std::nullopt);
    store->addTime(60);
    EXPECT_EQ(store->manual()->endsAt, std::nullopt);
    EXPECT_EQ(store->holdSummary(), "Until you turn it off");
}

TEST(KeepAwakeStore, MinutesFromAutomationSaturate) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    store->startManual(INT_MAX);
    ASSERT_TRUE(store->manual()->endsAt);
    EXPECT_TRUE(store->manual()->endsAt->isValid());
    EXPECT_GT(*store->manual()->endsAt, mac.loop.clock().now().addYears(50));
    store->addTime(INT_MAX);
    EXPECT_TRUE(store->manual()->endsAt->isValid());
    store->startManual(-5); // a negative length is no length
    mac.loop.advance(0);
    EXPECT_FALSE(store->isOn());
}

TEST(KeepAwakeStore, BatteryProtection) {
    struct Case {
        const char* name;
        std::optional<BatteryState> battery;
        bool unplugged;
        int lowPercent;
        std::optional<QString> reason;
    };
    auto battery = [](int percent, bool plugged) { return std::optional(batteryAt(percent, plugged)); };
    const std::vector<Case> cases = {
        {"desktop Mac", std::nullopt, true, 20, std::nullopt},
        {"on the adapter", battery(5, true), true, 20, std::nullopt},
        {"unplugged and told to stop", battery(90, false), true, 20, "your Mac is running on battery"},
        {"at the limit", battery(20, false), false, 20, "the battery is at 20%"},
        {"one above", battery(21, false), false, 20, std::nullopt},
        {"the unplug rule wins", battery(10, false), true, 20, "your Mac is running on battery"},
    };
    for (const Case& c : cases) {
        KeepAwakeMac mac;
        mac.power.setBattery(c.battery);
        auto store = mac.makeStore();
        KeepAwakeSettings s = store->settings();
        s.stopsWhenUnplugged = c.unplugged;
        s.lowBatteryPercent = c.lowPercent;
        store->setSettings(s);
        EXPECT_EQ(store->batteryStopReason(), c.reason) << c.name;
        store->startManual(std::nullopt);
        EXPECT_EQ(store->isOn(), !c.reason) << c.name;
        if (c.reason) {
            EXPECT_EQ(store->lastStop(), "Didn't turn on: " + *c.reason + ".") << c.name;
            EXPECT_FALSE(store->manual()) << c.name;
        }
    }
}

TEST(KeepAwakeStore, UnpluggingStopsEverythingAndPluggingInDoesNotResume) {
    KeepAwakeMac mac;
    mac.power.setBattery(batteryAt(80, true));
    mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
    mac.loop.runPending();
    auto store = mac.makeStore();
    KeepAwakeSettings s = store->settings();
    s.stopsWhenUnplugged = true;
    s.whileAppsOpen = {"com.apple.dt.Xcode"};
    store->setSettings(s);
    store->startManual(60);
    EXPECT_TRUE(store->isOn());
    mac.power.updateBattery([](BatteryState& b) { b.isPluggedIn = false; });
    EXPECT_FALSE(store->isOn());
    EXPECT_EQ(store->lastStop(), "Turned off at " + at(mac.loop.clock().now()) + ": your Mac is running on battery.");
    EXPECT_FALSE(store->manual());
    EXPECT_TRUE(store->appsDismissed());
    mac.power.updateBattery([](BatteryState& b) { b.isPluggedIn = true; });
    EXPECT_FALSE(store->isOn());
    EXPECT_TRUE(mac.ownAssertions().empty());
}

TEST(KeepAwakeStore, AppRulesHoldAreDismissedAndHoldAgainAfterTheAppsQuit) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    KeepAwakeSettings s = store->settings();
    s.whileAppsOpen = {"com.apple.dt.Xcode", "com.apple.FinalCut"};
    store->setSettings(s);
    EXPECT_FALSE(store->isOn());
    mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
    mac.loop.runPending();
    EXPECT_TRUE(store->isOn());
    EXPECT_EQ(store->holdSummary(), "While Xcode is open");
    mac.windows.launchApp(app(701, "com.apple.FinalCut", "Final Cut Pro"));
    mac.loop.runPending();
    EXPECT_EQ(store->holdSummary(), "While Xcode and Final Cut Pro are open");
    store->dismissApps();
    EXPECT_FALSE(store->isOn());
    mac.windows.quitApp(700);
    mac.loop.runPending();
    EXPECT_FALSE(store->isOn()); // one listed app still runs: still dismissed
    mac.windows.quitApp(701);
    mac.loop.runPending();
    EXPECT_FALSE(store->appsDismissed());
    mac.windows.launchApp(app(702, "com.apple.dt.Xcode", "Xcode"));
    mac.loop.runPending();
    EXPECT_TRUE(store->isOn());
    // A manual session wins the summary.
    store->startManual(std::nullopt);
    EXPECT_EQ(store->holdSummary(), "Until you turn it off");
    EXPECT_EQ(store->activeHolds(),
              (std::vector<KeepAwakeStore::Hold>{KeepAwakeStore::Hold::manual, KeepAwakeStore::Hold::apps}));
}

TEST(KeepAwakeStore, TheScreenSettingRetakesTheAssertionsAndEqualSettingsChangeNothing) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    store->startManual(std::nullopt);
    ASSERT_EQ(mac.ownAssertions().size(), 2u);
    const auto before = mac.ownAssertions();
    KeepAwakeSettings s = store->settings();
    s.lowBatteryPercent = 30; // doesn't touch the holds
    store->setSettings(s);
    EXPECT_EQ(mac.ownAssertions(), before);
    s.keepsScreenOn = false;
    store->setSettings(s);
    ASSERT_EQ(mac.ownAssertions().size(), 1u);
    EXPECT_EQ(mac.ownAssertions()[0].type, "PreventUserIdleSystemSleep");

    mac.defaults.setValue(KeepAwakeSettings::kKey, QByteArray("sentinel"));
    int changes = 0;
    QObject::connect(store.get(), &KeepAwakeStore::changed, [&] { ++changes; });
    store->setSettings(store->settings());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(mac.defaults.value(KeepAwakeSettings::kKey).toByteArray(), "sentinel");
}

TEST(KeepAwakeStore, ARefusedAssertionIsAProblemUntilKeepAwakeStops) {
    KeepAwakeMac mac;
    mac.power.setRefusesAssertions(true);
    auto store = mac.makeStore();
    store->startManual(std::nullopt);
    mac.loop.runPending();
    EXPECT_TRUE(store->isOn()); // the holds stand; the note says the system refused
    EXPECT_EQ(store->holdProblem(), "Your Mac couldn't be kept awake: the system refused.");
    mac.power.setRefusesAssertions(false);
    KeepAwakeSettings s = store->settings();
    s.keepsScreenOn = false; // takes them again
    store->setSettings(s);
    mac.loop.runPending();
    EXPECT_EQ(store->holdProblem(), std::nullopt);
    mac.power.setRefusesAssertions(true);
    s.keepsScreenOn = true;
    store->setSettings(s);
    mac.loop.runPending();
    ASSERT_TRUE(store->holdProblem());
    store->turnOff();
    EXPECT_EQ(store->holdProblem(), std::nullopt);
}

TEST(KeepAwakeStore, APendingSleepEndsWithItsNoteAndLeavesTheHolds) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    KeepAwakeSettings s = store->settings();
    s.whileAppsOpen = {"com.apple.dt.Xcode"};
    store->setSettings(s);

    store->beginPendingSleep("Codex finished", "9:00");
    EXPECT_TRUE(store->countdown().isRunning());
    EXPECT_EQ(store->lastStop(), "Codex finished at 9:00.");
    mac.session.post(SessionEvent::screenLocked);
    EXPECT_FALSE(store->pendingSleep());
    EXPECT_FALSE(store->countdown().isRunning());
    EXPECT_EQ(store->lastStop(), "Codex finished at 9:00. Going to sleep was cancelled when the screen was locked.");

    store->beginPendingSleep("Codex finished", "9:00");
    mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
    mac.loop.runPending();
    EXPECT_EQ(store->lastStop(), "Codex finished at 9:00. Your Mac stays awake: Xcode is open.");
    store->dismissApps();

    store->beginPendingSleep("Codex finished", "9:00");
    store->turnOff(); // Keep Awake's own change: no note
    EXPECT_EQ(store->lastStop(), std::nullopt);
    EXPECT_FALSE(store->countdown().isRunning());
}

TEST(KeepAwakeStore, ACountdownThatRunsOutAsksOnceMoreThenSleepsThroughTheStandIn) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    store->beginPendingSleep("Codex finished", "9:00");
    mac.loop.advance(60);
    EXPECT_EQ(mac.power.sleepRequests(), 1);
    EXPECT_FALSE(store->pendingSleep());

    // Someone else holding the machine awake keeps it awake.
    nlohmann::json withHolder = {{"assertions", {{{"pid", 77}, {"type", "PreventUserIdleSystemSleep"}, {"name", "Render"}}}}};
    KeepAwakeMac busy(nlohmann::json{{"power", withHolder}});
    auto other = busy.makeStore();
    other->beginPendingSleep("Codex finished", "9:00");
    busy.loop.advance(60);
    EXPECT_EQ(busy.power.sleepRequests(), 0);
    ASSERT_TRUE(other->lastStop());
    EXPECT_TRUE(other->lastStop()->startsWith("Codex finished at 9:00. Your Mac stays awake: ")) << other->lastStop()->toStdString();
    EXPECT_TRUE(other->lastStop()->endsWith(" keeping it awake."));
}
