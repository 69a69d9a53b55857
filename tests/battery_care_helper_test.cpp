// End-to-end: the charge helper as the real app meets it. The real
// VantrelChargeHelper runs for a simulated Mac whose clock is ten times
// faster, started on demand by the simulated service manager. The page's
// buttons (install, a change with the dialog, the administrator's policy)
// can't be pressed from outside the app, so this test's own client (the
// Battery Care client the app runs) presses them; the real Vantrel then makes
// an unattended change through `vantrel battery`. The helper hears the
// Mac's power-source changes and its sleep and wake from the other processes.

#include "e2e_support.h"

#include "kit/base/qt_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/power/sim_power_sources.h"
#include "platform/process/proc_folder.h"
#include "platform/sim/sim_shared_state.h"
#include "shared/charge/charge_vocabulary.h"
#include "tools/battery_care/services/battery_helper_client.h"
#include "tools/battery_care/services/helper_transport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::e2e;
using Json = nlohmann::json;

namespace {

constexpr double kClockRate = 10; // the simulated Mac's 30 s idle check in 3 s

template <class F>
bool waitFor(F&& done, int ms = 15000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

struct Output {
    int status = -1;
    QString out, err;
};

Output runVantrel(const QStringList& args) {
    QProcess p;
    p.start(commandPath(), args);
    p.waitForFinished(20000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

bool running(std::int64_t pid) {
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0) return false;
    const auto stat = ProcFolder().stat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

class HelperEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A short root: the helper's socket path must fit a socket address.
        root = vantrel::testing::makeTempDir("charge-e2e");
        ::chmod(QFile::encodeName(root).constData(), 0700);
        scenario = qEnvironmentVariable("XDG_DATA_HOME") + "/charge-mac.json";
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(Json{{"clock", {{"rate", kClockRate}}}}.dump()));
        file.close();
        // The helper this process starts finds the same Mac and clock as the app.
        qputenv("VANTREL_SIM_ROOT", root.toLocal8Bit());
        qputenv("VANTREL_SIM", scenario.toLocal8Bit());
        shared = std::make_unique<SimSharedState>(root + "/shared-state.json");
        BatteryState b;
        b.percent = 70;
        b.hardwarePercent = 70;
        b.isPluggedIn = true;
        b.isCharging = true;
        b.maxCapacity = b.designCapacity = 5000;
        shared->update([&](Json& s) {
            s["power"]["battery"] = b.toJson();
            s["smc"]["keys"] = Json{{"CHTE", 4}, {"CHIE", 1}, {"ACLC", 1}};
            s["pmset"]["settings"] = Json{{"c.lowpowermode", 0}};
            s["serviceManager"]["approvalRequired"] = true;
            // The first two registrations: the approval dismissed, then "already installed".
            s["serviceManager"]["registerErrors"] = Json::array({{{"code", 11}}, {{"code", 12}}});
        });
        service = std::make_unique<SimChargeHelperService>(*shared, root, chargeServiceName(), QStringLiteral(VANTREL_BIN_DIR) + "/VantrelChargeHelper");
        authorizations = std::make_unique<SimChargeAuthorizations>(*shared);
        client = std::make_unique<BatteryHelperClient>(loop, *service, *authorizations,
                                                       std::make_unique<SocketHelperTransport>(loop, *service),
                                                       chargeBundleIdentifier(), "0");
    }
    void TearDown() override {
        client.reset();
        if (const auto pid = helperPid(); running(pid)) ::kill(pid_t(pid), SIGKILL);
    }

    template <class T, class Call>
    T await(Call&& call) {
        std::optional<T> out;
        call([&](T v) { out = std::move(v); });
        EXPECT_TRUE(waitFor([&] { return out.has_value(); }));
        return out ? std::move(*out) : T{};
    }
    Json state() const { return shared->read(); }
    std::int64_t helperPid() const { return state()["serviceManager"].value("helperPid", std::int64_t(0)); }
    std::string smc(const char* key) const { return state()["smc"]["values"].value(key, std::string()); }
    QString stateFile() const { return root + "/var/lib/Vantrel/ChargeHelper/state.json"; }
    Json helperState() const {
        QFile f(stateFile());
        if (!f.open(QIODevice::ReadOnly)) return Json();
        return Json::parse(f.readAll().toStdString(), nullptr, false);
    }
    // Who the service manager admits as the app: what a registration from that program records.
    void recordApp(const QString& executable) {
        shared->update([&](Json& s) { s["serviceManager"]["appExecutable"] = QFileInfo(executable).canonicalFilePath().toStdString(); });
    }

    QString root, scenario;
    std::unique_ptr<SimSharedState> shared;
    QtMainLoop loop;
    std::unique_ptr<SimChargeHelperService> service;
    std::unique_ptr<SimChargeAuthorizations> authorizations;
    std::unique_ptr<BatteryHelperClient> client;
};

using Sentence = std::optional<QString>;
using Install = BatteryHelperClient::InstallState;

TEST_F(HelperEndToEnd, InstallChangeHoldReleaseRestoreIdleAndRemove) {
    BatteryHelperClient::resetProcessMemory();
    // --- install: dismissed (11), already there (12), then registered and waiting for approval
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(await<Sentence>([&](auto cb) { client->install(cb); }), std::nullopt) << i;
        EXPECT_EQ(BatteryHelperClient::installState(*service), Install::notInstalled) << i;
    }
    EXPECT_EQ(await<Sentence>([&](auto cb) { client->install(cb); }), std::nullopt);
    EXPECT_EQ(BatteryHelperClient::installState(*service), Install::needsApproval);
    EXPECT_EQ(state()["serviceManager"]["loginItemsOpened"], 1);
    shared->update([](Json& s) { s["serviceManager"]["status"] = "enabled"; }); // the user allows it in Login Items
    EXPECT_EQ(BatteryHelperClient::installState(*service), Install::installed);
    EXPECT_FALSE(running(helperPid()));

    // --- started on the first connection, once
    const auto status = await<std::optional<HelperStatus>>([&](auto cb) { client->status(cb); });
    ASSERT_TRUE(status) << client->lastProblem().value_or("").toStdString();
    const std::int64_t firstPid = helperPid();
    EXPECT_TRUE(running(firstPid));
    ASSERT_TRUE(await<std::optional<HelperStatus>>([&](auto cb) { client->status(cb); }));
    EXPECT_EQ(helperPid(), firstPid);

    // --- an interactive change: the dialog cancelled, then granted
    ChargeConfig config;
    config.isOn = true;
    config.limit = 80;
    config.sailing = 5;
    config.stopWhileAsleep = true;
    shared->update([](Json& s) { s["authority"]["answers"] = Json::array({"cancelled"}); });
    auto reply = await<std::optional<HelperReply>>([&](auto cb) { client->apply(config, ChargeOrigin::interactive, true, cb); });
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->ok);
    EXPECT_EQ(client->lastProblem(), "This change needs an administrator's approval, so nothing changed.");
    EXPECT_FALSE(helperState().value("configured", false));
    shared->update([](Json& s) { s["authority"]["answers"] = Json::array({"granted"}); });
    reply = await<std::optional<HelperReply>>([&](auto cb) { client->apply(config, ChargeOrigin::interactive, true, cb); });
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(helperState()["config"]["limit"], 80);
    EXPECT_EQ(state()["authority"]["prompts"].back(), "Vantrel wants to change how your battery charges.");

    // A power mode, for the ledger that SIGTERM puts back.
    reply = await<std::optional<HelperReply>>([&](auto cb) {
        client->setPowerModes(std::nullopt, true, std::nullopt, ChargeOrigin::interactive, true, cb);
    });
    ASSERT_TRUE(reply && reply->ok);
    EXPECT_EQ(state()["pmset"]["settings"]["c.lowpowermode"], 1);

    // --- lid-closed awake, released when its owner leaves
    EXPECT_TRUE(await<bool>([&](auto cb) { client->setLidAwake(true, ChargeOrigin::interactive, true, cb); }));
    EXPECT_EQ(state()["pmset"]["sleepDisabled"], true);
    client->dropConnection();
    EXPECT_TRUE(waitFor([&] { return state()["pmset"].value("sleepDisabled", true) == false; }));

    // --- unattended: refused until an administrator sets the policy
    ChargeConfig unattended = config;
    unattended.limit = 85;
    reply = await<std::optional<HelperReply>>([&](auto cb) { client->apply(unattended, ChargeOrigin::cli, false, cb); });
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->error, HelperError::notAllowedByPolicy);
    AutomationPolicy policy;
    policy.allowed[ChargeOrigin::cli] = {ChargeAction::setLimit};
    ASSERT_TRUE(await<std::optional<HelperStatus>>([&](auto cb) { client->setPolicy(policy, cb); }));
    client->dropConnection();

    // --- the real Vantrel, registered as the app, asked by `vantrel battery`
    recordApp(appPath());
    {
        AppRun app({}, {"VANTREL_SIM=" + scenario, "VANTREL_SIM_ROOT=" + root});
        ASSERT_TRUE(app.waitReady()) << app.allStderr().toStdString();
        const Output topUp = runVantrel({"battery", "top-up"}); // not in the policy
        EXPECT_NE(topUp.status, 0);
        EXPECT_TRUE(topUp.err.contains("An administrator hasn't allowed this")) << topUp.err.toStdString();
        const Output limit = runVantrel({"battery", "limit", "85"});
        EXPECT_EQ(limit.status, 0) << limit.err.toStdString();
        EXPECT_TRUE(waitFor([&] { return helperState()["config"].value("limit", 0) == 85; })) << app.allStderr().toStdString();
        EXPECT_EQ(helperPid(), firstPid); // the same helper served both apps

        // The simulated battery charges to the limit and is held there; the
        // helper hears each change through the Mac's power notices.
        SimPowerSources power(*shared, Json::object());
        // A minute of charging at a time (1 %), each given time to be heard.
        for (int minute = 0; minute < 30 && power.battery()->percent < 85; ++minute) {
            power.advance(60);
            waitFor([&] { return smc("CHTE") == "01000000"; }, 150);
        }
        EXPECT_TRUE(waitFor([&] { return smc("CHTE") == "01000000"; }, 5000));
        EXPECT_EQ(power.battery()->percent, 85);
        power.advance(3600);
        EXPECT_EQ(power.battery()->percent, 85);
        // Within the sailing band charging stays stopped; below it, it starts again.
        struct Step {
            int percent;
            const char* chte;
        };
        for (const Step step : {Step{82, "01000000"}, Step{79, "00000000"}}) {
            power.updateBattery([&](BatteryState& b) {
                b.percent = step.percent;
                b.hardwarePercent = step.percent;
            });
            EXPECT_TRUE(waitFor([&] { return smc("CHTE") == step.chte; }, 5000)) << step.percent;
        }
        // The Mac going to sleep stops charging (stop while asleep); waking starts it again.
        power.willSleep();
        EXPECT_TRUE(waitFor([&] { return smc("CHTE") == "01000000"; }, 5000));
        power.hasPoweredOn();
        EXPECT_TRUE(waitFor([&] { return smc("CHTE") == "00000000"; }, 5000));
        app.terminate();
        EXPECT_TRUE(app.waitFinished());
    }
    // Control is kept when the app closes: the helper stays.
    EXPECT_TRUE(running(firstPid));

    // --- SIGTERM puts the battery and the power mode back and keeps the ledger
    ::kill(pid_t(firstPid), SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !running(firstPid); }));
    EXPECT_EQ(smc("CHTE"), "00000000");
    EXPECT_EQ(state()["pmset"]["settings"]["c.lowpowermode"], 0);
    EXPECT_EQ(helperState()["power"]["entries"]["c.lowpowermode"]["suspended"], true);

    // --- idle exit: with charge control off and nobody connected, 30 s of the Mac's clock
    recordApp(QCoreApplication::applicationFilePath());
    config.isOn = false;
    reply = await<std::optional<HelperReply>>([&](auto cb) { client->apply(config, ChargeOrigin::interactive, true, cb); });
    ASSERT_TRUE(reply && reply->ok) << client->lastProblem().value_or("").toStdString();
    const std::int64_t secondPid = helperPid();
    ASSERT_NE(secondPid, firstPid);
    // Started again, it set the suspended power mode again.
    EXPECT_EQ(state()["pmset"]["settings"]["c.lowpowermode"], 1);
    QElapsedTimer idle;
    idle.start();
    client->dropConnection();
    ASSERT_TRUE(waitFor([&] { return !running(secondPid); }, 15000));
    EXPECT_GE(idle.elapsed(), qint64(30 * 1000 / kClockRate) - 200);

    // --- removal hands back and takes the state file and the rights
    EXPECT_EQ(await<Sentence>([&](auto cb) { client->remove(false, cb); }), std::nullopt)
        << client->lastProblem().value_or("").toStdString();
    EXPECT_FALSE(QFile::exists(stateFile()));
    EXPECT_FALSE(state()["authority"]["rights"].contains(rawValue(ChargeRight::charge).toStdString()));
    EXPECT_EQ(smc("CHTE"), "00000000");
    EXPECT_EQ(BatteryHelperClient::installState(*service), Install::notInstalled);
    EXPECT_TRUE(waitFor([&] { return !running(helperPid()); }));
}

} // namespace
