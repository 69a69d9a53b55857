#include "tools/keep_awake/engine/keep_awake_store.h"

#include "platform/permissions/sim_system_permissions.h"
#include "tools/keep_awake/engine/keep_awake_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

struct LidTest : ::testing::Test {
    KeepAwakeMac mac;
    std::unique_ptr<KeepAwakeStore> store;

    void make(bool battery = true) {
        if (battery) mac.power.setBattery(batteryAt(80, true));
        store = mac.makeStore();
        KeepAwakeSettings s = store->settings();
        s.keepsRunningWithLidClosed = true;
        store->setSettings(s);
    }
    void startFrom(ChargeOrigin origin, std::optional<int> minutes = std::nullopt) {
        currentChargeOrigin() = origin;
        store->startManual(minutes);
        currentChargeOrigin() = ChargeOrigin::interactive;
    }
};

} // namespace

TEST_F(LidTest, AMacWithoutABatteryNeverAsksTheHelper) {
    make(false);
    startFrom(ChargeOrigin::interactive);
    EXPECT_TRUE(store->isOn());
    EXPECT_TRUE(mac.lid.calls.empty());
}

TEST_F(LidTest, AStartInTheAppMayAskForApprovalOnlyOnItsFirstRequest) {
    make();
    startFrom(ChargeOrigin::interactive);
    ASSERT_EQ(mac.lid.calls.size(), 1u);
    EXPECT_TRUE(mac.lid.calls[0].on);
    EXPECT_EQ(mac.lid.calls[0].origin, ChargeOrigin::interactive);
    EXPECT_TRUE(mac.lid.calls[0].mayAsk);
    EXPECT_TRUE(store->lidAwakeHeld());
    // A later change of holds finds nothing changed and asks nothing.
    KeepAwakeSettings s = store->settings();
    s.keepsScreenOn = false;
    store->setSettings(s);
    EXPECT_EQ(mac.lid.calls.size(), 1u);
    store->turnOff();
    ASSERT_EQ(mac.lid.calls.size(), 2u);
    EXPECT_FALSE(mac.lid.calls[1].on);
    EXPECT_EQ(mac.lid.calls[1].origin, ChargeOrigin::keepAwake);
    EXPECT_FALSE(store->lidAwakeHeld());
    EXPECT_EQ(mac.lid.drops, 1);
}

TEST_F(LidTest, AnUnattendedStartLeavesLidSleepOnAndSaysWhy) {
    make();
    startFrom(ChargeOrigin::link);
    EXPECT_TRUE(store->isOn());
    EXPECT_TRUE(mac.lid.calls.empty());
    EXPECT_FALSE(store->lidAwakeHeld());
    EXPECT_EQ(store->lidProblem(), "A link started Keep Awake, so your Mac sleeps when the lid closes.");
    store->turnOff();
    startFrom(ChargeOrigin::cli);
    EXPECT_EQ(store->lidProblem(), "A script or shortcut started Keep Awake, so your Mac sleeps when the lid closes.");
    EXPECT_TRUE(mac.lid.calls.empty());
}

TEST_F(LidTest, TurningOffWhileARequestIsOutUndoesItWhenItAnswers) {
    make();
    mac.lid.answersAtOnce = false;
    startFrom(ChargeOrigin::interactive);
    store->turnOff(); // asks for lid sleep back while the first request is out
    mac.lid.answer(true); // the first request's late yes
    ASSERT_GE(mac.lid.calls.size(), 3u);
    EXPECT_FALSE(mac.lid.calls.back().on);
    mac.lid.answer(true);
    mac.lid.answer(true);
    EXPECT_FALSE(store->lidAwakeHeld());
    EXPECT_GE(mac.lid.drops, 1);
}

TEST_F(LidTest, FailureTextsFollowTheHelper) {
    struct Case {
        bool neededAdministrator;
        std::optional<QString> problem;
        BatteryHelperInstallState state;
        QString text;
    };
    using S = BatteryHelperInstallState;
    const std::vector<Case> cases = {
        {true, "ignored", S::installed, "Needs an administrator's approval each time you start Keep Awake."},
        {false, "The helper said no.", S::installed, "The helper said no."},
        {false, std::nullopt, S::notInstalled, "Needs Battery Care's helper. The Mac still sleeps when the lid closes."},
        {false, std::nullopt, S::needsApproval,
         "Allow Battery Care's helper in Login Items first. The Mac still sleeps when the lid closes."},
        {false, std::nullopt, S::installed,
         "Battery Care's helper couldn't change it. The Mac still sleeps when the lid closes."},
        {false, std::nullopt, S::needsUpdate, "Update Battery Care's helper first. The Mac still sleeps when the lid closes."},
    };
    for (const Case& c : cases) {
        KeepAwakeMac fresh;
        fresh.lid.ok = false;
        fresh.lid.neededAdministrator = c.neededAdministrator;
        fresh.lid.problem = c.problem;
        fresh.lid.state = c.state;
        fresh.power.setBattery(batteryAt(80, true));
        auto s = fresh.makeStore();
        KeepAwakeSettings settings = s->settings();
        settings.keepsRunningWithLidClosed = true;
        s->setSettings(settings);
        s->startManual(std::nullopt);
        EXPECT_FALSE(s->lidAwakeHeld());
        EXPECT_EQ(s->lidProblem(), c.text);
    }
}

TEST_F(LidTest, AbsentHelperReadsAsNotInstalled) {
    SimSystemPermissions permissions;
    AbsentLidHelper absent(&permissions);
    bool answered = false;
    absent.setLidAwake(true, ChargeOrigin::interactive, true, [&](bool ok) { answered = !ok; });
    EXPECT_TRUE(answered);
    EXPECT_EQ(absent.installState(), permissions.batteryHelperInstallState());
}

TEST_F(LidTest, OpeningTheLidAfterItClosedTurnsKeepAwakeOff) {
    make();
    KeepAwakeSettings s = store->settings();
    s.stopsWhenLidOpens = true;
    store->setSettings(s);
    mac.power.setClamshellClosed(false); // open when the watch starts: that alone never triggers
    startFrom(ChargeOrigin::interactive);
    ASSERT_TRUE(store->lidAwakeHeld());
    mac.loop.advance(10);
    EXPECT_TRUE(store->isOn());
    mac.power.setClamshellClosed(true);
    mac.loop.advance(5);
    mac.power.setClamshellClosed(std::nullopt); // unknown: the last reading stands
    mac.loop.advance(5);
    EXPECT_TRUE(store->isOn());
    mac.power.setClamshellClosed(false);
    mac.loop.advance(5);
    EXPECT_FALSE(store->isOn());
    EXPECT_EQ(store->lastStop(), "Turned off at " + KeepAwakeStore::shortTime(mac.loop.clock().now()) +
                                     ": the lid was opened again.");
}
