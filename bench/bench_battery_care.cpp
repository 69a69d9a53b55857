// Battery Care, the whole case the page meets on a busy Mac: 400 days of
// history, 500 processes metered into 12 apps and 5 agents (and the rest),
// the page shown offscreen. Measured: the 3 s sample tick (reading, energy
// sampling over the 500 processes, one-shot modes, holds, the six alerts)
// with and without the page attached (target: median under 8 ms); the page
// first shown (target: under 100 ms); a store change drawn again, the tick
// and the event loop's turn that lays out and paints what changed (target:
// within 16.7 ms, a 60 Hz frame), with its two halves; and recording into a
// 1,500-day history and saving it beside `jq -c .` rewriting the same file.
#include "kit/testing/test_environment.h"
#include "tools/battery_care/page/battery_care_page.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace vantrel {
namespace {

using testing::StoreRig;

constexpr int kApps = 12, kProcessesPerApp = 30, kAgents = 5, kProcessesPerAgent = 20, kOthers = 40;
static_assert(kApps * kProcessesPerApp + kAgents * kProcessesPerAgent + kOthers == 500);

BatteryHistory daysOfHistory(int count) {
    BatteryHistory h;
    const QDateTime end(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        BatteryDay d;
        d.date = end.addDays(i - count + 1);
        d.health = 1.0 - 0.0001 * i;
        d.maxCapacity = 5000 - i;
        d.cycles = i / 2;
        d.minTemperature = 21.25 + i % 7;
        d.maxTemperature = 35.5 + i % 5;
        d.temperatureTotal = 1800.5 + i;
        d.temperatureSamples = 60;
        d.minVoltage = 11.412;
        d.maxVoltage = 12.931;
        d.maxChargeWatts = 54.25;
        d.maxDrainWatts = 31.125;
        d.minutesOnBattery = i % 300;
        h.days.push_back(d);
    }
    return h;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

void addProcess(const QString& root, int pid, int parent, const QByteArray& name, const QByteArray& args,
                const QByteArray& executable = {}) {
    const QString dir = root + QStringLiteral("/%1").arg(pid);
    QDir().mkpath(dir);
    write(dir + "/stat", QByteArray::number(pid) + " (" + name + ") S " + QByteArray::number(parent) +
                             " 1 1 0 -1 0 0 0 0 0 10 5 0 0 20 0 1 0 100 0 0\n");
    write(dir + "/comm", name + "\n");
    write(dir + "/cmdline", args);
    if (!executable.isEmpty()) ::symlink(executable.constData(), QFile::encodeName(dir + "/exe").constData());
}

// 500 processes: 12 apps with their helpers, 5 agent runs with their tools, and the rest.
void makeProcesses(const QString& root) {
    int pid = 1000;
    for (int a = 0; a < kApps; ++a) {
        const QByteArray bundle = "/Applications/App " + QByteArray::number(a) + ".app";
        const int appRoot = pid;
        for (int i = 0; i < kProcessesPerApp; ++i, ++pid) {
            const QByteArray exe =
                bundle + (i == 0 ? QByteArray("/Contents/MacOS/App") : QByteArray("/Contents/Frameworks/Helper.app/Contents/MacOS/Helper"));
            addProcess(root, pid, i == 0 ? 1 : appRoot, i == 0 ? "App" : "Helper", exe + '\0', exe);
        }
    }
    for (int a = 0; a < kAgents; ++a) {
        const int agentRoot = pid;
        for (int i = 0; i < kProcessesPerAgent; ++i, ++pid) {
            if (i == 0) addProcess(root, pid, 1, "claude", QByteArray("claude") + '\0');
            else if (i % 2) addProcess(root, pid, agentRoot, "node", QByteArray("node") + '\0' + "test.js" + '\0');
            else addProcess(root, pid, agentRoot, "zsh", QByteArray("zsh") + '\0');
        }
    }
    for (int i = 0; i < kOthers; ++i, ++pid) addProcess(root, pid, 1, "daemon", QByteArray("daemon") + '\0');
}

// The rig's battery, with every process's counter growing on each read as a busy machine's would.
class CountingPower final : public PowerSources {
public:
    explicit CountingPower(testing::FakePower& battery) : m_battery(battery) {}
    std::optional<BatteryState> battery() const override { return m_battery.battery(); }
    ThermalState thermalState() const override { return m_battery.thermalState(); }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString& a, int b, const QString& c) override { return m_battery.createAssertion(a, b, c); }
    bool releaseAssertion(std::uint32_t id) override { return m_battery.releaseAssertion(id); }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t pid) const override { return double(1 + pid % 7) * ++m_reads * 0.01; }

private:
    testing::FakePower& m_battery;
    mutable double m_reads = 0;
};

// A store over the doubles with 400 days of history, metering the 500 fixture processes.
struct WholeCase {
    QString folder = vantrel::testing::makeTempDir("bench-battery");
    QString processes = folder + "/proc";
    StoreRig rig{folder};
    CountingPower power{rig.power};
    int step = 0;
    WholeCase() {
        makeProcesses(processes);
        daysOfHistory(400).save(folder);
        rig.adjust = [this](BatteryCareStore::Dependencies& d) {
            d.power = &power;
            d.processFolder = processes;
        };
        rig.start();
        rig.store->setPageVisible(true); // ticks every 3 s, as while the page shows
        rig.loop.advance(3); // the meter's second sample: the groups have watts
    }
    BatteryCareStore& store() { return *rig.store; }
    bool whole() const {
        int apps = 0, agents = 0;
        for (const EnergyGroup& g : rig.store->groups()) {
            apps += g.kind == EnergyGroup::Kind::app;
            agents += g.kind == EnergyGroup::Kind::agent;
        }
        return apps == kApps && agents == kAgents && rig.store->history().days.size() == 400;
    }
    // The next tick with a new reading: every row's watts, the ring and the status change.
    void tick() {
        rig.power.reading->amperage = -800 - 10 * (step % 40);
        rig.power.reading->percent = 30 + step++ % 60;
        rig.loop.advance(3);
    }
};

// The event loop's turn: posted events (layout, painting) and the views put away with deleteLater.
void loopTurn() {
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<QWidget> shownPage(BatteryCareStore& store) {
    std::unique_ptr<QWidget> page(makeBatteryCarePage(store));
    page->resize(900, 1600);
    page->show();
    loopTurn();
    return page;
}

void BM_SampleTick500Processes(benchmark::State& state) {
    WholeCase c;
    if (!c.whole()) return state.SkipWithError("the fixture isn't 12 apps, 5 agents and 400 days");
    for (auto _ : state) c.tick();
}
BENCHMARK(BM_SampleTick500Processes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same tick with the page shown: its views follow the store inside the tick (painting waits for the loop).
void BM_SampleTick500ProcessesPageShown(benchmark::State& state) {
    WholeCase c;
    auto page = shownPage(c.store());
    if (!c.whole()) return state.SkipWithError("the fixture isn't 12 apps, 5 agents and 400 days");
    for (auto _ : state) c.tick();
}
BENCHMARK(BM_SampleTick500ProcessesPageShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PageFirstShown(benchmark::State& state) {
    WholeCase c;
    if (!c.whole()) return state.SkipWithError("the fixture isn't 12 apps, 5 agents and 400 days");
    for (auto _ : state) {
        auto page = shownPage(c.store());
        QPixmap shot = page->grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_PageFirstShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The tick, then the event loop's turn: layout and the repaint of what changed.
void BM_StoreChangeRedrawn(benchmark::State& state) {
    WholeCase c;
    auto page = shownPage(c.store());
    if (!c.whole()) return state.SkipWithError("the fixture isn't 12 apps, 5 agents and 400 days");
    for (auto _ : state) {
        c.tick();
        loopTurn();
    }
}
BENCHMARK(BM_StoreChangeRedrawn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The loop's turn alone, after a tick outside the timing.
void BM_StoreChangeDrawOnly(benchmark::State& state) {
    WholeCase c;
    auto page = shownPage(c.store());
    for (auto _ : state) {
        state.PauseTiming();
        c.tick();
        state.ResumeTiming();
        loopTurn();
    }
}
BENCHMARK(BM_StoreChangeDrawOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Painting the whole page as it is, nothing changed.
void BM_RepaintWholePage(benchmark::State& state) {
    WholeCase c;
    auto page = shownPage(c.store());
    for (auto _ : state) page->repaint();
}
BENCHMARK(BM_RepaintWholePage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_RecordAndSave1500Days(benchmark::State& state) {
    const QString folder = vantrel::testing::makeTempDir("bench-history");
    BatteryHistory history = daysOfHistory(1500);
    BatteryState reading = testing::aBattery();
    reading.temperature = 31.5;
    QDateTime at(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
    const QTimeZone zone("Europe/Berlin");
    for (auto _ : state) {
        history.record(reading, at, zone);
        history.save(folder);
        at = at.addSecs(60);
    }
}
BENCHMARK(BM_RecordAndSave1500Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The yardstick: Debian's jq rewriting the same file compactly.
void BM_JqRewrite1500Days(benchmark::State& state) {
    const QString folder = vantrel::testing::makeTempDir("bench-jq");
    if (!daysOfHistory(1500).save(folder)) return state.SkipWithError("couldn't write the history");
    const QString in = folder + "/battery-history.json", out = folder + "/rewritten.json";
    for (auto _ : state) {
        QProcess jq;
        jq.setStandardOutputFile(out);
        jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral("."), in});
        if (!jq.waitForFinished(10000) || jq.exitCode() != 0) return state.SkipWithError("jq didn't run");
    }
}
BENCHMARK(BM_JqRewrite1500Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace vantrel
