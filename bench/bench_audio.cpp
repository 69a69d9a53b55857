// Audio engine figures: one app's sound processing with every stage on,
// 512 stereo frames at 48 kHz (the callback budget is 10.67 ms), with the
// allocations made inside the processing call counted; a device snapshot and
// a default-output switch to its confirmation, on the simulated Mac (32
// devices) and on a private PulseAudio daemon (8 null sinks) next to the
// pactl commands that do the same.
#include "platform/audio/pulse_audio_hardware.h"
#include "platform/audio/pulse_test_server.h"
#include "platform/audio/sim_audio.h"
#include "tools/audio_switcher/engine/app_dsp.h"
#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/route_coordinator.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include <QProcess>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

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

// Waits on the queue's thread for the engine's answers.
struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    std::int64_t count = 0;
    void bump() {
        std::lock_guard lock(mutex);
        ++count;
        cv.notify_all();
    }
    void waitFor(std::int64_t n) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return count >= n; });
    }
};

void snapshotLoop(benchmark::State& state, AudioHardware& hw) {
    ThreadQueue queue(QStringLiteral("bench.audio-switcher.hal"));
    ThreadQueue strand(QStringLiteral("bench.audio-switcher.routes"));
    auto monitor = AudioMonitor::make(hw, ChangeSignal::make(strand), 0.0, queue);
    Waiter w;
    std::size_t devices = 0;
    monitor->onSnapshot = [&](const AudioSnapshot& s) {
        devices = s.devices.size();
        w.bump();
    };
    monitor->start();
    w.waitFor(1);
    std::int64_t n = w.count;
    for (auto _ : state) {
        monitor->requestRefresh();
        w.waitFor(++n);
    }
    monitor->stop();
    state.counters["devices"] = double(devices);
}

void switchLoop(benchmark::State& state, AudioHardware& hw, const QString& a, const QString& b) {
    ThreadQueue strand(QStringLiteral("bench.audio-switcher.routes"));
    auto tickets = std::make_shared<TicketBook>();
    auto coordinator = RouteCoordinator::make(hw, ChangeSignal::make(strand), tickets, strand);
    Waiter w;
    int confirmed = 0;
    bool flip = false;
    std::int64_t n = 0;
    for (auto _ : state) {
        flip = !flip;
        coordinator->switchDefault(AudioRoute::output, flip ? b : a, tickets->issue(AudioRoute::output), [&](RouteResult r) {
            if (r.kind == RouteResult::Kind::confirmed) ++confirmed;
            w.bump();
        });
        w.waitFor(++n);
    }
    state.counters["confirmed"] = double(confirmed);
}

nlohmann::json simMachine(int devices) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < devices; ++i)
        list.push_back({{"uid", "dev" + std::to_string(i)}, {"name", "Device " + std::to_string(i)}, {"transport", "usb"},
                        {"outputChannels", 2}, {"inputChannels", i % 2}, {"output", {{"volume", 0.5}, {"volumeControl", "virtualMain"}}}});
    return {{"devices", list}, {"defaults", {{"output", "dev0"}, {"input", "dev1"}}}};
}

void SimSnapshot32Devices(benchmark::State& state) {
    SimAudio audio(nullptr, simMachine(32));
    snapshotLoop(state, audio);
}
BENCHMARK(SimSnapshot32Devices)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void SimSwitchToConfirmation(benchmark::State& state) {
    SimAudio audio(nullptr, simMachine(4));
    switchLoop(state, audio, QStringLiteral("dev0"), QStringLiteral("dev2"));
}
BENCHMARK(SimSwitchToConfirmation)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

QStringList nullSinks(int count) {
    QStringList modules;
    for (int i = 0; i < count; ++i)
        modules << QStringLiteral("module-null-sink sink_name=s%1 sink_properties=device.description=Sink%1").arg(i);
    return modules;
}

void runPactl(const vantrel::testing::PulseTestServer& server, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(server.environment());
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(10000);
}

void PulseSnapshot8Sinks(benchmark::State& state) {
    vantrel::testing::PulseTestServer server(nullSinks(8));
    auto hw = server.ok() ? PulseAudioHardware::connect(server.server(), 5) : nullptr;
    if (!hw) return state.SkipWithError("no private pulseaudio");
    snapshotLoop(state, *hw);
}
BENCHMARK(PulseSnapshot8Sinks)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void PactlListSinks8(benchmark::State& state) {
    vantrel::testing::PulseTestServer server(nullSinks(8));
    if (!server.ok()) return state.SkipWithError("no private pulseaudio");
    for (auto _ : state) runPactl(server, {QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"), QStringLiteral("sinks")});
}
BENCHMARK(PactlListSinks8)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void PulseSwitchToConfirmation(benchmark::State& state) {
    vantrel::testing::PulseTestServer server(nullSinks(2));
    auto hw = server.ok() ? PulseAudioHardware::connect(server.server(), 5) : nullptr;
    if (!hw) return state.SkipWithError("no private pulseaudio");
    switchLoop(state, *hw, QStringLiteral("s0"), QStringLiteral("s1"));
}
BENCHMARK(PulseSwitchToConfirmation)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void PactlSetDefaultSink(benchmark::State& state) {
    vantrel::testing::PulseTestServer server(nullSinks(2));
    if (!server.ok()) return state.SkipWithError("no private pulseaudio");
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        runPactl(server, {QStringLiteral("set-default-sink"), flip ? QStringLiteral("s1") : QStringLiteral("s0")});
    }
}
BENCHMARK(PactlSetDefaultSink)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
