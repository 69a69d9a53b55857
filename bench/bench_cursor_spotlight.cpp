// Cursor Spotlight: one pointer move laid out on three screens (no picture
// rendered), a style change at the largest sizes re-rendering its pictures,
// and a key press travelling from the simulated pipeline to the key strip.
#include "kit/base/qt_main_loop.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/core/user_defaults.h"
#include "platform/devices/sim_session_events.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_input.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/system/workspace_notices.h"
#include "tools/cursor_spotlight/cursor_spotlight_store.h"
#include "tools/cursor_spotlight/keystroke_overlay.h"
#include "tools/cursor_spotlight/spotlight_layers.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

static void BM_PointerMoveOnThreeScreens(benchmark::State& state) {
    VirtualMainLoop loop;
    const std::vector<Screen> screens{{1, QRectF(0, 0, 1512, 982), QRectF(0, 0, 1512, 944), 2, std::nullopt},
                                      {2, QRectF(1512, 0, 2560, 1440), QRectF(1512, 0, 2560, 1440), 1, std::nullopt},
                                      {3, QRectF(-1920, 0, 1920, 1080), QRectF(-1920, 0, 1920, 1080), 1, std::nullopt}};
    SpotlightOverlay overlay({&loop, [&] { return screens; }, [] { return QPointF(100, 100); }, [] { return false; }});
    overlay.style.mode = SpotlightMode::spotlight;
    overlay.rebuild();
    double x = -1900;
    for (auto _ : state) {
        overlay.placePointer(QPointF(x, 500));
        x = x > 4000 ? -1900 : x + 7.3;
    }
}
BENCHMARK(BM_PointerMoveOnThreeScreens)->Repetitions(5)->ComputeStatistics("p99", [](const std::vector<double>& v) {
    std::vector<double> sorted = v;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::size_t(0.99 * double(sorted.size() - 1))];
});

static void BM_ApplyLargestStyle(benchmark::State& state) {
    VirtualMainLoop loop;
    SpotlightLayers layers(loop);
    layers.setBounds(QRectF(0, 0, 2560, 1440));
    SpotlightStyle style;
    style.spotlightRadius = 320;
    style.haloRadius = 70;
    bool flip = false;
    for (auto _ : state) {
        style.haloColor = flip ? RGBA{1, 0, 0, 1} : RGBA{0, 0, 1, 1};
        style.dimOpacity = flip ? 0.5 : 0.6;
        flip = !flip;
        layers.apply(style, 2);
    }
}
BENCHMARK(BM_ApplyLargestStyle)->Unit(benchmark::kMillisecond);

namespace {

class Defaults final : public UserDefaults {
public:
    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override { m_values[key] = value; }
    void remove(const QString& key) override { m_values.remove(key); }
    std::optional<QVariantMap> persistentDomain() const override { return m_values; }
    void setPersistentDomain(const QVariantMap& domain) override { m_values = domain; }
    void removePersistentDomain() override { m_values.clear(); }
    void synchronize() override {}

private:
    QVariantMap m_values;
};

// No compositor: the store keeps its panels off screen (a core application has no widgets).
class NoCompositor final : public WorkspaceNotices {
public:
    bool reduceMotion() const override { return false; }
    bool drawsTranslucentWindows() const override { return false; }
    WorkspaceObserverToken observe(Notice, std::function<void()>) override { return 1; }
    void removeObserver(WorkspaceObserverToken) override {}
};

} // namespace

// A key press injected into the simulated event pipeline, through the tap
// and the key caster, until KeystrokeOverlay.show has added its chip on Qt's
// main loop.
static void BM_KeyPressToKeystrokeOverlay(benchmark::State& state) {
    QtMainLoop loop;
    Defaults defaults;
    SimDisplays displays(loop, nlohmann::json::parse(R"({"displays": [{"id": 1, "bounds": [0, 0, 1512, 982], "visible": [0, 38, 1512, 944], "scale": 2, "main": true}]})"));
    auto permissions = SimSystemPermissions::fromScenario(nlohmann::json{{"inputMonitoring", "allowed"}});
    SimInputState inputState;
    SimInput input(loop, inputState, permissions.get(), [&] { return displays.displays().front().bounds; });
    SimSessionEvents session;
    NoCompositor workspace;
    Platform platform;
    platform.loop = &loop;
    platform.defaults = &defaults;
    platform.displays = &displays;
    platform.permissions = permissions.get();
    platform.sessionEvents = &session;
    platform.workspaceNotices = &workspace;
    input.fill(platform);
    HotKeyRegistry hotKeys(input.hotKeys(), loop);
    ShortcutRegistry owners(input.hotKeys());
    CursorSpotlightStore store(platform, loop, hotKeys, &owners);
    auto settings = store.settings();
    settings.keystrokes.isOn = true;
    settings.keystrokes.filter = KeystrokeStyle::Filter::all;
    store.setSettings(settings);
    store.setOn(true);
    int shown = 0;
    QObject::connect(&store.keyOverlay(), &KeystrokeOverlay::changed, [&] { ++shown; });
    const std::uint16_t keys[] = {0, 1, 2, 3, 5, 6, 7, 8};
    std::size_t n = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        const int before = shown;
        QElapsedTimer t;
        t.start();
        // Different keys, so each press is a chip of its own (command held: a shortcut).
        input.eventTaps().inject(PlatformEvent::keyDown(keys[n++ % std::size(keys)], 0x100000));
        while (shown == before && t.nsecsElapsed() < 1'000'000'000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        samples.push_back(double(t.nsecsElapsed()) / 1e3);
        if (shown == before) {
            state.SkipWithError("the key never reached the strip");
            break;
        }
        state.PauseTiming();
        store.keyOverlay().hide();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[std::size_t(0.99 * double(samples.size() - 1))];
    }
}
BENCHMARK(BM_KeyPressToKeystrokeOverlay)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);
