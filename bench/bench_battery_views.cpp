// Battery Care's page offscreen with 12 app groups and 5 agents: made and
// first shown (target under 100 ms), and one store change drawn again
// (target within 16.7 ms, a 60 Hz frame).

#include "kit/base/virtual_main_loop.h"
#include "platform/power/power_sources.h"
#include "tools/battery_care/page/battery_care_page.h"
#include "tools/battery_care/store/battery_care_store.h"

#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

using namespace vantrel;

namespace {

class StillPower final : public PowerSources {
public:
    std::optional<BatteryState> battery() const override {
        BatteryState s;
        s.percent = 64;
        s.hardwarePercent = 64;
        s.maxCapacity = 4500;
        s.designCapacity = 5000;
        s.cycleCount = 312;
        s.designCycles = 1000;
        s.voltage = 12.5;
        return s;
    }
    ThermalState thermalState() const override { return ThermalState::nominal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return 1; }
    bool releaseAssertion(std::uint32_t) override { return true; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }
};

std::vector<EnergyGroup> fixtureGroups(double scale) {
    std::vector<EnergyGroup> out;
    for (int i = 0; i < 12; ++i) {
        EnergyGroup g;
        g.id = QStringLiteral("app.%1").arg(i);
        g.name = QStringLiteral("App %1").arg(i);
        g.watts = (i + 1) * scale;
        g.pids = g.rootPIDs = {1000 + i};
        out.push_back(g);
    }
    for (int i = 0; i < 5; ++i) {
        EnergyGroup g;
        g.id = QStringLiteral("agent.claudeCode.%1").arg(2000 + i);
        g.name = QStringLiteral("Claude Code");
        g.kind = EnergyGroup::Kind::agent;
        g.agent = AgentKind::claudeCode;
        g.watts = (i + 1) * scale;
        g.pids = g.rootPIDs = {2000 + i};
        out.push_back(g);
    }
    return out;
}

struct PageRig {
    VirtualMainLoop loop;
    StillPower power;
    double scale = 1;
    std::unique_ptr<BatteryCareStore> store;
    PageRig() {
        BatteryCareStore::Dependencies deps;
        deps.loop = &loop;
        deps.power = &power;
        deps.measureGroups = [this] { return fixtureGroups(scale); };
        store = std::make_unique<BatteryCareStore>(std::move(deps));
        store->sampleTick();
    }
};

void BM_PageFirstShown(benchmark::State& state) {
    PageRig rig;
    for (auto _ : state) {
        std::unique_ptr<QWidget> page(makeBatteryCarePage(*rig.store));
        page->resize(760, 1200);
        page->show();
        QApplication::processEvents();
        page->repaint();
    }
}
BENCHMARK(BM_PageFirstShown)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_StoreChangeRedrawn(benchmark::State& state) {
    PageRig rig;
    std::unique_ptr<QWidget> page(makeBatteryCarePage(*rig.store));
    page->resize(760, 1200);
    page->show();
    QApplication::processEvents();
    for (auto _ : state) {
        rig.scale = rig.scale == 1 ? 1.5 : 1; // every row's draw changes
        rig.store->sampleTick();
        QApplication::processEvents();
        page->repaint();
    }
}
BENCHMARK(BM_StoreChangeRedrawn)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The two halves of a redraw: painting the page as it is, and the store's change with the views' updates.
void BM_RepaintOnly(benchmark::State& state) {
    PageRig rig;
    std::unique_ptr<QWidget> page(makeBatteryCarePage(*rig.store));
    page->resize(760, 1200);
    page->show();
    QApplication::processEvents();
    for (auto _ : state) page->repaint();
}
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ChangeOnly(benchmark::State& state) {
    PageRig rig;
    std::unique_ptr<QWidget> page(makeBatteryCarePage(*rig.store));
    page->resize(760, 1200);
    page->show();
    QApplication::processEvents();
    for (auto _ : state) {
        rig.scale = rig.scale == 1 ? 1.5 : 1;
        rig.store->sampleTick();
    }
}
BENCHMARK(BM_ChangeOnly)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
