// The Command Bar: one keystroke's result list with 1,000 apps, every built
// tool's commands and 40 clips; and the app walk against `find` over the
// same 1,000 bundles.
#include "kit/base/virtual_main_loop.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "platform/core/user_defaults.h"
#include "tools/command_bar/bar/app_index.h"
#include "tools/command_bar/bar/command_bar_store.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vantrel {
namespace {

class BenchDirectory final : public ToolReader {
public:
    mutable AppNavigator appNavigator;
    bool hasTrackpad() const override { return true; }
    bool hasBattery() const override { return true; }
    bool isAvailable(ToolID tool) const override {
        const MachineFacts machine{[] { return true; }, [] { return true; }};
        return ToolDirectory::isAvailable(tool, machine, [](ToolID) { return true; });
    }
    std::optional<bool> isOn(ToolID tool) const override {
        if (!ToolDirectory::hasSwitch(tool)) return std::nullopt;
        return true;
    }
    void setOn(bool, ToolID) override {}
    void open(const SidebarItem&) override {}
    AppNavigator& navigator() const override { return appNavigator; }
    std::vector<ToolIssue> issues(ToolID) const override { return {}; }
    std::optional<QString> pausedNote(ToolID) const override { return std::nullopt; }
    std::optional<QString> activityNote(ToolID) const override { return std::nullopt; }
    std::vector<QuickAction> quickActions() const override { return {}; }
};

// 1,000 bundles: 600 in one root, 400 in 40 subfolders of a second.
const QStringList& appRoots() {
    static QTemporaryDir dir;
    static const QStringList roots = [] {
        const QString a = dir.path() + "/Applications", b = dir.path() + "/System/Applications";
        for (int i = 0; i < 600; ++i) QDir().mkpath(QString("%1/App %2 Studio.app/Contents").arg(a).arg(i));
        for (int i = 0; i < 400; ++i) QDir().mkpath(QString("%1/Group %2/Tool %3.app/Contents").arg(b).arg(i / 10).arg(i));
        return QStringList{a, b};
    }();
    return roots;
}

void BM_BuildResultsOneKeystroke(benchmark::State& state) {
    VirtualMainLoop loop;
    MemoryUserDefaults defaults;
    BenchDirectory directory;
    CommandBarStore::Services s;
    s.defaults = &defaults;
    s.loop = &loop;
    s.home = QDir::homePath();
    s.appRoots = appRoots();
    s.finder = "/nowhere/Finder.app";
    s.appExecutor = [](std::function<void()> work) { work(); };
    s.sources = [&directory] {
        CommandSources sources;
        sources.directory = &directory;
        KeepAwakeSource keep;
        keep.isOn = [] { return false; };
        keep.startManual = [](std::optional<int>) {};
        sources.keepAwake = keep;
        ClipboardCommandPort clipboard;
        clipboard.isOn = [] { return true; };
        clipboard.items = [](int limit) {
            std::vector<ClipboardCommandPort::Item> items;
            for (int i = 0; i < limit; ++i)
                items.push_back({QUuid::createUuid(), QString("Copied text number %1 with a longer preview to cut").arg(i)});
            return items;
        };
        sources.clipboard = clipboard;
        AutoQuitCommandPort autoQuit;
        autoQuit.isOn = [] { return true; };
        autoQuit.isPaused = [] { return false; };
        sources.autoQuit = autoQuit;
        MiddleClickCommandPort middle;
        middle.isOn = [] { return true; };
        sources.middleClick = middle;
        CursorSpotlightCommandPort spotlight{[] { return true; }, [] {}};
        sources.cursorSpotlight = spotlight;
        AppHotkeysCommandPort apps;
        apps.bindings = [] {
            std::vector<AppHotkeysCommandPort::Binding> out;
            for (int i = 0; i < 10; ++i) out.push_back({QUuid::createUuid(), QString("App %1").arg(i), std::nullopt, true});
            return out;
        };
        sources.appHotkeys = apps;
        sources.diskCleanup = DiskCleanupCommandPort{[] {}};
        return sources;
    };
    CommandBarStore store(std::move(s));
    store.apps().refreshIfNeeded();
    loop.runPending();
    if (store.apps().apps().size() < 1000) state.SkipWithError("the app walk found too few bundles");
    const QStringList keystrokes{"s", "st", "stu", "stud", "studi"};
    int i = 0;
    for (auto _ : state) {
        auto results = store.buildResults(keystrokes[i++ % keystrokes.size()], CommandBarStore::kResultLimit);
        benchmark::DoNotOptimize(results);
    }
}
BENCHMARK(BM_BuildResultsOneKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_AppIndexScan(benchmark::State& state) {
    const QStringList roots = appRoots();
    for (auto _ : state) {
        auto apps = AppIndex::scan(roots, "/nowhere/Finder.app");
        benchmark::DoNotOptimize(apps);
    }
}
BENCHMARK(BM_AppIndexScan)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindApps(benchmark::State& state) {
    const QStringList roots = appRoots();
    const QByteArray a = QFile::encodeName(roots[0]), b = QFile::encodeName(roots[1]);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"find", a.constData(), b.constData(), "-maxdepth", "2", "-name", "*.app", nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, "/usr/bin/find", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            state.SkipWithError("find did not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
    }
}
BENCHMARK(BM_FindApps)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace vantrel
