// What a filtering event tap adds to each input event: bursts of 100,000
// injected events through the session's pipeline, with and without taps.
#include "kit/services/input/key_caster.h"
#include "kit/services/input/media_key_tap.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/tap_run_loop.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

using namespace vantrel;

constexpr int kBurst = 100000;

// A typing burst mixed with volume and brightness keys.
std::vector<PlatformEvent> burst() {
    std::vector<PlatformEvent> events;
    events.reserve(kBurst);
    for (int i = 0; events.size() < std::size_t(kBurst); ++i) {
        switch (i % 5) {
        case 0: events.push_back(PlatformEvent::keyDown(keycode::kA + i % 30)); break;
        case 1: events.push_back(PlatformEvent::keyUp(keycode::kA + i % 30)); break;
        case 2: events.push_back(PlatformEvent::mediaKey(mediakey::kSoundUp, true)); break;
        case 3: events.push_back(PlatformEvent::mediaKey(mediakey::kSoundUp, false)); break;
        default: events.push_back(PlatformEvent::keyDown(keycode::kBrightnessUp, 0, true)); break;
        }
    }
    return events;
}

void run(benchmark::State& state, SimEventTaps& taps, const std::function<void()>& between = {}) {
    const auto events = burst();
    for (auto _ : state) {
        for (const auto& e : events) benchmark::DoNotOptimize(taps.inject(e));
        if (between) {
            state.PauseTiming();
            between();
            state.ResumeTiming();
        }
    }
    state.counters["per_event"] =
        benchmark::Counter(double(kBurst) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NoTaps(benchmark::State& state) {
    SimEventTaps taps;
    run(state, taps);
}

// The media key tap: an active tap on the main run loop, asked for every key.
void BM_MediaKeyTap(benchmark::State& state) {
    SimEventTaps taps;
    MediaKeyTap mediaKeys(taps);
    int taken = 0;
    mediaKeys.setHandler("displayControl", 0, [](DisplayMediaKey key, bool) { return key == DisplayMediaKey::brightnessUp; });
    mediaKeys.setHandler("audioSwitcher", 1, [&](DisplayMediaKey, bool) { return ++taken % 2 == 0; });
    run(state, taps);
}

// An active tap on a thread of its own: every event waits for its answer.
void BM_FilterOnOwnThread(benchmark::State& state) {
    SimEventTaps taps;
    TapRunLoop thread(QStringLiteral("bench filter"));
    thread.start();
    TapSpec setup;
    setup.listenOnly = false;
    setup.mask = eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp);
    setup.runLoop = &thread;
    setup.callback = [](EventType, const PlatformEvent& e) -> std::optional<PlatformEvent> {
        if (e.keyCode == keycode::kA) return std::nullopt;
        return e;
    };
    taps.createTap(setup);
    run(state, taps);
    thread.stop();
}

// The keystroke tap behind the key caster: listen-only on its own thread,
// so the injecting (main) thread only hands each event over.
void BM_KeyCasterTap(benchmark::State& state) {
    SimEventTaps taps;
    VirtualMainLoop loop;
    KeyCaster caster(taps, loop, nullptr);
    caster.tap().start();
    // Between bursts the tap thread catches up and the main loop drains its queue.
    run(state, taps, [&] {
        taps.drainTapThreads();
        loop.runPending();
    });
    caster.stop();
}

BENCHMARK(BM_NoTaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MediaKeyTap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FilterOnOwnThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KeyCasterTap)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

