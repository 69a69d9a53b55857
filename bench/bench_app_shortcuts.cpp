// App Shortcuts: listing the installed apps against findutils' `find` over the
// same folders, a refresh of 200 bindings on an app switch, and the
// main-thread work of a press that brings a running app forward.
#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/apps/sim_launch_services.h"
#include "platform/core/property_list.h"
#include "platform/core/user_defaults.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/windows/sim_windows.h"
#include "tools/app_hotkeys/core/app_hotkeys_store.h"
#include "tools/app_hotkeys/core/app_resolver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

constexpr std::uint64_t kShift = 0x20000, kControl = 0x40000, kOption = 0x80000, kCommand = 0x100000;

void makeBundle(const QString& path, const QString& bundleID) {
    QDir().mkpath(path + QStringLiteral("/Contents"));
    QFile file(path + QStringLiteral("/Contents/Info.plist"));
    if (!file.open(QIODevice::WriteOnly)) return;
    QVariantMap info;
    info.insert(QStringLiteral("CFBundleIdentifier"), bundleID);
    info.insert(QStringLiteral("CFBundleName"), QFileInfo(path).completeBaseName());
    file.write(plist::toXml(info));
}

// 1,000 bundles in five Applications folders: 150 at the top of each and 50
// one folder down (as in Utilities), plus a few plain files and folders.
struct Fixture {
    QTemporaryDir root;
    QStringList folders;
    Fixture() {
        int n = 0;
        for (const char* name : {"Applications", "System/Applications", "System/Applications/Utilities",
                                 "Library/Applications", "home/Applications"}) {
            const QString folder = root.path() + QLatin1Char('/') + QLatin1String(name);
            folders << folder;
            for (int i = 0; i < 150; ++i, ++n)
                makeBundle(QStringLiteral("%1/App %2.app").arg(folder).arg(n), QStringLiteral("com.example.app%1").arg(n));
            for (int i = 0; i < 50; ++i, ++n)
                makeBundle(QStringLiteral("%1/Group/App %2.app").arg(folder).arg(n), QStringLiteral("com.example.app%1").arg(n));
            QDir().mkpath(folder + QStringLiteral("/Not an app"));
            QFile(folder + QStringLiteral("/readme.txt")).open(QIODevice::WriteOnly);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// findutils over the same folders, start to exit, as the yardstick.
double findSeconds(const QStringList& folders, int runs, qint64* found) {
    const QString find = QStandardPaths::findExecutable(QStringLiteral("find"));
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QStringList args = folders;
        args << QStringLiteral("-maxdepth") << QStringLiteral("2") << QStringLiteral("-name") << QStringLiteral("*.app");
        QElapsedTimer t;
        t.start();
        p.start(find, args);
        p.waitForFinished(30000);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
        if (found) *found = p.readAllStandardOutput().count('\n');
    }
    return medianOf(times);
}

void BM_FindOverTheSameFolders(benchmark::State& state) {
    const Fixture& f = fixture();
    qint64 found = 0;
    for (auto _ : state) {
        const double seconds = findSeconds(f.folders, 1, &found);
        state.SetIterationTime(seconds);
    }
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FindOverTheSameFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

void BM_InstalledAppsThousandBundles(benchmark::State& state) {
    const Fixture& f = fixture();
    const double find = findSeconds(f.folders, 15, nullptr);
    std::size_t count = 0;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto apps = AppResolver::installedApps(f.folders);
        times.push_back(double(t.nsecsElapsed()) / 1e9);
        count = apps.size();
        benchmark::DoNotOptimize(apps.data());
    }
    state.counters["apps"] = double(count);
    state.counters["find_ms"] = find * 1000;
    // The target: within 3x of find.
    state.counters["times_find"] = find > 0 ? medianOf(times) / find : 0;
}
BENCHMARK(BM_InstalledAppsThousandBundles)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// ---- the store on the simulated Mac

struct Store {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    SimHotKeyService service{loop};
    HotKeyRegistry registry{service, loop};
    ShortcutRegistry shortcuts{service};
    SimWindows ws{loop};
    QTemporaryDir root;
    SimLaunchServices ls{loop, ws, {root.path()}};
    std::vector<std::function<void()>> offMain; // resolution jobs, run outside the timing
    std::unique_ptr<AppHotkeysStore> store;

    Store() {
        ws.addApp({.pid = 10, .name = "Safari", .bundleIdentifier = "com.apple.Safari"});
        ws.addApp({.pid = 11, .name = "Mail", .bundleIdentifier = "com.apple.mail"});
        ws.activate(10);
        AppHotkeysStore::Dependencies d;
        d.loop = &loop;
        d.defaults = &defaults;
        d.workspace = &ws;
        d.launchServices = &ls;
        d.hotKeys = &registry;
        d.shortcuts = &shortcuts;
        d.places.launchServices = &ls;
        d.places.searchFolders = {root.path()};
        d.showToast = [](const AppShortcutsToast&) {};
        d.background = [this](std::function<void()> job) { offMain.push_back(std::move(job)); };
        store = std::make_unique<AppHotkeysStore>(d);
        loop.runPending();
    }
    void runOffMain() {
        auto jobs = std::move(offMain);
        offMain.clear();
        for (auto& job : jobs) job();
    }
};

// 200 bindings with distinct keys; every other one only in Safari.
std::vector<AppBinding> twoHundredBindings() {
    std::vector<AppBinding> out;
    const std::uint64_t mods[] = {kCommand | kOption, kCommand | kControl, kCommand | kShift, kControl | kOption};
    for (int i = 0; i < 200; ++i) {
        AppBinding b;
        const QString name = QStringLiteral("App %1").arg(i);
        b.target = {QStringLiteral("com.example.app%1").arg(i), QStringLiteral("/Applications/%1.app").arg(name), name, std::nullopt};
        b.shortcut = KeyCombo{std::uint32_t(i % 50), mods[i / 50], QStringLiteral("X")};
        if (i % 2) b.scope = HotkeyScope::onlyIn({QStringLiteral("com.apple.Safari"), QStringLiteral("com.example.other")});
        out.push_back(b);
    }
    return out;
}

void BM_RefreshTwoHundredBindingsOnAnAppSwitch(benchmark::State& state) {
    Store s;
    s.store->setSettings(AppHotkeysSettings{false, twoHundredBindings()});
    s.loop.runPending();
    bool safari = true;
    for (auto _ : state) {
        state.PauseTiming();
        safari = !safari;
        s.ws.activate(safari ? 10 : 11);
        state.ResumeTiming();
        // The switch reaches the store through the workspace observer.
        s.loop.runPending();
    }
    std::size_t active = 0;
    for (const auto& [id, status] : s.store->statuses()) active += status.kind == BindingStatus::Kind::active ? 1 : 0;
    state.counters["active_at_end"] = double(active);
}
BENCHMARK(BM_RefreshTwoHundredBindingsOnAnAppSwitch)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

// A press for Mail, running behind Safari; the sim answers at once. Timed:
// the main thread's part, the press and then the answers after one poll.
void BM_PressBringsARunningAppForward(benchmark::State& state) {
    Store s;
    makeBundle(s.root.path() + QStringLiteral("/Mail.app"), QStringLiteral("com.example.mail"));
    SimWindows::AppSpec mail{.pid = 12, .name = "Mail", .bundleIdentifier = "com.example.mail"};
    mail.bundlePath = s.root.path() + QStringLiteral("/Mail.app");
    s.ws.addApp(mail);
    AppBinding b;
    b.target = {QStringLiteral("com.example.mail"), mail.bundlePath, QStringLiteral("Mail"), std::nullopt};
    b.shortcut = KeyCombo{46, kCommand | kOption, QStringLiteral("M")};
    s.store->setSettings(AppHotkeysSettings{false, {b}});
    s.loop.runPending();
    const QUuid id = s.store->settings().bindings.front().id;
    std::int64_t forward = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.ws.activate(10);
        s.loop.runPending();
        state.ResumeTiming();
        s.store->handlePress(id);
        s.loop.runPending();
        state.PauseTiming();
        s.runOffMain(); // resolution runs off the main thread
        state.ResumeTiming();
        s.loop.runPending();
        s.loop.advance(AppLauncher::kPollInterval);
        state.PauseTiming();
        const auto run = s.store->lastRuns().find(id);
        if (run != s.store->lastRuns().end() && run->second.outcome.kind == HotkeyOutcome::Kind::broughtForward) ++forward;
        state.ResumeTiming();
    }
    state.counters["brought_forward"] = double(forward) / double(state.iterations());
}
BENCHMARK(BM_PressBringsARunningAppForward)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
