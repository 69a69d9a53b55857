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
#include <memory>

namespace {

const QString kUpower = QStringLiteral("org.freedesktop.UPower");
const QString kUpowerPath = QStringLiteral("/org/freedesktop/UPower");

// A private bus with a mock UPower holding one battery and a charger; it
// and its programs end with the benchmark that made it.
std::unique_ptr<vantrel::testing::PrivateBus> upowerBus() {
    static const bool isolated = [] {
        vantrel::testing::isolateEnvironment();
        return true;
    }();
    (void)isolated;
    auto bus = std::make_unique<vantrel::testing::PrivateBus>();
    if (!bus->startTemplate("upower", kUpower)) std::fprintf(stderr, "bench_upower: no mock UPower\n");
    bus->control(kUpower, kUpowerPath, "AddDischargingBattery", {"BAT0", "Laptop cell", 42.0, qlonglong(3600)});
    bus->control(kUpower, kUpowerPath, "AddAC", {"AC", "Mains"});
    return bus;
}

// A warm facility: the connection is up, each read asks UPower again.
void BM_UpowerBatteryRead(benchmark::State& state) {
    const auto bus = upowerBus();
    auto power = vantrel::makeDesktopPowerSources({bus->address(), bus->address()}, QStringLiteral("/nonexistent"));
    for (auto _ : state) benchmark::DoNotOptimize(power->battery());
}
BENCHMARK(BM_UpowerBatteryRead)->Unit(benchmark::kMillisecond);

// What one `vantrel battery status --json` does after the process starts:
// connect to the bus, read, print.
void BM_BatteryStatusJsonFromUpower(benchmark::State& state) {
    const auto bus = upowerBus();
    const vantrel::DbusAddresses buses{bus->address(), bus->address()};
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
