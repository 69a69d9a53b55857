// The decision loop on virtual time against the simulated Mac: hides and
// quits and how apps answer them, back-off, lateness, breaks, stale checks
// and the per-pass limit.
#include "tools/auto_quit/core/auto_quit_store.h"

#include "tools/auto_quit/core/auto_quit_test_support.h"

#include <deque>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AutoQuitMac;
using testing::ruleFor;
using Kind = AutoQuitEvent::Kind;

nlohmann::json oneApp(const std::string& extra) {
    return nlohmann::json::parse(R"({"apps": [{"pid": 300, "name": "Front", "bundleId": "com.example.front", "frontmost": true},
        {"pid": 100, "name": "Notes", "bundleId": "com.example.notes")" + extra + "}]}");
}

void turnOn(AutoQuitStore& store, std::vector<AutoQuitRule> rules, Protections protections = {false, false, false, false},
            AfterBreak afterBreak = AfterBreak::restart) {
    AutoQuitSettings s = store.settings();
    s.isOn = true;
    s.activeProfile().rules = std::move(rules);
    s.protections = protections;
    s.afterBreak = afterBreak;
    store.setSettings(s);
}

std::vector<std::pair<Kind, QString>> logOf(const AutoQuitStore& store) {
    std::vector<std::pair<Kind, QString>> out;
    for (auto it = store.events().rbegin(); it != store.events().rend(); ++it) out.emplace_back(it->kind, it->reason);
    return out;
}

TEST(AutoQuitDecision, HidesAndVerifiesTheHide) {
    struct Case {
        const char* hide;
        Kind kind;
        const char* reason;
    };
    const Case cases[] = {
        {"hides", Kind::hidden, "Unused for 1m."},
        {"ignores", Kind::hideNotConfirmed, "It's still showing; some apps don't let themselves be hidden. Vantrel will try again later."},
        {"refuses", Kind::hideNotConfirmed, "macOS didn't pass the request on. Vantrel will try again later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hide);
        AutoQuitMac mac(oneApp(std::string(R"(, "hide": ")") + c.hide + "\""));
        auto store = mac.makeStore();
        turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 1)});
        mac.loop.advance(59.9);
        EXPECT_TRUE(store->events().empty());
        mac.loop.advance(0.1 + 0.8);
        ASSERT_EQ(logOf(*store), (std::vector<std::pair<Kind, QString>>{{c.kind, c.reason}}));
        const AutoQuitEvent& e = store->events().front();
        EXPECT_EQ(e.pid, 100);
        EXPECT_EQ(e.appName, "Notes");
        const TrackedApp& app = store->tracked().at(100);
        if (c.kind == Kind::hidden) {
            EXPECT_EQ(app.phase.kind, TrackedApp::Phase::Kind::hiddenByVantrel);
            EXPECT_TRUE(store->canShowAgain(e));
            EXPECT_EQ(store->status(store->settings().activeProfile().rules[0]).text, "Hidden");
        } else {
            EXPECT_EQ(app.phase.kind, TrackedApp::Phase::Kind::skipped);
            EXPECT_EQ(app.phase.attempt, 2);
            EXPECT_DOUBLE_EQ(app.phase.retryAt - store->monotonicNow(), 300 - 0.0);
        }
    }
}

TEST(AutoQuitDecision, AlreadyHiddenAppsAreLeftAloneWithoutALine) {
    AutoQuitMac mac(oneApp(R"(, "hidden": true)"));
    auto store = mac.makeStore();
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 1)});
    mac.loop.advance(120);
    EXPECT_TRUE(store->events().empty());
    EXPECT_EQ(store->tracked().at(100).phase.kind, TrackedApp::Phase::Kind::alreadyHidden);
    EXPECT_FALSE(store->hasTimer());
}

TEST(AutoQuitDecision, QuitRequestsAreVerifiedAndLateQuitsAttributed) {
    struct Case {
        const char* quit;
        std::vector<std::pair<Kind, QString>> log;
    };
    const QString notConfirmed = "Still open after Vantrel asked it to quit. It may be asking about unsaved changes, or it declined. "
                                 "Vantrel left it alone and won't ask again until you've used it.";
    const Case cases[] = {
        {"10", {{Kind::quit, "Unused for 1m."}}},
        {"60", {{Kind::quitNotConfirmed, notConfirmed}, {Kind::quitAfterDelay, "It quit after all, after Vantrel had asked it to."}}},
        {"200", {{Kind::quitNotConfirmed, notConfirmed}}},
        {"\"refuses\"", {{Kind::quitNotConfirmed, "macOS didn't pass the quit request on to it. Vantrel left it open."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quit);
        AutoQuitMac mac(oneApp(std::string(R"(, "quit": )") + c.quit));
        auto store = mac.makeStore();
        turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::quit, 1)});
        mac.loop.advance(60 + 300);
        EXPECT_EQ(logOf(*store), c.log);
    }
}

TEST(AutoQuitDecision, BusyAppsBackOffAndEachReasonIsLoggedOncePerCountdown) {
    AutoQuitMac mac(oneApp(R"(, "audio": {"output": true})"));
    auto store = mac.makeStore();
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::quit, 1)}, Protections{true, false, false, false});
    mac.loop.advance(60);
    std::vector<double> waits;
    for (int i = 0; i < 6; ++i) {
        const auto& phase = store->tracked().at(100).phase;
        ASSERT_EQ(phase.kind, TrackedApp::Phase::Kind::skipped);
        const double wait = phase.retryAt - store->monotonicNow();
        waits.push_back(wait / 60);
        mac.loop.advance(wait);
    }
    EXPECT_EQ(waits, (std::vector<double>{1, 2, 5, 10, 15, 15}));
    EXPECT_EQ(logOf(*store), (std::vector<std::pair<Kind, QString>>{
                                 {Kind::skipped, "Playing audio. It wasn't quit; Vantrel will check again in 1m."}}));

    // Another reason in the same countdown gets its own line.
    mac.processes.setAudio(100, false, false);
    mac.power.records = std::vector<PowerAssertionRecord>{{100, "Notes", "PreventUserIdleSystemSleep", "render"}};
    AutoQuitSettings s = store->settings();
    s.protections.keepingAwake = true;
    store->setSettings(s); // protections restart nothing
    mac.loop.advance(15 * 60);
    EXPECT_EQ(store->events().size(), 2u);
    EXPECT_EQ(store->events().front().reason,
              "Keeping the Mac awake (a download, render or other job). It wasn't quit; Vantrel will check again in 15m.");
}

TEST(AutoQuitDecision, UnknownActivityHidesInsteadWhenTheRuleSaysSo) {
    AutoQuitMac mac(oneApp(R"(, "windows": [{"frame": [0,0,1,1], "closeButton": false}])"));
    auto store = mac.makeStore();
    AutoQuitRule rule = ruleFor("com.example.notes", "Notes", RuleAction::quit, 1);
    rule.unknownFallback = UnknownFallback::hide;
    turnOn(*store, {rule}, Protections{false, false, false, true});
    mac.loop.advance(61);
    EXPECT_EQ(logOf(*store), (std::vector<std::pair<Kind, QString>>{
                                 {Kind::hidden, "Unused for 1m. Hidden instead of quit: this app doesn't report unsaved changes."}}));
    EXPECT_EQ(store->tracked().at(100).phase.kind, TrackedApp::Phase::Kind::skipped);
    EXPECT_EQ(store->status(store->settings().activeProfile().rules[0]).text, "Hidden · activity unknown");
    // Retried on the back-off schedule; still hidden, so the fallback only skips, silently.
    mac.loop.advance(60);
    EXPECT_EQ(store->events().size(), 1u);
    EXPECT_TRUE(mac.windows.workspaceApp(100));
}

TEST(AutoQuitDecision, LateByMoreThanFiveMinutesRestartsTheCountdown) {
    for (const double late : {299.0, 301.0}) {
        SCOPED_TRACE(late);
        AutoQuitMac mac(oneApp(""));
        auto store = mac.makeStore();
        turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 1)});
        mac.loop.advance(59);
        mac.loop.virtualClock().sleep(late); // the Mac was busy or asleep; the timer is late
        mac.loop.advance(1.8);
        ASSERT_EQ(store->events().size(), 1u);
        if (late < 300) {
            EXPECT_EQ(store->events().front().kind, Kind::hidden);
        } else {
            EXPECT_EQ(store->events().front().reason,
                      "Its time passed while Vantrel couldn't act (the Mac was busy or asleep), so its countdown started again.");
            EXPECT_FALSE(mac.windows.workspaceApp(100)->hidden);
            EXPECT_EQ(store->tracked().at(100).period, 1);
        }
    }
}

TEST(AutoQuitDecision, AfterASleepCountdownsCarryOnOrStartAgain) {
    for (const AfterBreak afterBreak : {AfterBreak::carryOn, AfterBreak::restart}) {
        AutoQuitMac mac(oneApp(""));
        auto store = mac.makeStore();
        turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 10)}, {}, afterBreak);
        mac.loop.advance(5 * 60);
        mac.session.post(SessionEvent::willSleep);
        EXPECT_FALSE(store->isActive());
        mac.loop.virtualClock().sleep(30 * 60);
        mac.session.post(SessionEvent::didWake);
        const double left = *store->dueTime(store->tracked().at(100)) - store->monotonicNow();
        EXPECT_DOUBLE_EQ(left, afterBreak == AfterBreak::carryOn ? 5 * 60 : 10 * 60);
    }
}

TEST(AutoQuitDecision, AProfileSwitchDuringACheckDropsTheAction) {
    AutoQuitMac mac(oneApp(""));
    std::deque<std::function<void()>> checks;
    auto deps = mac.dependencies();
    deps.runChecks = [&](auto job, auto done) { checks.push_back([job, done] { done(job()); }); };
    AutoQuitStore store(deps);
    turnOn(store, {ruleFor("com.example.notes", "Notes", RuleAction::quit, 1)}, Protections{true, true, true, false});
    const QString other = store.addProfile("Work", store.settings().activeProfile());
    mac.loop.advance(60);
    ASSERT_EQ(checks.size(), 1u);
    store.selectProfile(other);
    checks.front()();
    checks.pop_front();
    mac.loop.runPending();
    EXPECT_TRUE(mac.windows.workspaceApp(100));
    EXPECT_TRUE(store.events().empty());
    EXPECT_EQ(store.tracked().at(100).phase.kind, TrackedApp::Phase::Kind::waiting);
    EXPECT_FALSE(store.isDeciding());
    EXPECT_DOUBLE_EQ(*store.dueTime(store.tracked().at(100)) - store.monotonicNow(), 60);
}

TEST(AutoQuitDecision, APassActsOnAtMostFiftyAppsAndTheNextFollowsAtOnce) {
    nlohmann::json scenario{{"apps", nlohmann::json::array()}};
    std::vector<AutoQuitRule> rules;
    for (int i = 0; i < 60; ++i) {
        const std::string id = "com.example.app" + std::to_string(i);
        scenario["apps"].push_back({{"pid", 1000 + i}, {"name", "App"}, {"bundleId", id}});
        rules.push_back(ruleFor(QString::fromStdString(id), "App", RuleAction::quit, 1));
    }
    AutoQuitMac mac(scenario);
    std::deque<std::function<void()>> checks;
    auto deps = mac.dependencies();
    deps.runChecks = [&](auto job, auto done) { checks.push_back([job, done] { done(job()); }); };
    AutoQuitStore store(deps);
    turnOn(store, rules, Protections{true, false, false, false});
    mac.loop.advance(60);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(checks.size(), 1u) << i;
        EXPECT_TRUE(store.isDeciding());
        auto next = checks.front();
        checks.pop_front();
        next();
    }
    EXPECT_FALSE(store.isDeciding());
    EXPECT_TRUE(store.hasTimer());
    mac.loop.advance(0);
    while (!checks.empty()) {
        auto next = checks.front();
        checks.pop_front();
        next();
    }
    mac.loop.runPending();
    int asked = 0;
    for (const auto& [pid, app] : store.tracked()) asked += app.phase.kind == TrackedApp::Phase::Kind::quitRequested;
    mac.loop.runPending();
    EXPECT_EQ(asked + int(60 - store.tracked().size()), 60);
}

TEST(AutoQuitDecision, ComingToTheFrontWhileAskedToQuitIsLoggedOnce) {
    AutoQuitMac mac(oneApp(R"(, "quit": "ignores")"));
    auto store = mac.makeStore();
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::quit, 1)});
    mac.loop.advance(61);
    ASSERT_EQ(store->tracked().at(100).phase.kind, TrackedApp::Phase::Kind::quitRequested);
    mac.windows.activate(100);
    mac.loop.runPending();
    mac.windows.activate(300);
    mac.windows.activate(100);
    mac.loop.advance(20);
    EXPECT_EQ(logOf(*store), (std::vector<std::pair<Kind, QString>>{
                                 {Kind::quitNotConfirmed, "It came to the front instead, most likely to ask you something. Vantrel left it alone."}}));
    EXPECT_EQ(store->tracked().at(100).phase.kind, TrackedApp::Phase::Kind::waiting);
}

TEST(AutoQuitDecision, ShowAgainIsLoggedOnlyWhenTheUnhideWasTaken) {
    AutoQuitMac mac(oneApp(""));
    auto store = mac.makeStore();
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 1)});
    mac.loop.advance(61);
    const AutoQuitEvent hidden = store->events().front();
    ASSERT_TRUE(store->canShowAgain(hidden));
    store->showAgain(hidden);
    mac.loop.runPending();
    EXPECT_EQ(store->events().front().kind, Kind::shownAgain);
    EXPECT_EQ(store->events().front().reason, "Shown again from Auto Quit's activity list.");
    EXPECT_FALSE(store->canShowAgain(hidden));
    EXPECT_EQ(store->tracked().at(100).phase.kind, TrackedApp::Phase::Kind::waiting);
    mac.windows.quitApp(100);
    store->showAgain(hidden);
    EXPECT_EQ(store->events().size(), 2u);
}

TEST(AutoQuitDecision, TimedPausesAndSnoozesEndOnTheirOwnAndOpenEndedOnesArmNothing) {
    AutoQuitMac mac(oneApp(""));
    auto store = mac.makeStore();
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 60)});
    store->pause(std::nullopt);
    EXPECT_FALSE(store->hasTimer());
    store->resume();
    store->pause(30);
    store->snooze("com.example.notes", 45);
    mac.loop.advance(30 * 60);
    EXPECT_FALSE(store->settings().pausedUntil);
    EXPECT_TRUE(store->settings().snoozes.contains("com.example.notes"));
    mac.loop.advance(15 * 60);
    EXPECT_FALSE(store->settings().snoozes.contains("com.example.notes"));
    store->snooze("com.example.notes", std::nullopt);
    EXPECT_FALSE(store->hasTimer());
}

} // namespace
} // namespace vantrel
