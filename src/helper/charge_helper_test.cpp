#include "helper/charge_helper.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/charge/charge_hardware.h"
#include "platform/charge/charge_system.h"
#include "platform/dbus/testing/private_bus.h"
#include "platform/power/desktop_power_sources.h"
#include "platform/power/sim_power_sources.h"
#include "platform/sim/sim_shared_state.h"

#include <QCoreApplication>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
using Peer = ChargeHelper::Peer;

constexpr std::uint32_t kConsole = 501;

struct Rig {
    // `machinePower`: the power facility the helper hears instead of the simulated Mac's.
    explicit Rig(const char* name, const char* build = "7", std::function<std::unique_ptr<PowerSources>()> machinePower = {})
        : root(testing::makeTempDir(name)), shared(root + "/state.json") {
        ::chmod(root.toLocal8Bit(), 0700);
        QDir().mkpath(root + "/var/lib");
        BatteryState b;
        b.percent = 70;
        b.hardwarePercent = 70;
        b.isPluggedIn = true;
        b.maxCapacity = b.designCapacity = 5000;
        power = std::make_unique<SimPowerSources>(shared, Json{{"battery", b.toJson()}});
        hardware = std::make_unique<SmcChargeHardware>(
            std::make_unique<SimSmc>(shared, R"({"keys":{"CHTE":4,"CHIE":1,"ACLC":1}})"));
        pmset = std::make_unique<SimPowerSettingsTool>(shared, R"({"settings":{"c.lowpowermode":0,"c.powermode":0}})");
        console = std::make_unique<SimConsoleUsers>(shared);
        authority = std::make_unique<SimChargeAuthority>(shared);
        ChargeHelperEnvironment env;
        env.loop = &loop;
        if (machinePower) machine = machinePower();
        env.power = machine ? machine.get() : static_cast<PowerSources*>(power.get());
        env.hardware = hardware.get();
        env.pmset = pmset.get();
        env.console = console.get();
        env.authority = authority.get();
        env.stateBase = root;
        env.trust = {{std::uint32_t(::geteuid())}, false};
        env.buildString = build;
        env.exit = [this](int status) { exitStatus = status; };
        env.launchctl = [this](const QStringList& args) {
            if (args[0] == "print") return legacyLoaded ? 0 : 113;
            return 5; // the old job refuses to stop
        };
        env.log = [this](const QString& category, const QString& line) { logged.push_back(category + ": " + line); };
        helper = std::make_unique<ChargeHelper>(std::move(env));
    }

    HelperReply call(HelperMethod m, const QByteArray& body, const Peer& peer) { return helper->handle(m, body, peer); }
    HelperReply hello(const Peer& peer) { return call(HelperMethod::hello, encode(HelloRequest{4, "7"}), peer); }
    QByteArray form(const Peer& peer, ChargeRight right) {
        const auto f = authority->createForm(peer.pid, peer.processUid);
        authority->extend(*f, rawValue(right), prompt(right));
        return *f;
    }
    std::string smc(const char* key) { return shared.read()["smc"]["values"].value(key, std::string()); }

    QString root;
    SimSharedState shared;
    VirtualMainLoop loop;
    std::unique_ptr<SimPowerSources> power;
    std::unique_ptr<SmcChargeHardware> hardware;
    std::unique_ptr<SimPowerSettingsTool> pmset;
    std::unique_ptr<SimConsoleUsers> console;
    std::unique_ptr<SimChargeAuthority> authority;
    std::unique_ptr<PowerSources> machine;
    std::unique_ptr<ChargeHelper> helper;
    std::optional<int> exitStatus;
    bool legacyLoaded = false;
    std::vector<QString> logged;
};

const Peer kUser{1, kConsole, 4242, kConsole};
const Peer kOther{2, 777, 4343, 777};

ApplyRequest limitTo(std::int64_t limit, ChargeOrigin origin, std::optional<QByteArray> form = {}) {
    ApplyRequest r;
    r.config.isOn = true;
    r.config.limit = limit;
    r.origin = origin;
    r.authorization = std::move(form);
    return r;
}

TEST(ChargeHelper, InteractiveChangesNeedTheRightFromTheProcessThatHoldsIt) {
    Rig rig("helper-rights");
    rig.helper->start();
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::interactive)), kUser).error,
              HelperError::handshakeRequired);
    ASSERT_TRUE(rig.hello(kUser).ok);
    const HelperReply bare = rig.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::interactive)), kUser);
    EXPECT_EQ(bare.error, HelperError::authorizationRequired);
    EXPECT_EQ(bare.right, ChargeRight::charge);
    EXPECT_TRUE(bare.status);

    const QByteArray form = rig.form(kUser, ChargeRight::charge);
    Peer thief = kUser;
    thief.pid = 9999; // same user, another process presenting the form
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::interactive, form)), thief).error,
              HelperError::authorizationRequired);
    const HelperReply granted = rig.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::interactive, form)), kUser);
    ASSERT_TRUE(granted.ok);
    EXPECT_EQ(granted.status->config->limit, 80);
    EXPECT_TRUE(rig.helper->state().configured);
    EXPECT_EQ(rig.helper->state().ownerUID, kConsole);
}

TEST(ChargeHelper, UnattendedChangesFollowThePolicyTheAdministratorSet) {
    Rig rig("helper-policy");
    rig.helper->start();
    rig.hello(kUser);
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(90, ChargeOrigin::cli)), kUser).error, HelperError::notAllowedByPolicy);
    PolicyRequest policy;
    policy.policy.allowed[ChargeOrigin::cli] = {ChargeAction::setLimit};
    EXPECT_EQ(rig.call(HelperMethod::setPolicy, encode(policy), kUser).error, HelperError::authorizationRequired);
    policy.authorization = rig.form(kUser, ChargeRight::admin);
    ASSERT_TRUE(rig.call(HelperMethod::setPolicy, encode(policy), kUser).ok);
    EXPECT_TRUE(rig.call(HelperMethod::apply, encode(limitTo(90, ChargeOrigin::cli)), kUser).ok);
    auto both = limitTo(85, ChargeOrigin::cli);
    both.config.sailing = 3; // also amounts to other settings
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(both), kUser).error, HelperError::notAllowedByPolicy);
    // Someone not at the console gets a reduced status and no changes.
    rig.hello(kOther);
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(90, ChargeOrigin::cli)), kOther).error, HelperError::notConsoleUser);
    const HelperReply status = rig.call(HelperMethod::status, {}, kOther);
    ASSERT_TRUE(status.ok);
    EXPECT_FALSE(status.status->config);
    EXPECT_EQ(status.status->policy, AutomationPolicy{});
}

TEST(ChargeHelper, HoldsTheSimulatedBatteryAtTheLimitAndResumesBelowTheSailingBand) {
    Rig rig("helper-loop");
    rig.helper->start();
    rig.loop.advance(0);
    rig.hello(kUser);
    PolicyRequest policy;
    policy.policy.allowed[ChargeOrigin::schedule] = {ChargeAction::setLimit};
    policy.authorization = rig.form(kUser, ChargeRight::admin);
    rig.call(HelperMethod::setPolicy, encode(policy), kUser);
    auto apply = limitTo(75, ChargeOrigin::interactive, rig.form(kUser, ChargeRight::charge));
    apply.config.sailing = 5;
    ASSERT_TRUE(rig.call(HelperMethod::apply, encode(apply), kUser).ok);
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::charging);
    for (int i = 0; i < 60 && rig.helper->decision().reason != ChargeReason::atLimit; ++i) {
        rig.power->advance(10);
        rig.loop.advance(10);
    }
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::atLimit);
    EXPECT_EQ(rig.smc("CHTE"), "01000000");
    EXPECT_EQ(rig.smc("ACLC"), "03");
    const auto held = rig.power->battery()->percent;
    rig.power->advance(3600);
    EXPECT_EQ(rig.power->battery()->percent, held); // stopped charging holds the level
    rig.power->updateBattery([](BatteryState& b) { b.percent = 72; b.hardwarePercent = 72; });
    rig.loop.advance(10);
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::sailing);
    rig.power->updateBattery([](BatteryState& b) { b.percent = 70; b.hardwarePercent = 70; });
    rig.loop.advance(10);
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::charging);
    EXPECT_EQ(rig.smc("CHTE"), "00000000");
}

// The machine's notices evaluate at once, without waiting for the 10-second timer;
// from another process of the same Mac they arrive at the helper's next look.
TEST(ChargeHelper, PowerSourceAndSleepNoticesEvaluateAtOnce) {
    Rig rig("helper-notices");
    rig.helper->start();
    rig.loop.advance(0);
    ASSERT_TRUE(rig.helper->hearsPowerSource());
    ASSERT_TRUE(rig.helper->hearsSystemPower());
    rig.hello(kUser);
    auto apply = limitTo(60, ChargeOrigin::interactive, rig.form(kUser, ChargeRight::charge));
    apply.config.topUp = true;
    apply.config.stopWhileAsleep = true;
    ASSERT_TRUE(rig.call(HelperMethod::apply, encode(apply), kUser).ok);
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::topUp);

    // Unplugged during the top-up: cleared by the notice itself.
    rig.power->updateBattery([](BatteryState& b) { b.isPluggedIn = false; });
    EXPECT_FALSE(rig.helper->state().config.topUp);
    rig.power->updateBattery([](BatteryState& b) { b.isPluggedIn = true; });
    EXPECT_FALSE(rig.helper->state().config.topUp); // plugging in again doesn't bring it back
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::atLimit);

    // Another process scripts the same Mac; the helper looks at the shared state on its loop.
    SimPowerSources other(rig.shared, Json::object());
    rig.power->watch(rig.loop, 0.5);
    struct Step {
        const char* what;
        std::function<void()> act;
        bool asleep;
        ChargeReason reason;
    };
    const std::vector<Step> steps = {
        {"this process: going to sleep decides asleep before the machine sleeps", [&] { rig.power->willSleep(); }, true,
         ChargeReason::asleep},
        {"this process: awake again", [&] { rig.power->hasPoweredOn(); }, false, ChargeReason::atLimit},
        {"another process: sleep", [&] { other.willSleep(); }, true, ChargeReason::asleep},
        {"another process: wake", [&] { other.hasPoweredOn(); }, false, ChargeReason::atLimit},
    };
    for (const Step& step : steps) {
        step.act();
        rig.loop.advance(0.5);
        EXPECT_EQ(rig.helper->isAsleep(), step.asleep) << step.what;
        EXPECT_EQ(rig.helper->decision().reason, step.reason) << step.what;
    }
    // The other process unplugs: heard at the next look, not 10 s later.
    other.updateBattery([](BatteryState& b) { b.isPluggedIn = false; });
    rig.loop.advance(0.5);
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::onBattery);
}

// On Linux the helper hears UPower and logind on the system bus: here the
// python3-dbusmock templates on a private bus. Virtual time stands still, so
// only the notices can move the helper.
TEST(ChargeHelper, HearsUpowerAndLogindOnTheSystemBus) {
    testing::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const QString upower = "org.freedesktop.UPower", upowerPath = "/org/freedesktop/UPower";
    const QString logind = "org.freedesktop.login1", logindPath = "/org/freedesktop/login1";
    ASSERT_TRUE(bus.startTemplate("upower", upower));
    ASSERT_TRUE(bus.startTemplate("logind", logind));
    const auto acReply = bus.control(upower, upowerPath, "AddAC", {"AC", "Mains"});
    ASSERT_TRUE(acReply && !acReply->isEmpty());
    const QString ac = acReply->first().toString();
    ASSERT_TRUE(bus.control(upower, upowerPath, "AddChargingBattery", {"BAT0", "Laptop cell", 70.0, qlonglong(1800)}));
    ASSERT_TRUE(bus.control(upower, upowerPath, "SetupDisplayDevice",
                            {2u, 1u, 70.0, 35.0, 50.0, 20.0, qlonglong(0), qlonglong(1800), true, "battery", 1u}));
    const QString sysfs = testing::makeTempDir("no-sys");
    Rig rig("helper-desktop", "7", [&] { return makeDesktopPowerSources({bus.address(), bus.address()}, sysfs); });
    rig.helper->start();
    rig.loop.advance(0);
    ASSERT_TRUE(rig.helper->hearsPowerSource());
    ASSERT_TRUE(rig.helper->hearsSystemPower());
    rig.hello(kUser);
    auto apply = limitTo(60, ChargeOrigin::interactive, rig.form(kUser, ChargeRight::charge));
    apply.config.stopWhileAsleep = true;
    ASSERT_TRUE(rig.call(HelperMethod::apply, encode(apply), kUser).ok);
    EXPECT_EQ(rig.helper->decision().reason, ChargeReason::atLimit);

    auto heard = [](auto done) {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return done();
    };
    auto prepareForSleep = [&](bool start) {
        return bus.control(logind, logindPath, "EmitSignal",
                           {"org.freedesktop.login1.Manager", "PrepareForSleep", "b", QVariantList{QVariant::fromValue(QDBusVariant(start))}});
    };
    ASSERT_TRUE(prepareForSleep(true));
    EXPECT_TRUE(heard([&] { return rig.helper->isAsleep() && rig.helper->decision().reason == ChargeReason::asleep; }));
    ASSERT_TRUE(prepareForSleep(false));
    EXPECT_TRUE(heard([&] { return !rig.helper->isAsleep() && rig.helper->decision().reason == ChargeReason::atLimit; }));
    // The adapter pulled: UPower's line power goes offline and its summary discharges.
    ASSERT_TRUE(bus.bus().call({upower, ac, "org.freedesktop.DBus.Properties", "Set",
                                {"org.freedesktop.UPower.Device", "Online", QVariant::fromValue(QDBusVariant(false))}}));
    ASSERT_TRUE(bus.control(upower, upowerPath, "SetupDisplayDevice",
                            {2u, 2u, 70.0, 35.0, 50.0, 20.0, qlonglong(3600), qlonglong(0), true, "battery", 1u}));
    EXPECT_TRUE(heard([&] { return rig.helper->decision().reason == ChargeReason::onBattery; }));
}

TEST(ChargeHelper, SignalExitRestoresKeysAndTheLedgerAndIdleExitWaitsForControlToEnd) {
    Rig rig("helper-exit");
    rig.helper->start();
    rig.hello(kUser);
    PowerModesRequest modes;
    modes.lowPowerOnCharger = true;
    modes.authorization = rig.form(kUser, ChargeRight::system);
    ASSERT_TRUE(rig.call(HelperMethod::setPowerModes, encode(modes), kUser).ok);
    EXPECT_EQ(rig.shared.read()["pmset"]["settings"]["c.lowpowermode"], 1);
    auto apply = limitTo(60, ChargeOrigin::interactive, rig.form(kUser, ChargeRight::charge));
    ASSERT_TRUE(rig.call(HelperMethod::apply, encode(apply), kUser).ok);
    EXPECT_EQ(rig.smc("CHTE"), "01000000");
    rig.helper->restoreForExit();
    EXPECT_EQ(rig.smc("CHTE"), "00000000");
    EXPECT_EQ(rig.shared.read()["pmset"]["settings"]["c.lowpowermode"], 0);
    EXPECT_TRUE(rig.helper->state().power.entries.at(PmsetSetting::lowPowerOnCharger).suspended);

    // The control stays while charge control is on and kept when the app closes.
    rig.helper->sessionEnded(kUser.sessionId);
    rig.loop.advance(31);
    EXPECT_FALSE(rig.exitStatus);
    Rig idle("helper-idle");
    idle.helper->start();
    idle.loop.advance(30);
    EXPECT_EQ(idle.exitStatus, 0);
}

TEST(ChargeHelper, LidAwakeIsReleasedWhenItsOwnerLeaves) {
    Rig rig("helper-lid");
    rig.helper->start();
    rig.hello(kUser);
    LidRequest on{true, ChargeOrigin::link, std::nullopt};
    EXPECT_EQ(rig.call(HelperMethod::setLidAwake, encode(on), kUser).error, HelperError::notAllowedByPolicy);
    on.origin = ChargeOrigin::interactive;
    on.authorization = rig.form(kUser, ChargeRight::system);
    ASSERT_TRUE(rig.call(HelperMethod::setLidAwake, encode(on), kUser).ok);
    EXPECT_TRUE(rig.helper->state().lidAwake);
    EXPECT_EQ(rig.shared.read()["pmset"]["sleepDisabled"], true);
    rig.helper->sessionEnded(kUser.sessionId);
    EXPECT_FALSE(rig.helper->state().lidAwake);
    EXPECT_EQ(rig.shared.read()["pmset"]["sleepDisabled"], false);
}

TEST(ChargeHelper, VersionFloorAndUntrustedStorage) {
    {
        Rig newer("helper-floor", "9");
        newer.helper->start();
        EXPECT_FALSE(newer.helper->isOutdated());
        Rig older("helper-floor-old", "6");
        QDir().mkpath(older.root + "/var/lib/Vantrel/ChargeHelper");
        QFile f(older.root + "/var/lib/Vantrel/ChargeHelper/version-floor.json");
        f.open(QIODevice::WriteOnly);
        f.write(R"({"highestBuild":7})");
        f.close();
        ::chmod((older.root + "/var/lib/Vantrel/ChargeHelper").toLocal8Bit(), 0700);
        older.helper->start();
        EXPECT_TRUE(older.helper->isOutdated());
        EXPECT_EQ(older.logged.back(), "helper: Build 6 is older than one that already ran; changing nothing.");
        older.hello(kUser);
        EXPECT_EQ(older.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::interactive)), kUser).error,
                  HelperError::outdatedHelper);
        AdminRequest admin{older.form(kUser, ChargeRight::admin)};
        ASSERT_TRUE(older.call(HelperMethod::allowDowngrade, encode(admin), kUser).ok);
        EXPECT_FALSE(older.helper->isOutdated());
    }
    Rig untrusted("helper-untrusted");
    ::chmod((untrusted.root + "/var/lib").toLocal8Bit(), 0777);
    untrusted.helper->start();
    EXPECT_TRUE(untrusted.helper->storageFailed());
    untrusted.hello(kUser);
    EXPECT_EQ(untrusted.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::cli)), kUser).error,
              HelperError::storageUntrusted);
}

TEST(ChargeHelper, WaitsForTheOldHelperAndRetriesAtMostOnceAMinute) {
    Rig rig("helper-legacy");
    rig.legacyLoaded = true;
    rig.helper->start();
    rig.hello(kUser);
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::cli)), kUser).error, HelperError::legacyHelperRunning);
    EXPECT_TRUE(rig.helper->fullStatus().legacyStillRunning);
    rig.legacyLoaded = false; // someone removed it meanwhile
    rig.loop.advance(50);
    EXPECT_TRUE(rig.helper->fullStatus().legacyStillRunning);
    rig.loop.advance(20);
    EXPECT_FALSE(rig.helper->fullStatus().legacyStillRunning);
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(80, ChargeOrigin::cli)), kUser).error, HelperError::notAllowedByPolicy);
}

TEST(ChargeHelper, RemovalHandsBackAndTakesStateAndRights) {
    Rig rig("helper-removal");
    rig.helper->start();
    rig.hello(kUser);
    ASSERT_TRUE(rig.call(HelperMethod::apply, encode(limitTo(70, ChargeOrigin::interactive, rig.form(kUser, ChargeRight::charge))), kUser).ok);
    const QString stateFile = rig.root + "/var/lib/Vantrel/ChargeHelper/state.json";
    EXPECT_TRUE(QFile::exists(stateFile));
    ASSERT_TRUE(rig.call(HelperMethod::prepareForRemoval, encode(AdminRequest{rig.form(kUser, ChargeRight::admin)}), kUser).ok);
    EXPECT_FALSE(QFile::exists(stateFile));
    EXPECT_EQ(rig.smc("CHTE"), "00000000");
    EXPECT_FALSE(rig.authority->definition(rawValue(ChargeRight::charge)));
    EXPECT_EQ(rig.call(HelperMethod::apply, encode(limitTo(70, ChargeOrigin::cli)), kUser).error, HelperError::removing);
}

} // namespace
} // namespace vantrel
