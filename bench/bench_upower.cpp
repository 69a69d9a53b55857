// Reading the battery from UPower, as `vantrel battery` does on the desktop:
// a mock UPower with one battery and a charger on a private bus.
#include "automation/commands/battery_command.h"
#include "automation/commands/command_context.h"
#include "kit/testing/test_environment.h"
#include "platform/dbus/dbus_bus.h"
#include "platform/dbus/testing/private_bus.h"
#include "platform/power/desktop_power_sources.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const QString kUpower = QStringLiteral("org.freedesktop.UPower");
const QString kUpowerPath = QStringLiteral("/org/freedesktop/UPower");

vantrel::testing::PrivateBus& upowerBus() {
    static vantrel::testing::PrivateBus* bus = [] {
        vantrel::testing::isolateEnvironment();
        auto* b = new vantrel::testing::PrivateBus;
        if (!b->startTemplate("upower", kUpower)) std::fprintf(stderr, "bench_upower: no mock UPower\n");
        b->control(kUpower, kUpowerPath, "AddDischargingBattery", {"BAT0", "Laptop cell", 42.0, qlonglong(3600)});
        b->control(kUpower, kUpowerPath, "AddAC", {"AC", "Mains"});
        return b;
    }();
    return *bus;
}

vantrel::DbusAddresses addresses() { return {upowerBus().address(), upowerBus().address()}; }

// A warm facility: the connection is up, each read asks UPower again.
void BM_UpowerBatteryRead(benchmark::State& state) {
    auto power = vantrel::makeDesktopPowerSources(addresses(), QStringLiteral("/nonexistent"));
    for (auto _ : state) benchmark::DoNotOptimize(power->battery());
}
BENCHMARK(BM_UpowerBatteryRead)->Unit(benchmark::kMillisecond);

// What one `vantrel battery status --json` does after the process starts:
// connect to the bus, read, print.
void BM_BatteryStatusJsonFromUpower(benchmark::State& state) {
    const vantrel::DbusAddresses buses = addresses();
    for (auto _ : state) {
        auto power = vantrel::makeDesktopPowerSources(buses, QStringLiteral("/nonexistent"));
        vantrel::CommandContext context;
        QByteArray out;
        context.out = [&out](const QByteArray& bytes) { out += bytes; };
        context.err = [](const QByteArray&) {};
        context.power = power.get();
        benchmark::DoNotOptimize(vantrel::runBatteryCommand({"status", "--json"}, context));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_BatteryStatusJsonFromUpower)->Unit(benchmark::kMillisecond);

} // namespace
