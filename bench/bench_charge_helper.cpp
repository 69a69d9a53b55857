// The charge helper's two hot paths: status calls from the app over the
// helper's socket (the real helper, on a simulated Mac of its own), and one
// evaluation of the control loop over a fixture sysfs tree with two batteries.

#include "helper/charge_helper.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/charge/charge_hardware.h"
#include "platform/charge/charge_system.h"
#include "platform/power/sysfs_power_supply.h"
#include "platform/sim/sim_shared_state.h"
#include "shared/charge/charge_wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

namespace {

void put(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
}

void BM_StatusCallsOnOneConnection(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ::chmod(QFile::encodeName(root).constData(), 0700);
    SimSharedState shared(root + "/shared-state.json");
    shared.update([](nlohmann::json& s) {
        s["serviceManager"]["appExecutable"] = QCoreApplication::applicationFilePath().toStdString();
        s["power"]["battery"] = {{"percent", 70}, {"hardwarePercent", 70.0}, {"isCharging", true}, {"isPluggedIn", true},
                                 {"isFullyCharged", false}, {"maxCapacity", 5000}, {"designCapacity", 5000}, {"cycleCount", 1},
                                 {"designCycles", 1000}, {"voltage", 12.0}, {"amperage", 1}};
        s["smc"]["keys"] = {{"CHTE", 4}};
    });
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTREL_SIM_ROOT", root);
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationDirPath() + "/VantrelChargeHelper", {"--sim"});
    const QString path = root + "/run/com.vantrel.Vantrel.ChargeHelper.sock";
    QLocalSocket socket;
    for (int i = 0; i < 500 && socket.state() != QLocalSocket::ConnectedState; ++i) {
        QThread::msleep(10);
        socket.connectToServer(path);
        socket.waitForConnected(100);
    }
    ReplyFrameReader reader(1 << 20);
    std::uint32_t id = 0;
    auto call = [&](HelperMethod m, const QByteArray& body) {
        socket.write(requestFrame(static_cast<std::uint8_t>(m), ++id, body));
        socket.flush();
        std::vector<ReplyFrameReader::Frame> frames;
        while (frames.empty() && socket.waitForReadyRead(5000)) reader.feed(socket.readAll(), frames);
        return !frames.empty();
    };
    if (!call(HelperMethod::hello, encode(HelloRequest{4, "1"}))) state.SkipWithError("the helper didn't answer");
    for (auto _ : state)
        if (!call(HelperMethod::status, {})) state.SkipWithError("no status");
    helper.terminate();
    helper.waitForFinished(5000);
}
BENCHMARK(BM_StatusCallsOnOneConnection)->Iterations(1000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

// Battery readings straight from the fixture tree.
class FixturePower final : public PowerSources {
public:
    explicit FixturePower(const QString& root) : m_sysfs(root) {}
    std::optional<BatteryState> battery() const override { return m_sysfs.battery(); }
    ThermalState thermalState() const override { return m_sysfs.thermalState(); }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return std::nullopt; }
    bool releaseAssertion(std::uint32_t) override { return false; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }

private:
    SysfsPowerSupply m_sysfs;
};

void BM_EvaluationOverTwoBatteries(benchmark::State& state) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ::chmod(QFile::encodeName(root).constData(), 0700);
    const QString sys = root + "/sys/class/power_supply/";
    put(sys + "AC/type", "Mains\n");
    put(sys + "AC/online", "1\n");
    for (const char* bat : {"BAT0", "BAT1"}) {
        const QString b = sys + bat + "/";
        put(b + "type", "Battery\n");
        put(b + "present", "1\n");
        put(b + "status", "Charging\n");
        put(b + "capacity", "85\n");
        put(b + "energy_now", "40000000\n");
        put(b + "energy_full", "50000000\n");
        put(b + "energy_full_design", "52000000\n");
        put(b + "charge_behaviour", "[auto] inhibit-charge force-discharge\n");
    }
    QDir().mkpath(root + "/state/var/lib/Vantrel/ChargeHelper");
    for (const char* p : {"/state", "/state/var", "/state/var/lib", "/state/var/lib/Vantrel"})
        ::chmod(QFile::encodeName(root + p).constData(), 0755);
    ::chmod(QFile::encodeName(root + "/state/var/lib/Vantrel/ChargeHelper").constData(), 0700);
    ChargeConfig config;
    config.isOn = true;
    nlohmann::json saved{{"config", config.toJson()}, {"configured", true}};
    put(root + "/state/var/lib/Vantrel/ChargeHelper/state.json", QByteArray::fromStdString(saved.dump()));
    ::chmod(QFile::encodeName(root + "/state/var/lib/Vantrel/ChargeHelper/state.json").constData(), 0600);

    VirtualMainLoop loop;
    FixturePower power(root + "/sys");
    SysfsChargeHardware hardware(root + "/sys");
    NoPowerSettingsTool pmset;
    LogindConsoleUsers console(root + "/run");
    NoChargeAuthority authority;
    ChargeHelperEnvironment env;
    env.loop = &loop;
    env.power = &power;
    env.hardware = &hardware;
    env.pmset = &pmset;
    env.console = &console;
    env.authority = &authority;
    env.stateBase = root + "/state";
    env.trust = {{std::uint32_t(::geteuid())}, false};
    ChargeHelper helper(std::move(env));
    helper.start();
    if (!helper.controlsCharging()) state.SkipWithError("the fixture state isn't in force");
    for (auto _ : state) helper.evaluate(true);
    state.counters["stopped"] = helper.decision().stopCharging;
}
BENCHMARK(BM_EvaluationOverTwoBatteries)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
