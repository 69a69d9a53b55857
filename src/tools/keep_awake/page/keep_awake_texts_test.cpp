#include "tools/keep_awake/page/keep_awake_texts.h"

#include "tools/keep_awake/engine/keep_awake_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;
namespace T = vantrel::KeepAwakeTexts;
using nlohmann::json;

namespace {

SimWindows::AppSpec app(int pid, const char* bundleID, const char* name) {
    SimWindows::AppSpec spec;
    spec.pid = pid;
    spec.bundleIdentifier = bundleID;
    spec.name = name;
    return spec;
}

json claude(int pid, const char* cwd, int start) {
    return json{{"pid", pid}, {"ppid", 1}, {"path", "/usr/local/bin/codex"}, {"cwd", cwd}, {"start", start}};
}

} // namespace

TEST(KeepAwakeTexts, StatusLineAndNotice) {
    KeepAwakeMac mac{json{{"processes", json::array({claude(200, "/work/site", 100), claude(300, "/work/blog", 200)})}}};
    mac.processes.setCpuSeconds(200, 0);
    auto store = mac.makeStore();
    EXPECT_EQ(T::statusLine(*store), "Off");
    KeepAwakeSettings s = store->settings();
    s.whileAppsOpen = {"com.apple.dt.Xcode"};
    store->setSettings(s);
    store->startManual(std::nullopt);
    mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
    mac.loop.runPending();
    ASSERT_EQ(store->aiSessions().size(), 2u);
    // Working sessions: 100 % of processor load since the first scan.
    mac.processes.setCpuSeconds(200, 5);
    mac.loop.virtualClock().advance(5);
    store->refreshSessions();
    mac.loop.runPending();
    store->watch(store->aiSessions()[1]);
    EXPECT_EQ(T::statusLine(*store), "On · until you turn it off · while Codex in site is working · while Xcode is open");

    store->turnOff();
    mac.windows.quitApp(700);
    mac.loop.runPending();
    store->watch(store->aiSessions()[0]);
    store->watch(store->aiSessions()[1]);
    EXPECT_EQ(T::statusLine(*store), "On · while 2 AI sessions are working");

    store->turnOff();
    EXPECT_EQ(T::notice(*store), std::nullopt);
    store->startManual(1);
    mac.loop.advance(60);
    ASSERT_TRUE(T::notice(*store));
    EXPECT_FALSE(T::notice(*store)->isWarning);
    EXPECT_TRUE(T::notice(*store)->message.endsWith(": the time you chose ran out."));

    mac.power.setBattery(batteryAt(10, false));
    store->startManual(std::nullopt);
    EXPECT_EQ(T::notice(*store),
              (T::Notice{true, "Battery protection is keeping Keep Awake off", "Didn't turn on: the battery is at 10%."}));
    store->clearLastStop();
    EXPECT_EQ(T::notice(*store), std::nullopt);
}

TEST(KeepAwakeTexts, RemainingTime) {
    const std::vector<std::pair<double, const char*>> cases = {
        {59, "Less than a minute left"}, {60, "1 minute left"}, {61, "2 minutes left"},  {3599, "1 hour left"},
        {3660, "1 hour 1 min left"},     {-5, "Less than a minute left"}, {7200, "2 hours left"}, {7260, "2 hours 1 min left"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(T::remainingTime(seconds), text) << seconds;
}

TEST(KeepAwakeTexts, HoldsCardRowsCaveatsAndCaptions) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    auto rows = T::holdRows(*store);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (T::HoldRowText{"Manual session", "Started by hand, here or from the menu bar.",
                                       T::HoldRowText::State::off, "Not running", std::nullopt}));
    EXPECT_EQ(rows[1].detail, "No AI sessions running.");
    EXPECT_EQ(rows[1].stateText, "Not monitoring");
    EXPECT_EQ(rows[2], (T::HoldRowText{"App rules", "Choose apps in Automation.", T::HoldRowText::State::off,
                                       "None chosen", std::nullopt}));

    KeepAwakeSettings s = store->settings();
    s.whileAppsOpen = {"com.apple.dt.Xcode", "com.apple.Logic"};
    store->setSettings(s);
    EXPECT_EQ(T::holdRows(*store)[2].detail, "2 apps chosen. None is running.");
    EXPECT_EQ(T::holdRows(*store)[2].stateText, "None running");
    mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
    mac.loop.runPending();
    store->startManual(std::nullopt);
    rows = T::holdRows(*store);
    EXPECT_EQ(rows[0].detail, "Until turned off.");
    EXPECT_EQ(rows[0].stop, "Stop Session");
    EXPECT_EQ(rows[2].detail, "2 apps chosen. Xcode is running.");
    EXPECT_EQ(rows[2].stop, "Pause App Rules");
    EXPECT_EQ(T::stopCaveat(*store), "Stopping the session leaves your app rules keeping your Mac awake.");
    store->dismissApps();
    EXPECT_EQ(T::holdRows(*store)[2].detail,
              "2 apps chosen. Xcode is running, but Keep Awake was turned off: it stays off until it has quit.");
    EXPECT_EQ(T::holdRows(*store)[2].stateText, "On hold");
    EXPECT_EQ(T::appRulesOffNote(*store),
              "Keep Awake was turned off while Xcode was open, so these apps don’t keep your Mac awake until it has quit.");
    EXPECT_EQ(T::ruleStatus(*store, "com.apple.dt.Xcode"), "Running · on hold until the listed apps have quit");
    EXPECT_EQ(T::ruleStatus(*store, "com.apple.Logic"), "Not running");

    EXPECT_EQ(T::otherHoldsCaption(std::nullopt),
              "These are Keep Awake’s own holds. Vantrel couldn’t read what other apps are holding.");
    EXPECT_EQ(T::otherHoldsCaption(QStringList{}),
              "These are Keep Awake’s own holds. Nothing else is holding your Mac awake right now.");
    EXPECT_EQ(T::otherHoldsCaption(QStringList{"a", "b", "c"}),
              "These are Keep Awake’s own holds. Also holding your Mac awake now: a, b, and c.");
    EXPECT_EQ(T::otherHoldsCaption(QStringList{"a", "b", "c", "d"}),
              "These are Keep Awake’s own holds. Also holding your Mac awake now: a, b, c and 1 more.");
}

TEST(KeepAwakeTexts, AutomationAndSettingsTexts) {
    EXPECT_EQ(T::powerStateText(true, std::nullopt), "On the power adapter.");
    EXPECT_EQ(T::powerStateText(false, 42), "On battery power. The battery is at 42%.");
    KeepAwakeSettings s;
    s.stopsOnLowBattery = false;
    s.lowBatteryPercent = 30;
    EXPECT_EQ(T::lowBatteryChoice(s), std::nullopt);
    T::setLowBatteryChoice(s, std::nullopt);
    EXPECT_EQ(s.lowBatteryPercent, 30); // "Never" keeps the percentage for later
    T::setLowBatteryChoice(s, 10);
    EXPECT_EQ(T::lowBatteryChoice(s), 10);
    EXPECT_EQ(T::addedRules({"a", "b"}, {"b", "c", "c", "d"}), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(T::removedRule({"a", "b", "a", "c"}, "a"), QStringList({"b", "c"}));

    EXPECT_EQ(T::helperDetail(BatteryHelperInstallState::needsApproval, false),
              "Added, and waiting to be allowed in General › Login Items.");
    EXPECT_EQ(T::helperDetail(BatteryHelperInstallState::needsApproval, true),
              "Added, and waiting to be allowed in General › Login Items & Extensions.");
    EXPECT_EQ(T::privacySleepLine(false), "Your Mac still sleeps when you choose Sleep.");

    KeepAwakeMac mac;
    auto store = mac.makeStore();
    EXPECT_TRUE(T::lidRowDetail(*store).startsWith("No display needed."));
    EXPECT_EQ(T::lidRowButton(*store, BatteryHelperInstallState::needsApproval), std::nullopt);
}

TEST(KeepAwakeTexts, SessionRowsAndSectionWords) {
    KeepAwakeMac mac{json{{"processes", json::array({json{{"pid", 200}, {"ppid", 1}, {"path", "/usr/local/bin/claude"},
                                                            {"cwd", "/work/site"}, {"start", 100}}})}}};
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"busy","name":"refactor"})");
    auto store = mac.makeStore();
    ASSERT_EQ(store->aiSessions().size(), 1u);
    const AISession s = store->aiSessions()[0];
    EXPECT_EQ(T::sessionRowTitle(s), "Claude Code · refactor");
    EXPECT_TRUE(T::sessionRowDetail(*store, s, store->now()).startsWith("site · Working · started "));
    KeepAwakeSettings settings = store->settings();
    settings.aiQuietMinutes = 2;
    store->setSettings(settings);
    store->watch(s);
    EXPECT_EQ(T::sessionRowDetail(*store, s, store->now()), "site · Working · keeping your Mac awake");
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"idle"})");
    store->refreshSessions();
    mac.loop.runPending();
    mac.loop.virtualClock().advance(90);
    EXPECT_EQ(T::sessionRowDetail(*store, store->aiSessions()[0], store->now()),
              "site · Idle · Keep Awake lets go in about 1 min if it stays idle");

    EXPECT_EQ(T::showIdleTitle(1, false), "Show 1 Idle Session");
    EXPECT_EQ(T::showIdleTitle(2, false), "Show 2 Idle Sessions");
    EXPECT_EQ(T::showIdleTitle(2, true), "Hide Idle Sessions");
    EXPECT_EQ(T::filterTitle(AISessionFilter::needsYou), "Needs You");
    EXPECT_EQ(T::emptyFilterText(AISessionFilter::selected), "No session is selected.");
    EXPECT_EQ(T::quietChoiceTitle(1), "1 minute idle");
    EXPECT_EQ(T::quietChoiceTitle(5), "5 minutes idle");
    EXPECT_EQ(T::durationChoiceTitle(std::nullopt), "Until turned off");
    EXPECT_EQ(T::durationChoiceTitle(120), "2 hours");
}
