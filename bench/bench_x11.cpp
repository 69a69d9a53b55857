// The X11 desktop backends on a private Xvfb with openbox: a grabbed hot
// key's press reaching its action, listing 50 real windows, and a window
// move read back.
#include "kit/base/qt_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "platform/input/key_codes.h"
#include "platform/input/x11_hot_key_service.h"
#include "platform/windows/ewmh_windows.h"
#include "platform/x11/testing/x11_test_display.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_key_map.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <unistd.h>

namespace vantrel {
namespace {

using Clock = std::chrono::steady_clock;
using testing::X11TestDisplay;

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// XTEST press -> the hot key's action, 1,000 presses.
void BM_HotKeyPressToAction(benchmark::State& state) {
    X11TestDisplay display;
    if (!display.isReady()) {
        state.SkipWithError("no private X display");
        return;
    }
    auto connection = X11Connection::open(display.displayName());
    X11HotKeyService service(*connection);
    QtMainLoop loop;
    HotKeyRegistry registry(service, loop);
    HotKey hotKey(registry, 1);
    int fired = 0;
    const KeyCombo combo{keycode::kK, modifier::kControl | modifier::kOption, QStringLiteral("K")};
    if (!hotKey.registerCombo(combo, false, [&] { ++fired; })) {
        state.SkipWithError("hot key refused");
        return;
    }
    const std::uint8_t control = *x11keys::fromMac(keycode::kControl);
    const std::uint8_t alt = *x11keys::fromMac(keycode::kOption);
    const std::uint8_t key = *x11keys::fromMac(keycode::kK);
    display.fakeKey(control, true);
    display.fakeKey(alt, true);
    display.sync();
    std::vector<double> latencies;
    for (auto _ : state) {
        const int before = fired;
        const auto start = Clock::now();
        display.fakeKey(key, true);
        while (fired == before) {
            connection->waitForEvent([](const xcb_generic_event_t&) { return true; }, 100);
            QCoreApplication::sendPostedEvents();
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(elapsed);
        latencies.push_back(elapsed * 1000);
        display.fakeKey(key, false);
        display.sync();
        connection->dispatchPending();
    }
    display.fakeKey(alt, false);
    display.fakeKey(control, false);
    state.counters["median_ms"] = median(latencies);
}
BENCHMARK(BM_HotKeyPressToAction)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The window list with titles and frames, 50 real windows.
void BM_ListFiftyWindows(benchmark::State& state) {
    X11TestDisplay display;
    if (!display.isReady()) {
        state.SkipWithError("no private X display");
        return;
    }
    for (int i = 0; i < 50; ++i)
        display.createWindow({.title = QStringLiteral("Window %1").arg(i), .frame = QRect(10 + i * 5, 10 + i * 5, 300, 200), .pid = 1000 + i});
    auto connection = X11Connection::open(display.displayName());
    QtMainLoop loop;
    EwmhWindows windows(*connection, loop);
    std::vector<double> times;
    std::size_t count = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto list = windows.windowList();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        count = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["windows"] = double(count);
    state.counters["median_ms"] = median(times);
}
BENCHMARK(BM_ListFiftyWindows)->Iterations(200)->Unit(benchmark::kMillisecond);

// A move through the accessibility tree, then the position read back.
void BM_MoveAndReadBack(benchmark::State& state) {
    X11TestDisplay display;
    if (!display.isReady()) {
        state.SkipWithError("no private X display");
        return;
    }
    const xcb_window_t id = display.createWindow({.title = QStringLiteral("Moved"), .pid = 4242});
    auto connection = X11Connection::open(display.displayName());
    QtMainLoop loop;
    EwmhWindows windows(*connection, loop);
    const AXUIElement element = AXUIElement::element(4242, id);
    std::vector<double> times;
    int i = 0;
    int misses = 0;
    for (auto _ : state) {
        const QPointF target(100 + (i % 2) * 200, 100 + (i % 3) * 50);
        ++i;
        const auto start = Clock::now();
        windows.setAttributeValue(element, QStringLiteral("AXPosition"), AXValue::point(target));
        const auto read = windows.copyAttributeValue(element, QStringLiteral("AXPosition"));
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!read || read.value().get<AXValue>()->pointValue() != target) ++misses;
    }
    state.counters["median_ms"] = median(times);
    state.counters["misses"] = misses;
}
BENCHMARK(BM_MoveAndReadBack)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vantrel
