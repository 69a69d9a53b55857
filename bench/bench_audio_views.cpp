// Audio Control's panel, mixer meters and page sections, offscreen:
// the panel shown again, 30 app rows' meters at 15 Hz, switching sections and
// showing each section again.
#include "tools/audio_switcher/controls/app_controls.h"
#include "tools/audio_switcher/controls/audio_store_double.h"
#include "tools/audio_switcher/page/audio_switcher_view.h"
#include "tools/audio_switcher/panel/app_mixer_list.h"
#include "tools/audio_switcher/panel/audio_panel.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace vantrel {
namespace {

using testing::AudioStoreDouble;
using testing::audioDevice;

void fill(AudioStoreDouble& store, int devices, int apps, int setups) {
    store.loadMachine();
    for (int i = int(store.snap.devices.size()); i < devices; ++i) {
        const QByteArray uid = QByteArray("dev") + QByteArray::number(i);
        const QByteArray name = QByteArray("Device ") + QByteArray::number(i);
        store.snap.devices.push_back(audioDevice(uid.constData(), name.constData(),
                                                 AudioTransport::usb, i % 2 ? 2 : 0, i % 2 ? 0 : 1));
    }
    for (int i = 0; i < apps; ++i) {
        MixerApp a;
        a.id = QStringLiteral("app.%1").arg(i);
        a.name = QStringLiteral("App %1").arg(i);
        a.isRunning = a.isPlaying = true;
        a.settings.volume = 0.5f + 0.05f * float(i % 20);
        store.playing.push_back(a);
        store.meters[a.id] = 0.3f;
    }
    for (int i = 0; i < setups; ++i) {
        AudioPreset p;
        p.name = QStringLiteral("Setup %1").arg(i);
        store.s.presets.push_back(p);
    }
}

// The panel is made once and shown again at each opening, as the menu-bar item does.
void BM_PanelShownAgain(benchmark::State& state) {
    AudioStoreDouble store;
    fill(store, 12, 6, 10);
    AudioSwitcherPanel panel(store);
    panel.show();
    QApplication::processEvents();
    QPixmap target(panel.size() * 2);
    for (auto _ : state) {
        panel.hide();
        ++store.openings;
        panel.show();
        store.emitChanged();
        panel.adjustSize();
        panel.render(&target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_PanelShownAgain)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One meter tick over 30 rows: new levels read, the bars that moved repainted.
void BM_MeterTick30Rows(benchmark::State& state) {
    AudioStoreDouble store;
    fill(store, 4, 30, 0);
    AppMixerList list(store, std::nullopt, false, false);
    list.resize(420, 1400);
    list.show();
    QApplication::processEvents();
    const auto rows = list.rows();
    QPixmap target(rows.front()->volumeBar()->size());
    float level = 0.1f;
    for (auto _ : state) {
        level = level > 0.9f ? 0.1f : level + 0.07f;
        for (auto& [id, value] : store.meters) value = level;
        list.tickMeters();
        // What the tick makes Qt repaint: the 30 bars whose level moved.
        for (auto* row : rows) row->volumeBar()->render(&target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_MeterTick30Rows)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Switching the page's sections, laid out and painted.
void BM_SwitchSections(benchmark::State& state) {
    AudioStoreDouble store;
    fill(store, 20, 30, 40);
    AudioControlPageState page;
    AudioSwitcherView view(store, ViewEnvironment{}, &page);
    view.resize(1100, 800);
    view.show();
    QApplication::processEvents();
    QPixmap target(view.size());
    const AudioControlSection order[] = {AudioControlSection::devices, AudioControlSection::appMixer,
                                         AudioControlSection::soundProcessing, AudioControlSection::settings,
                                         AudioControlSection::setups};
    int i = 0;
    for (auto _ : state) {
        page.setSection(order[i++ % 5]);
        view.render(&target);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_SwitchSections)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One section shown again after another one (which section costs what); the argument is the section.
void BM_ShowSection(benchmark::State& state) {
    AudioStoreDouble store;
    fill(store, 20, 30, 40);
    AudioControlPageState page;
    AudioSwitcherView view(store, ViewEnvironment{}, &page);
    view.resize(1100, 800);
    view.show();
    QApplication::processEvents();
    QPixmap target(view.size());
    const auto section = AudioControlSection(state.range(0));
    state.SetLabel(rawValue(section).toStdString());
    const auto other = section == AudioControlSection::devices ? AudioControlSection::settings : AudioControlSection::devices;
    page.setSection(section);
    view.render(&target);
    for (auto _ : state) {
        state.PauseTiming();
        page.setSection(other);
        view.render(&target);
        state.ResumeTiming();
        page.setSection(section);
        view.render(&target);
    }
}
BENCHMARK(BM_ShowSection)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
} // namespace vantrel
