// Audio engine figures: one app's sound processing with every stage on,
// 512 stereo frames at 48 kHz (the callback budget is 10.67 ms); the
// allocations made inside the processing call are counted.
#include "tools/audio_switcher/engine/app_dsp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace vantrel;

void AppDSPProcessEveryStage(benchmark::State& state) {
    AppDSP dsp(48000);
    AppDSPParameters p;
    p.gain = 1.4f; // above 1: the limiter works on every sample
    p.balance = 0.2f;
    p.eqGains = eqPresetGains(EQPreset::loudness);
    p.nightMode = true;
    p.loudnessMatch = true;
    HeadphoneCorrection correction{QStringLiteral("bench"), -4.0f, {}, true};
    for (int i = 0; i < 31; ++i)
        correction.filters.push_back({CorrectionFilter::Kind(i % 3), 40.0f * float(i + 1) * float(i + 1), float(i % 7) - 3.0f, 0.9f});
    p.correction = correction;
    dsp.setParameters(p);

    constexpr int frames = 512;
    std::vector<float> left(frames), right(frames);
    double phase = 0;
    std::vector<double> micros;
    micros.reserve(1 << 20);
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < frames; ++i, phase += 2 * 3.14159265358979 * 440 / 48000) {
            left[std::size_t(i)] = float(0.5 * std::sin(phase));
            right[std::size_t(i)] = float(0.4 * std::sin(phase * 1.5));
        }
        state.ResumeTiming();
        const long before = g_allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        dsp.process(left.data(), right.data(), frames);
        const auto t1 = std::chrono::steady_clock::now();
        allocations += g_allocations.load() - before;
        micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        benchmark::DoNotOptimize(left.data());
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["budget_pct_median"] = 100.0 * micros[micros.size() / 2] / 10667.0;
    state.counters["allocations"] = double(allocations);
}
BENCHMARK(AppDSPProcessEveryStage)->MinTime(2.0);

} // namespace
