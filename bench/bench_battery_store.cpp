// Battery Care's sample tick (battery, energy groups, agents) over 500
// fixture processes, the work the store does on the main thread every 3 s
// while its page shows. Target: median under 8 ms.

#include "kit/base/virtual_main_loop.h"
#include "platform/power/power_sources.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

// Every process's counter grows a little on each read, as a busy machine's would.
class CountingPower final : public PowerSources {
public:
    std::optional<BatteryState> battery() const override {
        BatteryState s;
        s.percent = 60;
        s.hardwarePercent = 60;
        s.maxCapacity = 4500;
        s.designCapacity = 5000;
        s.voltage = 12.5;
        return s;
    }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return 1; }
    bool releaseAssertion(std::uint32_t) override { return true; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t pid) const override { return double(pid % 7) * ++m_reads * 0.01; }

private:
    mutable double m_reads = 0;
};

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// 500 processes: apps with helpers, agents with children, dev servers and the rest.
void makeProcesses(const QString& root) {
    const char* kinds[] = {"node", "claude", "python3", "zsh", "Safari"};
    for (int i = 0; i < 500; ++i) {
        const int pid = 1000 + i;
        const int parent = i % 10 == 0 ? 1 : 1000 + (i / 10) * 10;
        const QString dir = root + QStringLiteral("/%1").arg(pid);
        QDir().mkpath(dir);
        const QByteArray name = kinds[i % 5];
        write(dir + "/stat", QByteArray::number(pid) + " (" + name + ") S " + QByteArray::number(parent) +
                                 " 1 1 0 -1 0 0 0 0 0 10 5 0 0 20 0 1 0 100 0 0\n");
        write(dir + "/comm", name + "\n");
        QByteArray args = name + '\0';
        if (name == "node") args += QByteArray("./node_modules/.bin/vite") + '\0';
        write(dir + "/cmdline", args);
    }
}

void BM_SampleTick500Processes(benchmark::State& state) {
    QTemporaryDir dir;
    makeProcesses(dir.path());
    VirtualMainLoop loop;
    CountingPower power;
    BatteryCareStore::Dependencies deps;
    deps.loop = &loop;
    deps.power = &power;
    deps.processFolder = dir.path();
    BatteryCareStore store(std::move(deps));
    store.setPageVisible(true);
    loop.advance(6); // two samples: the meter has its first watts
    for (auto _ : state) {
        loop.advance(3); // one tick on the page's interval
    }
    if (store.groups().empty()) state.SkipWithError("no energy groups were measured");
}
BENCHMARK(BM_SampleTick500Processes)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace
