// The store's lifecycle: tracking, breaks, settings reactions, profiles,
// rules, links and the settings on disk.
#include "tools/auto_quit/core/auto_quit_store.h"

#include "tools/auto_quit/core/auto_quit_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AutoQuitMac;
using testing::ruleFor;

nlohmann::json threeApps(bool locked = false) {
    auto j = nlohmann::json::parse(R"({"apps": [
        {"pid": 1, "name": "A", "bundleId": "com.example.a", "frontmost": true},
        {"pid": 2, "name": "B", "bundleId": "com.example.b"},
        {"pid": 3, "name": "C", "bundleId": "com.example.c"},
        {"pid": 4, "name": "Bar", "bundleId": "com.example.bar", "policy": "accessory"}]})");
    (void)locked;
    return j;
}

void setOn(AutoQuitStore& store, bool on) {
    AutoQuitSettings s = store.settings();
    s.isOn = on;
    store.setSettings(s);
}

TEST(AutoQuitStore, TurningOnTracksRegularAppsAndOffForgetsThem) {
    AutoQuitMac mac(threeApps());
    auto store = mac.makeStore();
    EXPECT_TRUE(store->tracked().empty());
    EXPECT_FALSE(store->observers().isStarted());
    setOn(*store, true);
    ASSERT_EQ(store->tracked().size(), 3u);
    EXPECT_FALSE(store->tracked().at(1).backgroundSince);
    EXPECT_EQ(store->tracked().at(2).backgroundSince, store->monotonicNow());
    setOn(*store, false);
    EXPECT_TRUE(store->tracked().empty());
    EXPECT_TRUE(store->holds().empty());
    EXPECT_FALSE(store->observers().isStarted());
}

TEST(AutoQuitStore, StartingWhileTheScreenIsLockedHolds) {
    AutoQuitMac mac(threeApps());
    mac.session.setScreenLocked(true);
    auto store = mac.makeStore();
    setOn(*store, true);
    EXPECT_EQ(store->holds(), std::set<QString>{"locked"});
    EXPECT_FALSE(store->isActive());
    // An unlock that was missed doesn't hold for ever.
    mac.session.setScreenLocked(false);
    mac.session.post(SessionEvent::screensDidWake);
    EXPECT_TRUE(store->holds().empty());
}

TEST(AutoQuitStore, ActivationAndDeactivationMoveTheUnusedTime) {
    AutoQuitMac mac(threeApps());
    auto store = mac.makeStore();
    setOn(*store, true);
    mac.loop.advance(10);
    const double t = store->monotonicNow();
    mac.windows.activate(2);
    mac.loop.runPending();
    EXPECT_EQ(store->tracked().at(1).backgroundSince, t);
    EXPECT_FALSE(store->tracked().at(2).backgroundSince);
    EXPECT_EQ(store->tracked().at(2).period, 1);
    // Deactivating twice keeps the first moment.
    mac.loop.advance(5);
    store->handleAppEvent(AppLifecycleEvent::deactivated, *mac.windows.workspaceApp(1));
    EXPECT_EQ(store->tracked().at(1).backgroundSince, t);
}

TEST(AutoQuitStore, SettingsChangesRestartOnlyWhatTheyConcern) {
    AutoQuitMac mac(threeApps());
    auto store = mac.makeStore();
    AutoQuitSettings s = store->settings();
    s.isOn = true;
    s.activeProfile().rules = {ruleFor("com.example.b", "B", RuleAction::hide, 10), ruleFor("com.example.c", "C", RuleAction::hide, 10)};
    store->setSettings(s);
    const auto periods = [&] { return std::pair(store->tracked().at(2).period, store->tracked().at(3).period); };
    const auto start = periods();
    AutoQuitRule b = store->settings().activeProfile().rules[0];
    b.idleMinutes = 20;
    store->updateRule(b);
    EXPECT_EQ(periods(), std::pair(start.first + 1, start.second));
    s = store->settings();
    s.protections.unsavedChanges = true;
    store->setSettings(s);
    EXPECT_EQ(periods(), std::pair(start.first + 1, start.second));
    store->snooze("com.example.c", 5);
    EXPECT_EQ(periods().second, start.second);
    store->unsnooze("com.example.c");
    EXPECT_EQ(periods().second, start.second + 1);
    const QString other = store->addProfile("Work");
    store->selectProfile(other);
    EXPECT_EQ(periods(), std::pair(start.first + 2, start.second + 2));
    const auto before = store->generation();
    store->selectProfile(other);
    EXPECT_EQ(store->generation(), before);
}

TEST(AutoQuitStore, PausingBeginsABreakAndSleepingWhilePausedDoesNot) {
    AutoQuitMac mac(threeApps());
    auto store = mac.makeStore();
    AutoQuitSettings s = store->settings();
    s.isOn = true;
    s.afterBreak = AfterBreak::carryOn;
    s.activeProfile().rules = {ruleFor("com.example.b", "B", RuleAction::hide, 10)};
    store->setSettings(s);
    mac.loop.advance(60);
    store->pause(std::nullopt);
    mac.session.post(SessionEvent::willSleep);
    mac.loop.virtualClock().sleep(600);
    mac.session.post(SessionEvent::didWake);
    mac.loop.advance(60);
    store->resume();
    EXPECT_DOUBLE_EQ(*store->dueTime(store->tracked().at(2)) - store->monotonicNow(), 9 * 60);
}

TEST(AutoQuitStore, ProfilesAndRules) {
    AutoQuitMac mac;
    auto store = mac.makeStore();
    const QString home = store->settings().profiles[0].id;
    store->renameProfile(home, "   ");
    EXPECT_EQ(store->settings().profiles[0].name, "Default");
    store->renameProfile(home, QString(50, QLatin1Char('x')));
    EXPECT_EQ(store->settings().profiles[0].name, QString(40, QLatin1Char('x')));
    store->renameProfile(home, "Work");
    store->addProfile("Work 2");
    const QString third = store->addProfile("Work");
    EXPECT_EQ(store->settings().profiles.back().name, "Work 3");
    EXPECT_EQ(store->settings().activeProfileID, home);
    store->deleteProfile(home);
    EXPECT_EQ(store->settings().activeProfile().name, "Work 2");
    store->deleteProfile(third);
    store->deleteProfile(store->settings().profiles[0].id);
    EXPECT_EQ(store->settings().profiles.size(), 1u);

    store->addRule({"com.example.a", "A", std::nullopt});
    store->addRule({"com.example.a", "A again", std::nullopt});
    ASSERT_EQ(store->settings().activeProfile().rules.size(), 1u);
    const AutoQuitRule rule = store->settings().activeProfile().rules[0];
    EXPECT_EQ(rule.action, RuleAction::hide);
    EXPECT_EQ(rule.idleMinutes, 15);
    EXPECT_TRUE(rule.isEnabled);
    EXPECT_EQ(rule.unknownFallback, UnknownFallback::skip);
    store->removeRule(rule.id);
    EXPECT_TRUE(store->settings().activeProfile().rules.empty());
}

TEST(AutoQuitStore, LinksPauseResumeSwitchAndSelectProfiles) {
    AutoQuitMac mac;
    auto store = mac.makeStore();
    int opened = 0;
    store->openPage = [&] { ++opened; };
    const QString work = store->addProfile("Work");
    store->handleLink("vantrel://autoquit/pause?minutes=30");
    EXPECT_EQ(store->settings().pausedUntil, store->wallNow().addSecs(1800));
    store->handleLink("vantrel://autoquit/resume");
    EXPECT_FALSE(store->settings().pausedUntil);
    store->handleLink("vantrel://autoquit/pause?minutes=abc");
    EXPECT_TRUE(isDistantFuture(*store->settings().pausedUntil));
    store->handleLink("vantrel://autoquit/pause?minutes=9223372036854775807");
    EXPECT_TRUE(isDistantFuture(*store->settings().pausedUntil));
    store->handleLink("vantrel://autoquit/profile/WORK");
    EXPECT_EQ(store->settings().activeProfileID, work);
    store->handleLink("vantrel://autoquit/profile?name=default");
    EXPECT_NE(store->settings().activeProfileID, work);
    store->handleLink("vantrel://autoquit/profile");
    store->handleLink("vantrel://autoquit/on");
    EXPECT_TRUE(store->settings().isOn);
    store->handleLink("vantrel://autoquit/whatever");
    store->handleLink("vantrel://autoquit");
    EXPECT_EQ(opened, 2);
}

TEST(AutoQuitStore, AHugeIdleLimitIsADeadlineThatNeverComes) {
    AutoQuitMac mac(threeApps());
    auto store = mac.makeStore();
    AutoQuitSettings s = store->settings();
    s.isOn = true;
    s.activeProfile().rules = {ruleFor("com.example.b", "B", RuleAction::quit, INT64_MAX)};
    store->setSettings(s);
    EXPECT_GT(*store->dueTime(store->tracked().at(2)), store->monotonicNow() + 1e15);
    mac.loop.advance(365 * 86400.0);
    EXPECT_TRUE(mac.windows.workspaceApp(2));
    EXPECT_TRUE(store->events().empty());
}

TEST(AutoQuitStore, UnreadableStoredSettingsAreSetAsideBeforeTheFirstSave) {
    AutoQuitMac mac;
    mac.defaults.setValue(AutoQuitSettings::kUnreadableKey, QByteArray("older"));
    mac.defaults.setValue(AutoQuitSettings::kKey, QByteArray("not json at all"));
    auto store = mac.makeStore();
    EXPECT_FALSE(store->settings().isOn);
    EXPECT_EQ(mac.defaults.value(AutoQuitSettings::kUnreadableKey).toByteArray(), "older");
    setOn(*store, true);
    EXPECT_EQ(mac.defaults.value(AutoQuitSettings::kUnreadableKey).toByteArray(), "not json at all");
    EXPECT_TRUE(AutoQuitSettings::decode(mac.defaults.value(AutoQuitSettings::kKey).toByteArray()).isOn);
}

TEST(AutoQuitStore, ALogFileThatIsNotJsonStartsEmptyAndIsReplaced) {
    AutoQuitMac mac(nlohmann::json::parse(R"({"apps": [{"pid": 2, "name": "B", "bundleId": "com.example.b"}]})"));
    QFile file(mac.folder + "/auto-quit-activity.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x01garbage");
    file.close();
    auto store = mac.makeStore();
    EXPECT_TRUE(store->events().empty());
    AutoQuitSettings s = store->settings();
    s.isOn = true;
    s.activeProfile().rules = {ruleFor("com.example.b", "B", RuleAction::hide, 1)};
    store->setSettings(s);
    mac.loop.advance(61);
    store->waitForLogWrites();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(AutoQuitLog::decode(file.readAll()), store->events());
    EXPECT_EQ(store->events().size(), 1u);
}

} // namespace
} // namespace vantrel
