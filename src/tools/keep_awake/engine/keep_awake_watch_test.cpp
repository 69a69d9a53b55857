#include "tools/keep_awake/engine/keep_awake_store.h"

#include "kit/ui/vantrel_notifier.h"
#include "platform/notifications/sim_notification_center.h"
#include "tools/keep_awake/engine/keep_awake_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;
using nlohmann::json;

namespace {

json claude(int pid, const char* cwd, int start) {
    return json{{"pid", pid}, {"ppid", 1}, {"path", "/usr/local/bin/claude"}, {"cwd", cwd}, {"start", start}};
}

struct WatchTest : ::testing::Test {
    KeepAwakeMac mac{json{{"processes", json::array({claude(200, "/work/site", 100), claude(300, "/work/blog", 200)})}}};
    std::unique_ptr<KeepAwakeStore> store;

    void SetUp() override { store = mac.makeStore(); }
    void session(int pid, const char* status) {
        mac.writeHomeFile(QStringLiteral(".claude/sessions/%1.json").arg(pid),
                          QStringLiteral(R"({"status":"%1"})").arg(status).toUtf8());
    }
    // One refresh of the scan loop.
    void refresh() {
        store->refreshSessions();
        mac.loop.runPending();
    }
    const AISession& find(int pid) {
        for (const auto& s : store->aiSessions())
            if (s.pid == pid) return s;
        throw std::runtime_error("no such session");
    }
    QString now() { return KeepAwakeStore::shortTime(mac.loop.clock().now()); }
};

} // namespace

TEST_F(WatchTest, AWatchHoldsUntilItsSessionStaysQuietForTheQuietTime) {
    KeepAwakeSettings s = store->settings();
    s.aiQuietMinutes = 1;
    store->setSettings(s);
    session(200, "busy");
    refresh();
    ASSERT_EQ(store->aiSessions().size(), 2u);
    store->watch(find(200));
    store->watch(find(200)); // watching twice keeps one watch
    ASSERT_EQ(store->aiWatches().size(), 1u);
    EXPECT_TRUE(store->aiWatches()[0].sawWork);
    EXPECT_TRUE(store->isOn());
    EXPECT_EQ(store->holdSummary(), "While Claude Code in site is working");

    session(200, "idle");
    refresh(); // first idle refresh: the quiet time starts
    EXPECT_TRUE(store->aiWatches()[0].quietSince);
    mac.loop.virtualClock().advance(30);
    session(200, "waiting"); // a wait starts the count again
    refresh();
    EXPECT_FALSE(store->aiWatches()[0].quietSince);
    session(200, "idle");
    refresh();
    mac.loop.virtualClock().advance(59);
    refresh();
    EXPECT_TRUE(store->isOn());
    mac.loop.virtualClock().advance(1);
    refresh();
    EXPECT_FALSE(store->isOn());
    EXPECT_TRUE(store->aiWatches().empty());
    EXPECT_EQ(store->lastStop(), "Turned off at " + now() +
                                     ": Claude Code in site ended its turn. The end of a turn doesn't show the whole "
                                     "task is done, so your Mac will sleep as usual instead of now.");
    EXPECT_EQ(mac.power.sleepRequests(), 0); // ended watches only let go
}

TEST_F(WatchTest, ThreeNotesForEndedWatches) {
    session(200, "busy");
    session(300, "busy");
    refresh();
    // A closed session while a manual session runs: the ending is kept.
    store->startManual(std::nullopt);
    store->watch(find(200));
    mac.processes.removeProcess(200);
    refresh();
    EXPECT_EQ(store->lastStop(), "Claude Code in site was closed at " + now() +
                                     ". Your Mac stays awake: a manual session is running.");
    EXPECT_EQ(store->aiEndings().size(), 1u);

    // Sleep as usual: the last ending's sentence.
    store->turnOff();
    KeepAwakeSettings s = store->settings();
    s.aiFinishAction = AIFinishAction::sleepAsUsual;
    store->setSettings(s);
    store->watch(find(300));
    EXPECT_TRUE(store->aiEndings().empty()); // a first watch clears old endings
    mac.processes.removeProcess(300);
    refresh();
    EXPECT_EQ(store->lastStop(), "Turned off at " + now() + ": Claude Code in blog was closed.");
}

TEST_F(WatchTest, TwoEndingsInOneRefreshTakeTheFirstForTheNote) {
    session(200, "busy");
    session(300, "busy");
    refresh();
    store->watch(find(200));
    store->watch(find(300));
    EXPECT_EQ(store->holdSummary(), "While 2 AI sessions are working");
    mac.processes.removeProcess(200);
    session(300, "waiting");
    mac.processes.removeProcess(300);
    refresh();
    EXPECT_EQ(store->lastStop(), "Turned off at " + now() +
                                     ": Claude Code in site was closed. A closed session doesn't show the task was done, "
                                     "so your Mac will sleep as usual instead of now.");
}

TEST_F(WatchTest, AWatchThatNeverWorkedStaysAndStoppingByHandLeavesNoNote) {
    session(200, "idle");
    refresh();
    store->watch(find(200));
    mac.loop.virtualClock().advance(3600);
    refresh();
    EXPECT_EQ(store->aiWatches().size(), 1u);
    store->stopWatching("nope");
    EXPECT_EQ(store->aiWatches().size(), 1u);
    store->stopWatching(find(200).id());
    EXPECT_FALSE(store->isOn());
    EXPECT_EQ(store->lastStop(), std::nullopt);
}

TEST_F(WatchTest, AWatchTheBatteryRefusesIsDropped) {
    mac.power.setBattery(batteryAt(10, false));
    session(200, "busy");
    refresh();
    store->watch(find(200));
    EXPECT_TRUE(store->aiWatches().empty());
    EXPECT_FALSE(store->isOn());
}

TEST(KeepAwakeAgentNotifications, TellOnlyChangesAfterTheFirstRefresh) {
    KeepAwakeMac mac{json{{"processes", json::array({claude(200, "/work/site", 100)})}}};
    SimNotificationCenter center;
    VantrelNotifier notifier(center, mac.loop);
    KeepAwakeSettings s;
    s.tellsWhenAgentsNeedYou = true;
    s.save(&mac.defaults);
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"waiting","waitingFor":"permission"})");
    auto deps = mac.dependencies();
    deps.notifier = &notifier;
    int shown = 0;
    deps.showSessions = [&] { ++shown; };
    KeepAwakeStore store(deps);
    mac.loop.runPending(); // the first refresh: nothing, even though it waits
    EXPECT_TRUE(center.pending().empty() && center.delivered().empty());

    auto refresh = [&] {
        store.refreshSessions();
        mac.loop.runPending();
    };
    auto posted = [&]() -> std::optional<NotificationRequest> {
        std::vector<NotificationRequest> all = center.delivered();
        all.insert(all.end(), center.pending().begin(), center.pending().end());
        if (all.empty()) return std::nullopt;
        return all.back();
    };
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"busy"})");
    refresh();
    EXPECT_FALSE(posted());
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"waiting","waitingFor":"permission"})");
    refresh();
    ASSERT_TRUE(posted());
    EXPECT_EQ(posted()->content.title, "Claude Code in site needs you");
    EXPECT_EQ(posted()->content.body, "Asks for permission");
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"busy"})");
    refresh();
    EXPECT_EQ(posted()->content.title, "Claude Code in site needs you");
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"idle"})");
    refresh();
    // The same session's notice replaces the earlier one.
    EXPECT_EQ(posted()->content.title, "Claude Code in site ended its turn");
    EXPECT_EQ(posted()->content.body, "It's waiting for your next message.");
    EXPECT_EQ(posted()->identifier, "vantrel.keepAwake.agent.200-100");

    notifier.handle(NotificationResponse{*posted(), QStringLiteral("default")});
    EXPECT_EQ(shown, 1);
}
