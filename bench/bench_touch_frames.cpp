// One three-touch frame as the framework hands it over: the raw records
// parsed, then the middle-click engine and an edge recogniser on it; and what
// the pointer guard's filtering tap adds to each mouse event.
#include "kit/base/virtual_main_loop.h"
#include "kit/services/touch/multitouch_bridge.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_multitouch.h"
#include "tools/gestures/edge_recognizer.h"
#include "tools/gestures/pointer_guard.h"
#include "tools/middle_click/middle_click_engine.h"
#include "tools/middle_click/middle_click_test_support.h"

#include <benchmark/benchmark.h>

namespace {

using namespace vantrel;

void BM_ThreeTouchFrame(benchmark::State& state) {
    const auto records = SimMultitouch::encode({{1, 4, 0.4f, 0.5f, 1}, {2, 4, 0.5f, 0.5f, 1}, {3, 4, 0.6f, 0.5f, 1}});
    MiddleClickSystem system;
    system.uptime = [] { return 1.0; };
    system.modifierFlags = [] { return std::uint64_t(0); };
    system.pressedMouseButtons = [] { return 0u; };
    system.toMain = [](std::function<void()>) {};
    MiddleClickEngine engine(system);
    const TrackpadDevice device{1, true, 130, 80};
    engine.setDevices({device});
    engine.setActive(true);
    EdgeRecognizer recognizer(device, EdgeConfig{});
    double t = 0;
    for (auto _ : state) {
        t += 0.01;
        TouchFrame frame{1, t, parseContacts(records.data(), 3)};
        engine.handle(frame, t);
        benchmark::DoNotOptimize(recognizer.process(frame.touches, 0, t));
    }
}
BENCHMARK(BM_ThreeTouchFrame)->Repetitions(20)->ReportAggregatesOnly(true)
    ->ComputeStatistics("p99", [](const std::vector<double>& v) {
        auto s = v;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, std::size_t(double(s.size()) * 0.99))];
    });

// Mouse moves through the session pipeline with the guard's tap in front (pointer free).
void BM_PointerGuardTap(benchmark::State& state) {
    SimEventTaps taps;
    taps.setAccessibilityAllowed(true);
    PointerGuard::System system;
    system.taps = &taps;
    system.uptime = [] { return 1.0; };
    PointerGuard guard(system);
    if (state.range(0) && !guard.start()) state.SkipWithError("no tap");
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(taps.inject(PlatformEvent::mouseMoved(++i % 800, 300)));
    guard.stop();
}
BENCHMARK(BM_PointerGuardTap)->Arg(0)->Arg(1);

// A three-finger tap on the simulated Mac from its lifting frame to the posted
// centre pair (the frame thread hop and the delivery queue included).
void BM_TapToPostedPair(benchmark::State& state) {
    testing::MiddleClickRig rig;
    double t = 10;
    for (auto _ : state) {
        state.PauseTiming();
        rig.touch->pushFrame(1, t, {{1, 3, 0.5f, 0.5f, 1}, {2, 3, 0.55f, 0.5f, 1}, {3, 3, 0.6f, 0.5f, 1}});
        rig.touch->drain();
        state.ResumeTiming();
        rig.touch->pushFrame(1, t + 0.1, {});
        rig.touch->drain();
        rig.store->engine().waitForDelivery();
        t += 1;
    }
    state.counters["posted"] = double(rig.posted().size());
}
BENCHMARK(BM_TapToPostedPair)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
