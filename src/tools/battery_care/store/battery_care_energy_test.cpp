#include "tools/battery_care/store/battery_care_test_support.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <csignal>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::aBattery;
using testing::StoreRig;

constexpr std::int64_t kOwnPid = 4242;

EnergyGroup group(const QString& id, EnergyGroup::Kind kind, double watts, std::vector<std::int32_t> pids) {
    EnergyGroup g;
    g.id = id;
    g.name = id;
    g.kind = kind;
    g.watts = watts;
    g.pids = pids;
    g.rootPIDs = {pids.front()};
    if (kind == EnergyGroup::Kind::agent) g.agent = AgentKind::claudeCode;
    return g;
}

// A rig whose store meters scripted groups and records its signals.
struct EnergyRig : StoreRig {
    std::vector<EnergyGroup> measured;
    std::vector<std::pair<std::int32_t, int>> signals;
    int measures = 0;
    explicit EnergyRig(bool battery = true) : StoreRig({}, battery) {
        adjust = [this](BatteryCareStore::Dependencies& d) {
            d.measureGroups = [this] {
                ++measures;
                return measured;
            };
            d.signalProcess = [this](std::int32_t pid, int sig) { signals.emplace_back(pid, sig); };
            d.ownPid = kOwnPid;
        };
    }
};

TEST(BatteryEnergy, TimedPauseResumedByHandLeavesNothingForTheMinute) {
    EnergyRig rig;
    BatteryCareStore& store = rig.start();
    const EnergyGroup app = group("app.Safari", EnergyGroup::Kind::app, 3, {10, 11});
    store.pause(app, 1, false);
    EXPECT_EQ(rig.signals, (std::vector<std::pair<std::int32_t, int>>{{10, SIGSTOP}, {11, SIGSTOP}}));
    EXPECT_TRUE(store.paused().contains("app.Safari"));
    rig.signals.clear();
    store.resume("app.Safari");
    EXPECT_EQ(rig.signals, (std::vector<std::pair<std::int32_t, int>>{{10, SIGCONT}, {11, SIGCONT}}));
    rig.signals.clear();
    store.pause(app, 0, true); // until resumed: the first pause's minute must not end it
    rig.signals.clear();
    rig.loop.advance(120);
    EXPECT_TRUE(rig.signals.empty());
    EXPECT_TRUE(store.paused().contains("app.Safari"));
    store.resume("nothing.paused");
    EXPECT_TRUE(rig.signals.empty());
}

TEST(BatteryEnergy, TimedPauseEndsAfterItsMinutes) {
    EnergyRig rig;
    BatteryCareStore& store = rig.start();
    store.pause(group("app.Xcode", EnergyGroup::Kind::app, 3, {20}), 5, false);
    rig.loop.advance(299);
    EXPECT_TRUE(store.paused().contains("app.Xcode"));
    rig.loop.advance(2);
    EXPECT_FALSE(store.paused().contains("app.Xcode"));
    EXPECT_EQ(rig.signals.back(), std::make_pair(std::int32_t(20), int(SIGCONT)));
}

TEST(BatteryEnergy, NeverStopsItselfOrLowProcessIds) {
    EnergyRig rig;
    BatteryCareStore& store = rig.start();
    const EnergyGroup mine = group("app.Vantrel", EnergyGroup::Kind::app, 1, {std::int32_t(kOwnPid), 30});
    EXPECT_FALSE(store.canPause(mine));
    store.pause(mine, 0, true);
    EXPECT_TRUE(rig.signals.empty());
    EXPECT_FALSE(store.canPause(group("system", EnergyGroup::Kind::system, 1, {31})));
    store.pause(group("app.Odd", EnergyGroup::Kind::app, 1, {0, 1, -5, 40}), 0, true);
    EXPECT_EQ(rig.signals, (std::vector<std::pair<std::int32_t, int>>{{40, SIGSTOP}}));
    store.quitGroup(group("app.Odd", EnergyGroup::Kind::app, 1, {1, std::int32_t(kOwnPid), 41}));
    EXPECT_EQ(rig.signals.back(), std::make_pair(std::int32_t(40), int(SIGSTOP))); // roots 1 and ours are never signalled
}

TEST(BatteryEnergy, ATickAnnouncesTheReadingAndTheGroupsOnce) {
    struct Case {
        bool newReading, newGroups;
        int announcements;
    } cases[] = {{true, true, 1}, {true, false, 1}, {false, true, 1}, {false, false, 0}};
    for (const Case& c : cases) {
        EnergyRig rig;
        rig.measured = {group("app.Safari", EnergyGroup::Kind::app, 2, {60})};
        BatteryCareStore& store = rig.start();
        rig.loop.runPending();
        store.sampleTick();
        store.sampleTick();
        if (c.newReading) rig.power.reading->percent -= 3;
        if (c.newGroups) rig.measured.front().watts = 5;
        const int percent = rig.power.reading->percent;
        const double watts = rig.measured.front().watts;
        int announced = 0;
        bool whole = true; // each announcement already carries both
        QObject::connect(&store, &BatteryCareStore::changed, &store, [&] {
            ++announced;
            whole = whole && store.state() && store.state()->percent == percent && !store.groups().empty() &&
                    store.groups().front().watts == watts;
        });
        store.sampleTick();
        EXPECT_EQ(announced, c.announcements) << c.newReading << c.newGroups;
        EXPECT_TRUE(whole) << c.newReading << c.newGroups;
        EXPECT_EQ(store.state()->percent, percent);
    }
}

TEST(BatteryEnergy, AgentSessionsFollowPauseAndResume) {
    EnergyRig rig;
    EnergyGroup agent = group("agent.claudeCode.50", EnergyGroup::Kind::agent, 2, {50, 51});
    rig.measured = {agent};
    BatteryCareStore& store = rig.start();
    store.sampleEnergy();
    ASSERT_TRUE(store.agents().sessions.contains(50));
    store.pause(agent, 0, true);
    EXPECT_TRUE(store.agents().sessions.at(50).isPaused);
    store.resume(agent.id);
    EXPECT_FALSE(store.agents().sessions.at(50).isPaused);
}

TEST(BatteryEnergy, WatchingTwiceRemovesAndKeepsTheOrder) {
    EnergyRig rig;
    BatteryCareStore& store = rig.start();
    store.toggleWatching(group("Safari", EnergyGroup::Kind::app, 1, {1}));
    store.toggleWatching(group("Mail", EnergyGroup::Kind::app, 1, {2}));
    EXPECT_EQ(store.settings().favourites, QStringList({"Safari", "Mail"}));
    store.toggleWatching(group("Safari", EnergyGroup::Kind::app, 1, {1}));
    EXPECT_EQ(store.settings().favourites, QStringList({"Mail"}));
    EXPECT_EQ(BatteryCareSettings::load(rig.defaults).favourites, QStringList({"Mail"}));
}

TEST(BatteryEnergy, MinutesGained) {
    struct Case {
        const char* name;
        bool pluggedIn;
        double voltage;
        double groupWatts;
        double otherWatts;
        std::optional<int> expected;
    } cases[] = {
        {"the example: 30 Wh left, 10 W, 4 W group", false, 12, 4, 6, 120},
        {"plugged in", true, 12, 4, 6, std::nullopt},
        {"a group of 0.3 W", false, 12, 0.3, 9.7, std::nullopt},
        {"9.6 W of 10 W", false, 12, 9.6, 0.4, std::nullopt},
        {"a voltage below 10 counts as 10", false, 0, 4, 6, 100},
    };
    for (const Case& c : cases) {
        EnergyRig rig;
        BatteryState b = aBattery(50, c.pluggedIn);
        b.hardwarePercent = 50;
        b.maxCapacity = 5000;
        b.voltage = c.voltage;
        rig.power.reading = b;
        const EnergyGroup g = group("app.Heavy", EnergyGroup::Kind::app, c.groupWatts, {60});
        rig.measured = {g, group("system", EnergyGroup::Kind::system, c.otherWatts, {61})};
        BatteryCareStore& store = rig.start();
        store.sampleTick();
        EXPECT_EQ(store.minutesGained(g), c.expected) << c.name;
    }
}

TEST(BatteryEnergy, SamplesAgainOneAndAHalfSecondsAfterAQuit) {
    EnergyRig rig(false); // no battery: no sample timer of its own
    BatteryCareStore& store = rig.start();
    const int before = rig.measures;
    rig.measured = {group("app.Pages", EnergyGroup::Kind::app, 1, {70})};
    store.resampleAfterQuit();
    rig.loop.advance(1.4);
    EXPECT_EQ(rig.measures, before);
    rig.loop.advance(0.2);
    EXPECT_EQ(rig.measures, before + 1);
    EXPECT_EQ(store.groups().size(), 1u);
}

// A battery whose processes' energy counters grow by their pid's last digit each read.
class MeteredPower final : public PowerSources {
public:
    std::optional<BatteryState> battery() const override { return aBattery(); }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return 1; }
    bool releaseAssertion(std::uint32_t) override { return true; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t pid) const override { return double(pid % 10) * ++reads; }
    mutable double reads = 0;
};

void addProcess(const QString& root, int pid, int parent, const QByteArray& name, const QByteArray& args) {
    const QString dir = root + QStringLiteral("/%1").arg(pid);
    QDir().mkpath(dir);
    auto write = [&dir](const char* file, const QByteArray& bytes) {
        QFile f(dir + '/' + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("stat", QByteArray::number(pid) + " (" + name + ") S " + QByteArray::number(parent) + " 1 1 0 -1 0 0 0 0 0 10 5 0 0 20 0 1 0 100\n");
    write("comm", name + "\n");
    write("cmdline", args);
}

TEST(BatteryEnergy, MetersTheProcessFolderAndFollowsNewProcesses) {
    const QString proc = testing::makeTempDir("proc");
    addProcess(proc, 101, 1, "claude", QByteArray("claude\0", 7));
    addProcess(proc, 102, 101, "node", QByteArray("node\0", 5));
    MeteredPower power;
    StoreRig rig;
    rig.adjust = [&](BatteryCareStore::Dependencies& d) {
        d.power = &power;
        d.processFolder = proc;
    };
    BatteryCareStore& store = rig.start();
    store.setPageVisible(true);
    rig.loop.advance(3.1);
    auto agentGroups = [&store] {
        int n = 0;
        for (const EnergyGroup& g : store.groups()) n += g.kind == EnergyGroup::Kind::agent;
        return n;
    };
    ASSERT_EQ(agentGroups(), 1);
    EXPECT_TRUE(store.agents().sessions.contains(101));
    addProcess(proc, 205, 1, "codex", QByteArray("codex\0", 6)); // started after the first read
    rig.loop.advance(6);
    EXPECT_EQ(agentGroups(), 2);
    EXPECT_TRUE(store.agents().sessions.contains(205));
}

// --- permissions and removal ---

TEST(BatteryPermissions, ForbiddingTheLastActionDropsTheOrigin) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.helper->status.policy.allowed[ChargeOrigin::cli] = {ChargeAction::topUp};
    rig.loop.runPending();
    std::optional<bool> answer;
    store.setAutomationPermission(ChargeOrigin::cli, {ChargeAction::topUp}, false, true, [&](bool ok) { answer = ok; });
    rig.loop.runPending();
    EXPECT_EQ(answer, true);
    ASSERT_EQ(rig.helper->policies.size(), 1u);
    EXPECT_FALSE(rig.helper->policies.back().allowed.contains(ChargeOrigin::cli));
}

TEST(BatteryPermissions, AllowingWhatIsAllowedSendsNothing) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.helper->status.policy.allowed[ChargeOrigin::mcp] = {ChargeAction::setLimit};
    rig.loop.runPending();
    std::optional<bool> answer;
    store.setAutomationPermission(ChargeOrigin::mcp, {ChargeAction::setLimit}, true, true, [&](bool ok) { answer = ok; });
    rig.loop.runPending();
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(rig.helper->policies.empty());
}

TEST(BatteryPermissions, NotInstalledAnswersFalseAndReportsOnlyWhenAsked) {
    for (bool reports : {false, true}) {
        StoreRig rig;
        rig.service.current = ChargeHelperService::Status::notRegistered;
        BatteryCareStore& store = rig.start();
        std::optional<bool> answer;
        store.setAutomationPermission(ChargeOrigin::cli, {ChargeAction::topUp}, true, reports, [&](bool ok) { answer = ok; });
        EXPECT_EQ(answer, false);
        EXPECT_EQ(store.helperProblem(),
                  reports ? std::optional<QString>("Install and allow the charging helper first.") : std::nullopt);
    }
}

TEST(BatteryRemoval, RemovedHelperClearsTheStatusAndRereadsTheState) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    ASSERT_TRUE(store.helper().has_value());
    bool done = false;
    store.removeHelper([&] { done = true; });
    rig.loop.runPending();
    EXPECT_TRUE(done);
    EXPECT_EQ(rig.service.unregistrations, 1);
    EXPECT_FALSE(store.helper().has_value());
    EXPECT_EQ(store.helperState(), BatteryCareStore::InstallState::notInstalled);
    EXPECT_FALSE(store.installMessage().has_value());
}

TEST(BatteryRemoval, SilentHelperCanBeRemovedAnywayAfterTheQuestion) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    rig.loop.runPending();
    rig.helper->reachable = false;
    store.removeHelper();
    rig.loop.runPending();
    EXPECT_EQ(rig.service.unregistrations, 0);
    EXPECT_TRUE(store.canForceRemoval());
    const auto message = store.installMessage();
    ASSERT_TRUE(message.has_value());

    rig.alerts.enqueueAnswer(1); // Cancel
    store.confirmForcedRemoval();
    rig.loop.runPending();
    ASSERT_EQ(rig.alerts.shown().size(), 1u);
    EXPECT_EQ(rig.alerts.shown().back().messageText, "Remove the charging helper anyway?");
    EXPECT_EQ(rig.alerts.shown().back().buttons, QStringList({"Remove", "Cancel"}));
    EXPECT_TRUE(store.canForceRemoval());
    EXPECT_EQ(store.installMessage(), message);
    EXPECT_EQ(rig.service.unregistrations, 0);

    rig.alerts.enqueueAnswer(0); // Remove
    store.confirmForcedRemoval();
    rig.loop.runPending();
    EXPECT_EQ(rig.service.unregistrations, 1);
    EXPECT_FALSE(store.canForceRemoval());
    EXPECT_FALSE(store.helper().has_value());
    EXPECT_EQ(store.helperState(), BatteryCareStore::InstallState::notInstalled);
}

TEST(BatteryRemoval, AllowingTheOlderHelperResyncsOrShowsWhyNot) {
    for (bool answers : {true, false}) {
        StoreRig rig;
        BatteryCareStore& store = rig.start();
        rig.loop.runPending();
        const int statuses = rig.count(HelperMethod::status);
        rig.helper->reachable = answers;
        bool done = false;
        store.allowOlderHelper([&] { done = true; });
        rig.loop.runPending();
        EXPECT_TRUE(done);
        EXPECT_EQ(rig.count(HelperMethod::allowDowngrade) > 0, true);
        EXPECT_FALSE(store.helperOutdated());
        if (answers) {
            EXPECT_GT(rig.count(HelperMethod::status), statuses); // read again, settings pushed or adopted
            EXPECT_FALSE(store.installMessage().has_value());
        } else {
            ASSERT_TRUE(store.installMessage().has_value());
            EXPECT_EQ(store.installMessage(), store.client()->lastProblem());
        }
    }
}

// --- the older helper ---

TEST(BatteryLegacy, AlertVariants) {
    struct Case {
        bool battery;
        bool missing;
        bool macOS15;
        AlertStyle style;
        const char* start;
        const char* place;
        bool mentionsNewHelperRemoval;
        const char* first;
    } cases[] = {
        {true, true, true, AlertStyle::critical, "It points to a Vantrel that's no longer there",
         "General \u203A Login Items & Extensions;", false, "Replace It\u2026"},
        {false, false, true, AlertStyle::warning, "An earlier Vantrel installed it", "General \u203A Login Items & Extensions;", true,
         "Remove It\u2026"},
        {true, false, false, AlertStyle::warning, "An earlier Vantrel installed it", "General \u203A Login Items;", false,
         "Replace It\u2026"},
    };
    for (const Case& c : cases) {
        StoreRig rig({}, c.battery);
        rig.service.legacyMissing = c.missing;
        rig.alerts.enqueueAnswer(1); // Later
        rig.adjust = [&](BatteryCareStore::Dependencies& d) { d.atLeastMacOS15 = c.macOS15; };
        rig.start();
        rig.loop.advance(2.9);
        EXPECT_TRUE(rig.alerts.shown().empty());
        rig.loop.advance(0.2);
        ASSERT_EQ(rig.alerts.shown().size(), 1u);
        const AlertRequest& a = rig.alerts.shown().front();
        EXPECT_EQ(a.style, c.style);
        EXPECT_EQ(a.messageText, "An old Vantrel helper is still installed");
        EXPECT_TRUE(a.informativeText.startsWith(c.start)) << a.informativeText.toStdString();
        EXPECT_TRUE(a.informativeText.contains(c.place)) << a.informativeText.toStdString();
        EXPECT_EQ(a.informativeText.endsWith(" On this Mac, Vantrel then offers to remove the new helper too."),
                  c.mentionsNewHelperRemoval);
        EXPECT_EQ(a.buttons, QStringList({c.first, "Later"}));
        rig.loop.advance(60);
        EXPECT_EQ(rig.alerts.shown().size(), 1u); // once a run
        EXPECT_EQ(rig.service.registrations, 0);
    }
}

TEST(BatteryLegacy, MacWithoutBatteryRemovesTheOldHelperThenOffersToRemoveTheNew) {
    StoreRig rig({}, false);
    rig.service.current = ChargeHelperService::Status::notRegistered;
    rig.service.legacyMissing = false;
    rig.alerts.enqueueAnswer(0); // Remove It…
    BatteryCareStore& store = rig.start();
    rig.loop.advance(3.1);
    EXPECT_TRUE(rig.defaults.value("batteryCare.removingLegacyOnly").toBool());
    EXPECT_EQ(rig.service.registrations, 1);
    EXPECT_TRUE(store.isWatchingLegacyRemoval());
    rig.service.current = ChargeHelperService::Status::requiresApproval;
    rig.loop.advance(30); // waiting for approval: the watch goes on, no time limit
    EXPECT_TRUE(store.isWatchingLegacyRemoval());
    EXPECT_EQ(rig.alerts.shown().size(), 1u);
    rig.service.current = ChargeHelperService::Status::enabled;
    rig.service.legacyMissing.reset(); // the new helper removed the old one
    rig.alerts.enqueueAnswer(1);        // Keep It
    rig.loop.advance(5);
    EXPECT_FALSE(store.isWatchingLegacyRemoval());
    EXPECT_FALSE(rig.defaults.value("batteryCare.removingLegacyOnly").toBool());
    ASSERT_EQ(rig.alerts.shown().size(), 2u);
    const AlertRequest& offer = rig.alerts.shown().back();
    EXPECT_EQ(offer.messageText, "The old Vantrel helper has been removed");
    EXPECT_EQ(offer.buttons, QStringList({"Remove New Helper\u2026", "Keep It"}));
    rig.loop.advance(60);
    EXPECT_EQ(rig.alerts.shown().size(), 2u);
    EXPECT_EQ(rig.service.unregistrations, 0);
}

TEST(BatteryLegacy, RelaunchWhileRemovingRestartsTheWatchWithoutTheAlert) {
    StoreRig rig({}, false);
    rig.defaults.setValue("batteryCare.removingLegacyOnly", true);
    rig.alerts.enqueueAnswer(0); // Remove New Helper…
    BatteryCareStore& store = rig.start();
    EXPECT_TRUE(store.isWatchingLegacyRemoval());
    rig.loop.advance(5.1);
    ASSERT_EQ(rig.alerts.shown().size(), 1u);
    EXPECT_EQ(rig.alerts.shown().front().messageText, "The old Vantrel helper has been removed");
    rig.loop.runPending();
    EXPECT_EQ(rig.service.unregistrations, 1);
}

TEST(BatteryLegacy, ClearedDefaultStopsTheWatch) {
    StoreRig rig({}, false);
    rig.service.legacyMissing = false;
    rig.defaults.setValue("batteryCare.removingLegacyOnly", true);
    rig.alerts.enqueueAnswer(1);
    BatteryCareStore& store = rig.start();
    rig.defaults.setValue("batteryCare.removingLegacyOnly", false);
    rig.loop.advance(5.1);
    EXPECT_FALSE(store.isWatchingLegacyRemoval());
}


namespace agents {

EnergyGroup agentGroup(AgentKind kind, std::int32_t pid, double watts) {
    EnergyGroup g = group(QStringLiteral("agent.") + rawValue(kind) + '.' + QString::number(pid), EnergyGroup::Kind::agent, watts,
                          {pid, pid + 1});
    g.agent = kind;
    g.name = groupName(kind);
    return g;
}

const EnergyGroup kSystem = group("system", EnergyGroup::Kind::system, 4, {2});

} // namespace agents

TEST(BatteryAgents, AFinishedAgentIsToldOnceWithTimeAndShare) {
    struct Case {
        const char* name;
        AgentKind kind;
        double busyWatts;
        std::optional<bool> keepAwakeSays; // none: Keep Awake isn't there
        bool finishedAlert;
        QString title;                     // empty: no notice
        QString body;
    } cases[] = {
        {"3% of a 56 Wh battery", AgentKind::codex, 10, std::nullopt, true, "Codex finished", "After 12 min, using 3% of the battery."},
        {"under 1% leaves the share out", AgentKind::codex, 0.7, std::nullopt, true, "Codex finished", "After 12 min."},
        {"Claude Code is told of by Keep Awake", AgentKind::claudeCode, 10, std::nullopt, true, "", ""},
        {"Keep Awake's setting off wins", AgentKind::codex, 10, false, true, "", ""},
        {"Keep Awake's setting on wins", AgentKind::gemini, 10, true, false, "Gemini CLI finished",
         "After 12 min, using 3% of the battery."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnergyRig rig;
        BatteryCareSettings settings;
        settings.agentFinishedAlert = c.finishedAlert;
        settings.alertHealth = false;
        settings.save(rig.defaults);
        rig.measured = {agents::agentGroup(c.kind, 50, c.busyWatts), agents::kSystem};
        BatteryCareStore& store = rig.start();
        if (c.keepAwakeSays) store.tellsWhenAgentsFinish = [on = *c.keepAwakeSays] { return on; };
        EXPECT_EQ(store.sampleInterval(), 3) << "an agent at work samples every 3 s";
        rig.loop.advance(600);
        rig.measured = {agents::agentGroup(c.kind, 50, 0.1), agents::kSystem}; // quiet from here
        rig.loop.advance(120);
        EXPECT_TRUE(rig.notices.empty()) << "quiet for two minutes is not yet finished";
        rig.loop.advance(3);
        if (c.title.isEmpty()) {
            EXPECT_TRUE(rig.notices.empty());
        } else {
            ASSERT_EQ(rig.notices.size(), 1u);
            EXPECT_EQ(std::get<0>(rig.notices[0]), "vantrel.batteryCare.alert.agent.50");
            EXPECT_EQ(std::get<1>(rig.notices[0]), c.title);
            EXPECT_EQ(std::get<2>(rig.notices[0]), c.body);
        }
        EXPECT_EQ(store.sampleInterval(), 15) << "back to 15 s once no agent works";
        rig.loop.advance(600);
        EXPECT_LE(rig.notices.size(), 1u) << "told once";
    }
}

TEST(BatteryAgents, AnAgentWhoseProcessEndsIsToldAndAnUnreadableSampleEndsNothing) {
    EnergyRig rig;
    rig.measured = {agents::agentGroup(AgentKind::aider, 70, 5), agents::kSystem};
    BatteryCareStore& store = rig.start();
    rig.loop.advance(30);
    rig.measured.clear(); // nothing could be read
    rig.loop.advance(30);
    EXPECT_TRUE(store.agents().sessions.contains(70));
    EXPECT_TRUE(rig.notices.empty());
    rig.measured = {agents::kSystem};
    rig.loop.advance(3);
    ASSERT_EQ(rig.notices.size(), 1u);
    EXPECT_EQ(std::get<1>(rig.notices[0]), "Aider finished");
    EXPECT_FALSE(store.agents().sessions.contains(70));
}

TEST(BatteryAgents, AgentsKeepTheMacAwakeWhileTheyWork) {
    for (const bool keepsAwake : {true, false}) {
        SCOPED_TRACE(keepsAwake);
        EnergyRig rig;
        BatteryCareSettings settings;
        settings.agentKeepsAwake = keepsAwake;
        settings.save(rig.defaults);
        rig.measured = {agents::agentGroup(AgentKind::codex, 50, 3), agents::agentGroup(AgentKind::gemini, 60, 3), agents::kSystem};
        BatteryCareStore& store = rig.start();
        EXPECT_EQ(rig.power.names(), keepsAwake ? QStringList{"Vantrel: Codex, Gemini CLI at work"} : QStringList{});
        EXPECT_EQ(store.holdKeys().contains("agent"), keepsAwake);
        rig.measured = {agents::agentGroup(AgentKind::gemini, 60, 3), agents::kSystem};
        rig.loop.advance(3);
        EXPECT_EQ(rig.power.names().size(), keepsAwake ? 1 : 0) << "the hold is kept, not retaken, while one works";
        rig.measured = {agents::kSystem};
        rig.loop.advance(3);
        EXPECT_TRUE(rig.power.names().isEmpty());
        EXPECT_FALSE(store.holdKeys().contains("agent"));
    }
}

TEST(BatteryAgents, TurningTheSettingOffLetsTheMacSleepAtOnce) {
    EnergyRig rig;
    rig.measured = {agents::agentGroup(AgentKind::codex, 50, 3), agents::kSystem};
    BatteryCareStore& store = rig.start();
    ASSERT_EQ(rig.power.names().size(), 1);
    BatteryCareSettings next = store.settings();
    next.agentKeepsAwake = false;
    store.setSettings(next);
    EXPECT_TRUE(rig.power.names().isEmpty());
}

TEST(BatteryAgents, TheLowBatteryGuardTellsOnce) {
    EnergyRig rig;
    BatteryCareSettings settings;
    settings.lowBatteryGuard = BatteryCareSettings::LowBatteryGuard::tell;
    settings.guardPercent = 15;
    settings.alertLow = false;
    settings.alertHealth = false;
    settings.save(rig.defaults);
    rig.power.reading = aBattery(15, false);
    rig.measured = {agents::agentGroup(AgentKind::codex, 50, 3), agents::kSystem};
    rig.start();
    rig.loop.advance(9);
    ASSERT_EQ(rig.notices.size(), 1u);
    EXPECT_EQ(std::get<0>(rig.notices[0]), "vantrel.batteryCare.alert.guard");
    EXPECT_EQ(std::get<1>(rig.notices[0]), "Codex is working on 15% battery");
    EXPECT_EQ(std::get<2>(rig.notices[0]), "Plug in to keep it going.");
    EXPECT_TRUE(rig.signals.empty()) << "telling stops nothing";
    rig.power.reading = aBattery(16, false); // above the guard: the latch clears
    rig.loop.advance(3);
    rig.power.reading = aBattery(14, false);
    rig.loop.advance(3);
    EXPECT_EQ(rig.notices.size(), 2u);
}

TEST(BatteryAgents, TheGuardPausesEveryWorkingAgentAndPluggingInResumesThem) {
    for (const bool guardOffBeforePlugging : {false, true}) {
        SCOPED_TRACE(guardOffBeforePlugging);
        EnergyRig rig;
        BatteryCareSettings settings;
        settings.lowBatteryGuard = BatteryCareSettings::LowBatteryGuard::pause;
        settings.guardPercent = 20;
        settings.alertLow = false;
        settings.alertHealth = false;
        settings.save(rig.defaults);
        rig.power.reading = aBattery(50, false);
        EnergyGroup claude = agents::agentGroup(AgentKind::claudeCode, 50, 3);
        claude.pids = {50, 51, std::int32_t(kOwnPid)}; // never stop ourselves
        rig.measured = {claude, agents::agentGroup(AgentKind::codex, 60, 3), agents::kSystem};
        BatteryCareStore& store = rig.start();
        rig.loop.advance(30);
        EXPECT_TRUE(rig.signals.empty());
        rig.power.reading = aBattery(20, false);
        rig.loop.advance(3);
        EXPECT_EQ(rig.signals, (std::vector<std::pair<std::int32_t, int>>{{50, SIGSTOP}, {51, SIGSTOP}, {60, SIGSTOP}, {61, SIGSTOP}}));
        EXPECT_EQ(store.guardPaused(), (std::vector<std::int32_t>{50, 51, 60, 61}));
        EXPECT_TRUE(store.paused().contains("agent.claudeCode.50"));
        EXPECT_TRUE(store.paused().contains("agent.codex.60"));
        EXPECT_TRUE(store.agents().sessions.at(50).isPaused);
        ASSERT_EQ(rig.notices.size(), 1u);
        EXPECT_EQ(std::get<0>(rig.notices[0]), "vantrel.batteryCare.alert.paused");
        EXPECT_EQ(std::get<1>(rig.notices[0]), "Paused Claude Code, Codex");
        EXPECT_EQ(std::get<2>(rig.notices[0]), "The battery is at 20%. It carries on when you plug in.");
        // Stopped agents draw nothing; they are neither paused again nor told of as finished.
        rig.measured = {agents::agentGroup(AgentKind::claudeCode, 50, 0), agents::agentGroup(AgentKind::codex, 60, 0), agents::kSystem};
        rig.loop.advance(600);
        EXPECT_EQ(rig.signals.size(), 4u);
        EXPECT_EQ(rig.notices.size(), 1u);
        if (guardOffBeforePlugging) {
            BatteryCareSettings next = store.settings();
            next.lowBatteryGuard = BatteryCareSettings::LowBatteryGuard::off;
            store.setSettings(next);
        }
        rig.signals.clear();
        rig.power.reading = aBattery(20, true);
        rig.loop.advance(15);
        EXPECT_EQ(rig.signals, (std::vector<std::pair<std::int32_t, int>>{{50, SIGCONT}, {51, SIGCONT}, {60, SIGCONT}, {61, SIGCONT}}));
        EXPECT_TRUE(store.guardPaused().empty());
        EXPECT_TRUE(store.paused().empty());
        EXPECT_FALSE(store.agents().sessions.at(50).isPaused);
        ASSERT_EQ(rig.notices.size(), 2u);
        EXPECT_EQ(std::get<0>(rig.notices[1]), "vantrel.batteryCare.alert.resumed");
        EXPECT_EQ(std::get<1>(rig.notices[1]), "Agents carry on");
        EXPECT_EQ(std::get<2>(rig.notices[1]), "Your Mac is plugged in, so paused agents are working again.");
    }
}

} // namespace
} // namespace vantrel
