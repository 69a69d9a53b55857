// Battery Care: the 3 s sample tick (reading, one-shot modes, holds and the
// six alerts; the energy sample joins it with the energy list), recording into a 1,500-day history and saving it (beside
// `jq -c .` rewriting the same file), and the page with 400 days of history
// first shown offscreen and repainted after a store change.
#include "kit/testing/test_environment.h"
#include "tools/battery_care/page/battery_care_page.h"
#include "tools/battery_care/store/battery_care_test_support.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProcess>
#include <benchmark/benchmark.h>

namespace vantrel {
namespace {

using testing::StoreRig;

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

void BM_SampleTick(benchmark::State& state) {
    StoreRig rig;
    BatteryCareStore& store = rig.start();
    store.setPageVisible(true);
    rig.loop.runPending();
    int percent = 60;
    for (auto _ : state) {
        rig.power.reading->percent = 40 + (percent++ % 50);
        store.sampleTick();
    }
}
BENCHMARK(BM_SampleTick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    if (!daysOfHistory(1500).save(folder)) {
        state.SkipWithError("couldn't write the history");
        return;
    }
    const QString in = folder + "/battery-history.json", out = folder + "/rewritten.json";
    for (auto _ : state) {
        QProcess jq;
        jq.setStandardOutputFile(out);
        jq.start(QStringLiteral("jq"), {QStringLiteral("-c"), QStringLiteral("."), in});
        if (!jq.waitForFinished(10000) || jq.exitCode() != 0) {
            state.SkipWithError("jq didn't run");
            return;
        }
    }
}
BENCHMARK(BM_JqRewrite1500Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

struct PageRig {
    QString folder = vantrel::testing::makeTempDir("bench-page");
    StoreRig rig{folder};
    PageRig() {
        daysOfHistory(400).save(folder);
        rig.start();
        rig.loop.runPending();
    }
};

void BM_PageFirstShown400Days(benchmark::State& state) {
    PageRig p;
    for (auto _ : state) {
        std::unique_ptr<QWidget> page(makeBatteryCarePage(*p.rig.store));
        page->resize(900, 1600);
        page->show();
        QApplication::processEvents();
        QPixmap shot = page->grab();
        benchmark::DoNotOptimize(shot);
    }
}
BENCHMARK(BM_PageFirstShown400Days)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PageRepaintAfterStoreChange(benchmark::State& state) {
    PageRig p;
    std::unique_ptr<QWidget> page(makeBatteryCarePage(*p.rig.store));
    page->resize(900, 1600);
    page->show();
    QApplication::processEvents();
    int step = 0;
    // The change, then the event loop's turn: layout and the repaint of what changed.
    for (auto _ : state) {
        p.rig.power.reading->amperage = -800 - 10 * (step % 40);
        p.rig.power.reading->percent = 30 + step++ % 60;
        p.rig.store->sampleState();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PageRepaintAfterStoreChange)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace vantrel

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
