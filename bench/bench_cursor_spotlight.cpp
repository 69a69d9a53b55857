// Cursor Spotlight: one pointer move laid out on three screens (no picture
// rendered), and a style change at the largest sizes re-rendering its pictures.
#include "kit/base/virtual_main_loop.h"
#include "tools/cursor_spotlight/spotlight_layers.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"

#include <benchmark/benchmark.h>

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
