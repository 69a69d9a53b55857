#include "tools/battery_care/store/battery_care_store.h"

#include "kit/testing/test_environment.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::aBattery;
using testing::StoreRig;

AutomationPolicy allowing(ChargeOrigin origin, ChargeActions actions) {
    AutomationPolicy p;
    p.allowed[origin] = std::move(actions);
    return p;
}

TEST(BatteryCareStore, StartsSamplingEvery15sAndResyncsOnce) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    EXPECT_TRUE(store.state().has_value());
    EXPECT_EQ(store.sampleInterval(), 15.0);
    rig.loop.runPending();
    EXPECT_EQ(rig.count(HelperMethod::status), 1);
    EXPECT_TRUE(store.helper().has_value());
    EXPECT_EQ(BatteryCareStore::current(), &store);

    store.setPageVisible(true);
    EXPECT_EQ(store.sampleInterval(), 3.0);
    rig.loop.runPending();
    const int polled = rig.count(HelperMethod::status);
    EXPECT_EQ(polled, 2) << "a visible page polls the helper at once";
    rig.loop.advance(3.0);
    EXPECT_EQ(rig.count(HelperMethod::status), 3);
    store.setPageVisible(false);
    rig.loop.runPending();
    const int hidden = rig.count(HelperMethod::status);
    rig.loop.advance(45.0);
    EXPECT_EQ(rig.count(HelperMethod::status), hidden) << "hidden page, installed helper: the tick asks nothing";
}

TEST(BatteryCareStore, NoBatteryMeansNoTimers) {
    StoreRig rig({}, false);
    BatteryCareStore& store = rig.start();
    EXPECT_EQ(rig.loop.timerCount(), 0u);
    EXPECT_FALSE(store.state());
    EXPECT_EQ(store.statusLine(), "");
    EXPECT_EQ(store.healthSummary(), (HealthSummary{"No battery", "This Mac doesn't have one.", false}));
}

TEST(BatteryCareStore, SettingsWritesSaveAndSendOnlyWhatChanged) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    rig.helper->status.config->sailing = 5; // the helper's own change survives a merge

    store.setSettings(store.settings());
    EXPECT_FALSE(rig.defaults.value(BatteryCareSettings::kDefaultsKey).isValid()) << "an equal value saves nothing";

    BatteryCareSettings s = store.settings();
    s.alertLowPercent = 10;
    store.setSettings(s);
    rig.loop.runPending();
    EXPECT_TRUE(rig.defaults.value(BatteryCareSettings::kDefaultsKey).isValid());
    EXPECT_TRUE(rig.helper->applies.empty());

    s.charge.limit = 85;
    store.setSettings(s);
    rig.loop.runPending();
    ASSERT_EQ(rig.helper->applies.size(), 1u);
    EXPECT_EQ(rig.helper->applies[0].origin, ChargeOrigin::interactive);
    EXPECT_EQ(rig.helper->applies[0].config.limit, 85);
    EXPECT_EQ(rig.helper->applies[0].config.sailing, 5);
    EXPECT_TRUE(rig.helper->applies[0].authorization.has_value());
    EXPECT_EQ(store.settings().charge.sailing, 5) << "the reply's configuration is adopted";
    EXPECT_EQ(rig.helper->applies.size(), 1u) << "adopting sends nothing back";
}

TEST(BatteryCareStore, AnOuterUnattendedOriginWins) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    rig.helper->status.policy = allowing(ChargeOrigin::cli, {ChargeAction::setLimit});
    currentChargeOrigin() = ChargeOrigin::cli;
    BatteryCareSettings s = store.settings();
    s.charge.limit = 70;
    store.setSettings(s);
    currentChargeOrigin() = ChargeOrigin::interactive;
    rig.loop.runPending();
    ASSERT_EQ(rig.helper->applies.size(), 1u);
    EXPECT_EQ(rig.helper->applies[0].origin, ChargeOrigin::cli);
    EXPECT_FALSE(rig.helper->applies[0].authorization.has_value());
}

TEST(BatteryCareStore, ARefusedUnattendedChangeIsLoggedAndSettled) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    currentChargeOrigin() = ChargeOrigin::mcp;
    store.setChargeLimit(60);
    currentChargeOrigin() = ChargeOrigin::interactive;
    rig.loop.runPending();
    ASSERT_EQ(store.agentLog().size(), 1u);
    EXPECT_EQ(store.agentLog()[0].agent, "An AI agent (MCP)");
    EXPECT_EQ(store.agentLog()[0].action, "change charging");
    EXPECT_FALSE(store.agentLog()[0].allowed);
    EXPECT_EQ(store.settings().charge, *rig.helper->status.config) << "back to what the helper runs";
    EXPECT_TRUE(store.helperProblem().has_value());
}

TEST(BatteryCareStore, AdoptionWaitsForSendsInFlight) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    rig.helper->holdReplies = true;
    BatteryCareSettings s = store.settings();
    s.charge.limit = 90;
    store.setSettings(s);
    rig.loop.runPending();
    EXPECT_EQ(store.changesInFlight(), 1);
    HelperStatus other = rig.helper->status;
    other.config->limit = 55;
    store.adoptHelperConfig(other, false);
    EXPECT_EQ(store.settings().charge.limit, 90) << "held off while a send is under way";
    rig.helper->release();
    rig.loop.runPending();
    rig.helper->release();
    rig.loop.runPending();
    EXPECT_EQ(store.changesInFlight(), 0);
    store.adoptHelperConfig(other, false);
    EXPECT_EQ(store.settings().charge.limit, 55);
}

TEST(BatteryCareStore, PowerModesWaitMergedPerOriginAndReplayOldestFirst) {
    StoreRig rig;
    rig.service.current = ChargeHelperService::Status::notRegistered;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    const BatteryCareSettings before = store.settings();

    currentChargeOrigin() = ChargeOrigin::schedule;
    BatteryCareSettings s = store.settings();
    s.lowPowerOnCharger = true;
    store.setSettings(s);
    currentChargeOrigin() = ChargeOrigin::interactive;
    rig.loop.advance(5);
    s = store.settings();
    s.lowPowerOnBattery = true;
    store.setSettings(s);
    rig.loop.advance(5);
    s = store.settings();
    s.highPowerOnCharger = true;
    store.setSettings(s);
    rig.loop.runPending();
    ASSERT_EQ(store.pendingPowerModes().size(), 2u);
    const auto& mine = store.pendingPowerModes().at(ChargeOrigin::interactive);
    EXPECT_EQ(mine.modes.lowPowerOnBattery, true);
    EXPECT_EQ(mine.modes.highPowerOnCharger, true);
    EXPECT_FALSE(mine.modes.lowPowerOnCharger.has_value());
    EXPECT_FALSE(mine.previous.lowPowerOnBattery);
    EXPECT_EQ(mine.previous.lowPowerOnCharger, true) << "the settings before the first change of this origin";
    EXPECT_TRUE(rig.helper->modes.empty());

    rig.service.current = ChargeHelperService::Status::enabled;
    store.refreshInstallState();
    rig.loop.runPending();
    ASSERT_EQ(rig.helper->modes.size(), 2u);
    EXPECT_EQ(rig.helper->modes[0].origin, ChargeOrigin::schedule);
    EXPECT_EQ(rig.helper->modes[1].origin, ChargeOrigin::interactive);
    EXPECT_TRUE(store.pendingPowerModes().empty());
    (void)before;
}

TEST(BatteryCareStore, ARefusedPowerModeSettlesOnWhatTheHelperReports) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    rig.helper->modesOk = false;
    rig.helper->status.currentPowerModes = {{"c.powermode", 0}};
    BatteryCareSettings s = store.settings();
    s.highPowerOnCharger = true;
    s.lowPowerOnBattery = true;
    store.setSettings(s);
    rig.loop.runPending();
    ASSERT_EQ(rig.helper->modes.size(), 1u);
    EXPECT_FALSE(store.settings().highPowerOnCharger) << "reported 0";
    EXPECT_FALSE(store.settings().lowPowerOnBattery) << "not reported: back to the previous value";
    EXPECT_EQ(rig.helper->modes.size(), 1u) << "settling sends nothing";
}

TEST(BatteryCareStore, UnsupportedPowerModesAreNotSent) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.helper->status.supportedPowerModes = {"b.lowpowermode"};
    rig.loop.runPending();
    BatteryCareSettings s = store.settings();
    s.highPowerOnCharger = true;
    store.setSettings(s);
    rig.loop.runPending();
    EXPECT_TRUE(rig.helper->modes.empty());
    EXPECT_TRUE(store.settings().highPowerOnCharger);
}

TEST(BatteryCareStore, UnconfiguredHelperGetsThePromisedPush) {
    for (bool promised : {false, true}) {
        StoreRig rig;
        rig.defaults.setValue("batteryCare.pushSettingsWhenAllowed", promised);
        BatteryCareSettings s;
        s.charge.isOn = true;
        s.charge.topUp = true;
        s.charge.limit = 75;
        s.save(rig.defaults);
        BatteryCareStore& store = rig.start();
        rig.helper->status.isConfigured = false;
        rig.helper->status.config.reset();
        rig.loop.runPending();
        EXPECT_FALSE(rig.defaults.value("batteryCare.pushSettingsWhenAllowed").toBool());
        if (promised) {
            ASSERT_EQ(rig.helper->applies.size(), 1u);
            EXPECT_EQ(rig.helper->applies[0].config.limit, 75);
            EXPECT_FALSE(rig.helper->applies[0].config.topUp) << "one-shot requests are never re-sent";
            EXPECT_FALSE(store.helperNeedsSettings());
        } else {
            EXPECT_TRUE(rig.helper->applies.empty());
            EXPECT_TRUE(store.helperNeedsSettings());
        }
    }
}

TEST(BatteryCareStore, RequestsFromTheCommandAreDecidedByPolicyAndLogged) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    store.handleBatteryLink("vantrel://battery/topup", ChargeOrigin::cli);
    rig.loop.runPending();
    ASSERT_EQ(store.agentLog().size(), 1u);
    EXPECT_EQ(store.agentLog()[0], (AgentAction{store.agentLog()[0].date, "The vantrel command", "top_up", false}));
    EXPECT_FALSE(store.settings().charge.topUp);
    EXPECT_TRUE(rig.helper->applies.empty());

    bool answered = false;
    store.setAutomationPermission(ChargeOrigin::cli, {ChargeAction::topUp}, true, true, [&](bool ok) { answered = ok; });
    rig.loop.runPending();
    EXPECT_TRUE(answered);
    ASSERT_EQ(rig.helper->policies.size(), 1u);
    store.handleBatteryLink("vantrel://battery/topup", ChargeOrigin::cli);
    rig.loop.runPending();
    EXPECT_TRUE(store.agentLog()[0].allowed);
    ASSERT_EQ(rig.helper->applies.size(), 1u);
    EXPECT_EQ(rig.helper->applies[0].origin, ChargeOrigin::cli);
    EXPECT_TRUE(rig.helper->applies[0].config.topUp);

    // Forbidding the last action removes the origin's entry.
    store.setAutomationPermission(ChargeOrigin::cli, {ChargeAction::topUp}, false, true, {});
    rig.loop.runPending();
    ASSERT_EQ(rig.helper->policies.size(), 2u);
    EXPECT_FALSE(rig.helper->policies[1].allowed.contains(ChargeOrigin::cli));
}

TEST(BatteryCareStore, KeepAwakeFromScriptsNeedsTheUsersPermission) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    store.handleBatteryLink("vantrel://battery/keepawake?minutes=45", ChargeOrigin::mcp);
    EXPECT_FALSE(store.agentLog()[0].allowed);
    EXPECT_TRUE(rig.power.names().isEmpty());
    BatteryCareSettings s = store.settings();
    s.agentPermissions.insert("keep_awake");
    store.setSettings(s);
    store.handleBatteryLink("vantrel://battery/keepawake?minutes=45", ChargeOrigin::mcp);
    EXPECT_TRUE(store.agentLog()[0].allowed);
    EXPECT_EQ(store.agentLog()[0].agent, "An AI agent (MCP)");
    EXPECT_EQ(rig.power.names(), QStringList{"Vantrel: a script"});
    store.handleBatteryLink("vantrel://battery/keepawake?minutes=45", ChargeOrigin::mcp);
    EXPECT_EQ(rig.power.names().size(), 1) << "the same reason renews its hold";
    rig.loop.advance(44 * 60);
    EXPECT_EQ(rig.power.names().size(), 1);
    rig.loop.advance(2 * 60);
    EXPECT_TRUE(rig.power.names().isEmpty());
}

TEST(BatteryCareStore, BatteryLinksAreParsedAndBadInputDoesNothing) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    std::vector<std::pair<QString, QString>> asked;
    BatteryCareStore::LinkQuestion question;
    question.mayAsk = [] { return true; };
    question.ask = [&](const QString& title, const QString& detail, std::function<void(bool)> answer) {
        asked.emplace_back(title, detail);
        answer(false);
    };
    store.setLinkQuestion(question);
    rig.helper->status.policy = allowing(ChargeOrigin::link, {ChargeAction::setLimit});
    store.refreshHelperStatus();
    rig.loop.runPending();
    for (const char* bad : {"vantrel://battery/limit/49", "vantrel://battery/limit/101", "vantrel://battery/limit/eighty",
                            "vantrel://battery/limit", "vantrel://battery", "vantrel://battery/explode",
                            // Not whole numbers as written: padded, hexadecimal, with a fraction.
                            "vantrel://battery/limit/%2085", "vantrel://battery/limit/85%09", "vantrel://battery/limit/0x55",
                            "vantrel://battery/limit/85.0"})
        store.handleBatteryLink(bad, ChargeOrigin::link);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(store.agentLog().empty());

    store.handleBatteryLink("vantrel://battery/LIMIT/85", ChargeOrigin::link);
    store.handleBatteryLink("vantrel://battery/keepawake?minutes=0.5", ChargeOrigin::link);
    store.handleBatteryLink("vantrel://battery/keepawake?minutes=5000&reason=Build", ChargeOrigin::link);
    store.handleBatteryLink("vantrel://battery/keepawake", ChargeOrigin::link);
    const std::vector<std::pair<QString, QString>> expected = {
        {"Allow a link to change charging?", "hold the battery at 85%"},
        {"Allow a link to keep your Mac awake?", "keep your Mac awake for 1 minutes"},
        {"Allow a link to keep your Mac awake?", "keep your Mac awake for 1440 minutes"},
        {"Allow a link to keep your Mac awake?", "keep your Mac awake for 30 minutes"},
    };
    EXPECT_EQ(asked, expected);

    // Not allowed by the policy: refused without a question, logged, and the page says why.
    store.handleBatteryLink("vantrel://battery/topup", ChargeOrigin::link);
    EXPECT_EQ(asked.size(), expected.size());
    EXPECT_FALSE(store.agentLog()[0].allowed);
    EXPECT_EQ(store.agentLog()[0].agent, "A vantrel:// link");
    EXPECT_EQ(store.helperProblem(), "An administrator hasn't allowed this to change charging unattended.");

    EXPECT_EQ(BatteryCareStore::linkActionName("vantrel://battery/TopUp"), "top_up");
    EXPECT_EQ(BatteryCareStore::linkActionName("vantrel://battery/limit/80"), "set_charge_limit");
    EXPECT_EQ(BatteryCareStore::linkActionName("vantrel://battery"), std::nullopt);
    EXPECT_EQ(chargeAction("keep_awake"), std::nullopt);
    EXPECT_EQ(chargeAction("TOP_UP"), std::nullopt);
}

TEST(BatteryCareStore, TheLinkAlertAnsweredBothWaysAndTheQuietMinute) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    rig.helper->status.policy = allowing(ChargeOrigin::link, {ChargeAction::setLimit});
    store.refreshHelperStatus();
    rig.loop.runPending();
    rig.alerts.enqueueAnswer(1); // Allow
    store.handleBatteryLink("vantrel://battery/limit/85", ChargeOrigin::link);
    rig.loop.runPending();
    ASSERT_EQ(rig.alerts.shown().size(), 1u);
    EXPECT_EQ(rig.alerts.shown()[0].messageText, "Allow a link to change charging?");
    EXPECT_EQ(rig.alerts.shown()[0].informativeText,
              "A link asked Vantrel to hold the battery at 85%. Links can come from any app or web page, so only allow this "
              "if you started it. Charging changes also need an administrator to allow links in Battery Care \u203A Settings "
              "\u203A Unattended Changes.");
    EXPECT_EQ(store.settings().charge.limit, 85);
    EXPECT_TRUE(store.settings().charge.isOn);
    ASSERT_FALSE(rig.helper->applies.empty());
    EXPECT_EQ(rig.helper->applies.back().origin, ChargeOrigin::link);
    EXPECT_TRUE(store.agentLog()[0].allowed);

    rig.alerts.enqueueAnswer(0); // Don't Allow
    store.handleBatteryLink("vantrel://battery/limit/90", ChargeOrigin::link);
    rig.loop.runPending();
    EXPECT_EQ(store.settings().charge.limit, 85);
    EXPECT_FALSE(store.agentLog()[0].allowed);
    store.handleBatteryLink("vantrel://battery/keepawake", ChargeOrigin::link);
    rig.loop.runPending();
    EXPECT_EQ(rig.alerts.shown().size(), 2u) << "refused unasked within the minute";
    EXPECT_EQ(store.agentLog().size(), 3u);
    rig.loop.advance(61);
    rig.alerts.enqueueAnswer(1);
    store.handleBatteryLink("vantrel://battery/limit/90", ChargeOrigin::link);
    rig.loop.runPending();
    EXPECT_EQ(rig.alerts.shown().size(), 3u);
    EXPECT_EQ(store.settings().charge.limit, 90);
}

TEST(BatteryCareStore, ALinkRightAfterLaunchWaitsForTheHelpersStatus) {
    StoreRig rig;
    rig.helper = nullptr;
    BatteryCareStore& store = rig.start();
    rig.helper->status.policy = allowing(ChargeOrigin::cli, {ChargeAction::topUp});
    EXPECT_FALSE(store.helper());
    store.handleBatteryLink("vantrel://battery/topup", ChargeOrigin::cli);
    rig.loop.runPending();
    ASSERT_FALSE(store.agentLog().empty());
    EXPECT_TRUE(store.agentLog().back().allowed);
}

TEST(BatteryCareStore, SchedulesRunOncePerDayUnderThePolicy) {
    // 06:00 UTC on Monday 14 December is 07:00 in Berlin.
    StoreRig rig({}, true, QDateTime(QDate(2026, 12, 14), QTime(5, 59, 30), Qt::UTC));
    BatteryCareSettings s;
    BatterySchedule limit;
    limit.action = BatterySchedule::Action::setLimit;
    limit.limit = 30;
    BatterySchedule topUp;
    s.schedules = {limit, topUp};
    s.save(rig.defaults);
    BatteryCareStore& store = rig.start();
    rig.helper->status.policy = allowing(ChargeOrigin::schedule, {ChargeAction::setLimit});
    rig.loop.runPending();
    rig.loop.advance(60); // 06:00:30 UTC: 07:00 in Berlin
    EXPECT_EQ(store.settings().charge.limit, 50) << "clamped to 50";
    ASSERT_TRUE(store.settings().schedules[0].lastRun);
    ASSERT_TRUE(store.settings().schedules[1].lastRun) << "a refused schedule counts as run";
    EXPECT_FALSE(store.settings().charge.topUp);
    ASSERT_EQ(store.agentLog().size(), 1u);
    EXPECT_EQ(store.agentLog()[0].agent, "Schedule");
    EXPECT_EQ(store.agentLog()[0].action, title(ChargeAction::topUp));
    rig.loop.runPending();
    ASSERT_FALSE(rig.helper->applies.empty());
    EXPECT_EQ(rig.helper->applies.back().origin, ChargeOrigin::schedule);

    // A relaunch in the same minute doesn't run them again.
    const auto ran = store.settings().schedules;
    rig.store.reset();
    BatteryCareStore& again = rig.start();
    again.minuteTick();
    EXPECT_EQ(again.settings().schedules, ran);
    EXPECT_TRUE(again.agentLog().empty());
}

TEST(BatteryCareStore, OneShotModesEndOnUnplugOrAtTheLimit) {
    StoreRig rig;
    rig.power.reading = aBattery(93, true);
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    store.topUp();
    rig.loop.runPending();
    const std::size_t sent = rig.helper->applies.size();
    rig.power.reading = aBattery(93, false);
    store.sampleTick();
    rig.loop.runPending();
    EXPECT_FALSE(store.settings().charge.topUp);
    EXPECT_EQ(rig.helper->applies.size(), sent) << "ending sends nothing";

    rig.power.reading = aBattery(81, true);
    store.runDown();
    store.sampleTick();
    EXPECT_TRUE(store.settings().charge.discharge);
    rig.power.reading = aBattery(80, true);
    store.sampleTick();
    EXPECT_FALSE(store.settings().charge.discharge);
}

TEST(BatteryCareStore, SixAlertsLatchedUntilTheirConditionClears) {
    StoreRig rig;
    BatteryState s = aBattery(15, false);
    s.minutesRemaining = 10;
    s.temperature = 41.9;
    s.maxCapacity = 3900;
    rig.power.reading = s;
    BatteryCareSettings settings;
    settings.alertMinutes = true;
    settings.save(rig.defaults);
    BatteryCareStore& store = rig.start();
    std::vector<QString> titles;
    for (const auto& n : rig.notices) titles.push_back(std::get<1>(n));
    EXPECT_EQ(titles, (std::vector<QString>{"Battery at 15%", "About 10 minutes left", "Your battery is hot", "Your battery is worn"}));
    EXPECT_EQ(std::get<2>(rig.notices[2]), "It's 41°. Heat wears it fastest.");
    EXPECT_EQ(std::get<0>(rig.notices[0]), "vantrel.batteryCare.alert.low");
    store.sampleTick();
    EXPECT_EQ(rig.notices.size(), 4u) << "latched";
    s.isPluggedIn = true;
    rig.power.reading = s;
    store.sampleTick();
    s.isPluggedIn = false;
    rig.power.reading = s;
    store.sampleTick();
    EXPECT_EQ(rig.notices.size(), 6u) << "low and minutes fire again after clearing";
}

TEST(BatteryCareStore, WeakChargerAndCalibrationAlerts) {
    struct Case {
        const char* name;
        int chargerWatts;           // 0: no charger reported
        int amperage;               // at 12.5 V
        double systemWatts;
        bool helperHoldsCharge;
        std::optional<double> daysSinceCalibration; // none: no calibration known
        bool limitOn;
        std::int64_t limit;
        QStringList titles;
    } cases[] = {
        {"30 W charger, draining 3 W, drawing 28 W", 30, -240, 28, false, std::nullopt, false, 80, {"Your charger can't keep up"}},
        {"the helper holds the charge", 30, -240, 28, true, std::nullopt, false, 80, {}},
        {"draining only 2 W", 30, -160, 28, false, std::nullopt, false, 80, {}},
        {"drawing 24 W of 30", 30, -240, 24, false, std::nullopt, false, 80, {}},
        {"no charger reported", 0, -240, 28, false, std::nullopt, false, 80, {}},
        {"calibration due", 96, 100, 20, false, 31, true, 80, {"Time to calibrate"}},
        {"calibrated 29 days ago", 96, 100, 20, false, 29, true, 80, {}},
        {"limit 100", 96, 100, 20, false, 31, true, 100, {}},
        {"limit off", 96, 100, 20, false, 31, false, 80, {}},
        {"never calibrated", 96, 100, 20, false, std::nullopt, true, 80, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRig rig;
        BatteryState b = aBattery(60, true);
        rig.power.reading = aBattery(60, false); // read once the helper's status is known
        if (c.chargerWatts) b.charger = BatteryState::Charger{c.chargerWatts, std::nullopt, false};
        b.amperage = c.amperage;
        b.systemWatts = c.systemWatts;
        BatteryCareSettings settings;
        settings.charge.isOn = c.limitOn;
        settings.charge.limit = c.limit;
        settings.calibrationDays = 30;
        settings.save(rig.defaults);
        BatteryCareStore& store = rig.start();
        rig.helper->status.chargingStopped = c.helperHoldsCharge;
        rig.helper->status.config = store.settings().charge;
        if (c.daysSinceCalibration)
            rig.helper->status.lastCalibration = toReferenceSeconds(rig.loop.clock().now()) - *c.daysSinceCalibration * 86400.0;
        rig.loop.runPending();
        ASSERT_TRUE(store.helper().has_value());
        rig.notices.clear();
        rig.power.reading = b;
        store.sampleState();
        store.checkAlerts();
        QStringList titles;
        for (const auto& n : rig.notices) titles << std::get<1>(n);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(BatteryCareStore, StaysAwakeWhileChargingToTheLimit) {
    StoreRig rig;
    rig.power.reading = aBattery(70, true);
    BatteryCareSettings settings;
    settings.stayAwakeUntilLimit = true;
    settings.charge.isOn = true;
    settings.charge.limit = 80;
    settings.save(rig.defaults);
    BatteryCareStore& store = rig.start();
    rig.helper->status.config = store.settings().charge; // the helper runs the same limit
    EXPECT_EQ(rig.power.names(), QStringList{"Vantrel: charging to 80%"});
    rig.power.reading = aBattery(80, true);
    rig.loop.advance(15);
    EXPECT_TRUE(rig.power.names().isEmpty()) << "at the limit";
    rig.power.reading = aBattery(70, false);
    rig.loop.advance(15);
    EXPECT_TRUE(rig.power.names().isEmpty()) << "unplugged";
    rig.power.reading = aBattery(70, true);
    rig.loop.advance(15);
    EXPECT_EQ(rig.power.names().size(), 1);
    BatteryCareSettings next = store.settings();
    next.stayAwakeUntilLimit = false;
    store.setSettings(next);
    EXPECT_TRUE(rig.power.names().isEmpty()) << "the settings apply lets go at once";
}

TEST(BatteryCareStore, StatusLineAndHealthSummary) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    struct Row {
        std::function<void(BatteryState&, HelperStatus&, BatteryCareSettings&)> setUp;
        QString line;
    };
    const std::vector<Row> rows = {
        {[](auto& b, auto&, auto&) { b.isCharging = true; b.isPluggedIn = true; }, "Charging"},
        {[](auto& b, auto&, auto&) { b.isCharging = true; b.isPluggedIn = true; b.minutesRemaining = 0; }, "Charging · full in 1 min"},
        {[](auto& b, auto&, auto&) { b.isCharging = true; b.isPluggedIn = true; b.minutesRemaining = 95; }, "Charging · full in 1 h 35 min"},
        {[](auto& b, auto&, auto&) { b.isPluggedIn = true; b.isFullyCharged = true; }, "Full"},
        {[](auto& b, auto&, auto&) { b.isPluggedIn = true; }, "Plugged in, not charging"},
        {[](auto&, auto&, auto&) {}, "On battery"},
        {[](auto& b, auto&, auto&) { b.minutesRemaining = 95; }, "1 h 35 min left"},
        {[](auto&, auto& h, auto& c) { c.charge.isOn = true; h.reason = ChargeReason::atLimit; }, "Holding at the limit of 80%"},
        {[](auto&, auto& h, auto& c) { c.charge.isOn = true; h.reason = ChargeReason::sailing; },
         "Drifting down before charging again of 80%"},
        {[](auto&, auto& h, auto& c) { c.charge.isOn = true; h.reason = ChargeReason::off; }, "On battery"},
        {[](auto&, auto& h, auto&) { h.calibration = CalibrationStep::toLow; }, "Step 2 of 3: running down to 10%"},
    };
    for (const Row& row : rows) {
        BatteryState b = aBattery(60, false);
        HelperStatus h = rig.helper->status;
        BatteryCareSettings c;
        c.charge = *h.config;
        row.setUp(b, h, c);
        h.config = c.charge;
        rig.power.reading = b;
        store.sampleState();
        rig.helper->status = h;
        store.applyHelperStatus(h);
        rig.store->setSettings(c);
        rig.loop.runPending();
        EXPECT_EQ(store.statusLine(), row.line);
    }

    struct Health {
        int max;
        std::optional<double> temperature;
        QString title;
        bool warning;
    };
    for (const Health& h : std::vector<Health>{{4000, 39.9, "Your battery is fine", false},
                                               {4400, std::nullopt, "Your battery is in good shape", false},
                                               {3950, 45.0, "Your battery is worn", true},
                                               {4750, 40.7, "Your battery is hot", true}}) {
        BatteryState b = aBattery();
        b.maxCapacity = h.max;
        b.temperature = h.temperature;
        rig.power.reading = b;
        store.sampleState();
        EXPECT_EQ(store.healthSummary().title, h.title);
        EXPECT_EQ(store.healthSummary().isWarning, h.warning);
    }
    EXPECT_EQ(store.healthSummary().message, "It's 40°. Heat wears batteries fastest; let it cool before charging.");
    BatteryState b = aBattery();
    b.maxCapacity = 3950;
    rig.power.reading = b;
    store.sampleState();
    EXPECT_EQ(store.healthSummary().message,
              "It holds 79% of what it did when new, after 312 of the 1000 cycles it's designed for. macOS may suggest a service.");
}

TEST(BatteryCareStore, DurationText) {
    const std::vector<std::pair<double, QString>> rows = {
        {0, "1 min"}, {59, "1 min"}, {150, "2 min"}, {3599, "59 min"}, {3600, "1 h 0 min"}, {5430, "1 h 30 min"}, {90000, "25 h 0 min"}};
    for (const auto& [seconds, text] : rows) EXPECT_EQ(BatteryCareStore::durationText(seconds), text) << seconds;
}

TEST(BatteryCareStore, AgentLogKeeps200NewestAndSetsAsideAnUnreadableFile) {
    QTemporaryDir dir;
    {
        StoreRig rig(dir.path());
        BatteryCareStore& store = rig.start();
        for (int i = 0; i < 201; ++i)
            store.logAgentAction(AgentAction{rig.loop.clock().now(), "Shortcuts", QString::number(i), true});
        EXPECT_EQ(store.agentLog().size(), 200u);
        EXPECT_EQ(store.agentLog().front().action, "200");
        EXPECT_EQ(store.agentLog().back().action, "1");
    }
    {
        StoreRig rig(dir.path());
        BatteryCareStore& store = rig.start();
        EXPECT_EQ(store.agentLog().size(), 200u);
        EXPECT_EQ(store.agentLog().back().action, "1");
        store.clearAgentLog();
        QFile file(dir.path() + "/agent-actions.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "[]");
    }
    {
        QFile file(dir.path() + "/agent-actions.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"([{"date":0,"agent":"a","action":"b","allowed":true}])");
    }
    {
        StoreRig rig(dir.path());
        BatteryCareStore& store = rig.start();
        ASSERT_EQ(store.agentLog().size(), 1u);
        EXPECT_EQ(store.agentLog()[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    }
    {
        QFile file(dir.path() + "/agent-actions.json");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"([{"date":0,"agent":"a","action":"b"}])");
    }
    StoreRig rig(dir.path());
    BatteryCareStore& store = rig.start();
    EXPECT_TRUE(store.agentLog().empty());
    EXPECT_EQ(store.agentLogSetAside(), dir.path() + "/agent-actions.unreadable-2026-12-17T09-00-00.json");
    QFile aside(store.agentLogSetAside());
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), R"([{"date":0,"agent":"a","action":"b"}])");
    store.logAgentAction(AgentAction{rig.loop.clock().now(), "x", "y", false});
    EXPECT_TRUE(QFile::exists(store.agentLogSetAside())) << "the next save leaves the old file alone";
}

TEST(BatteryCareStore, NotifyLinksShowTheirText) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.notices.clear();
    const std::vector<std::pair<QString, QString>> rows = {
        {"vantrel://notify?text=Build%20done", "Build done"},
        {"vantrel://notify", "Done"},
        {"vantrel://notify?text=one&text=two", "one"},
        {"vantrel://notify?text=", ""},
    };
    for (const auto& [link, title] : rows) {
        store.notifyLink(link);
        EXPECT_EQ(std::get<1>(rig.notices.back()), title) << link.toStdString();
        EXPECT_EQ(std::get<0>(rig.notices.back()), "vantrel.batteryCare.alert.notify");
    }
}

TEST(BatteryCareStore, PermissionChangesNeedAnInstalledHelper) {
    StoreRig rig;
    rig.service.current = ChargeHelperService::Status::notRegistered;
    BatteryCareStore& store = rig.start();
    std::optional<bool> answer;
    store.setAutomationPermission(ChargeOrigin::cli, {ChargeAction::topUp}, true, false, [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(store.helperProblem());
    store.setAutomationPermission(ChargeOrigin::cli, {ChargeAction::topUp}, true, true, [&](bool ok) { answer = ok; });
    EXPECT_EQ(store.helperProblem(), "Install and allow the charging helper first.");
}

TEST(BatteryCareStore, TheRunDownConfirmation) {
    for (int answer : {1, 0}) {
        StoreRig rig;
        BatteryCareStore& store = rig.start();
        rig.alerts.enqueueAnswer(answer);
        store.confirmRunDown();
        ASSERT_EQ(rig.alerts.shown().size(), 1u);
        EXPECT_EQ(rig.alerts.shown()[0].messageText, "Run the battery down to 80%?");
        EXPECT_EQ(rig.alerts.shown()[0].informativeText,
                  "Your Mac uses the battery while plugged in until it's back at 80%, then charges normally again.");
        EXPECT_EQ(store.settings().charge.discharge, answer == 0);
    }
}

} // namespace
} // namespace vantrel
