// Disk scan figures on a generated tree of 200,000 files in 4,000 folders,
// warm cache: one folder measurement against `du -s` and `gdu -n -p -s`, a
// whole scan pass of a generated home against gdu, a name search matching
// 250 entries against `find -iname`, and the main loop's worst lateness
// (a 60 Hz timer) while a pass and an explorer load of the home run.

#include "kit/base/qt_main_loop.h"
#include "platform/core/xdg_places.h"
#include "tools/disk_cleanup/explore/explore_model.h"
#include "tools/disk_cleanup/scan/scan_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace vantrel;

QString benchRoot() {
    const QString root = QDir::currentPath() + "/bench-disk-scan";
    QDir().mkpath(root);
    return root;
}

// home/Music holds the 200,000 files (measured by the pass as media);
// 250 of them are named "needle".
const QString& home() {
    static const QString h = [] {
        const QString r = benchRoot() + "/home";
        if (QFileInfo::exists(r + "/.complete")) return r;
        QDir(r).removeRecursively();
        int n = 0;
        for (int a = 0; a < 40; ++a) {
            for (int b = 0; b < 100; ++b) {
                const QString dir = QString("%1/Music/album-%2/disc-%3").arg(r).arg(a).arg(b);
                QDir().mkpath(dir);
                const QByteArray base = QFile::encodeName(dir);
                for (int c = 0; c < 50; ++c, ++n) {
                    const QByteArray name = base + (n % 800 == 0 ? "/Needle-" : "/track-") + QByteArray::number(n);
                    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
                    if (fd >= 0) {
                        (void)::write(fd, "x", 1);
                        ::close(fd);
                    }
                }
            }
        }
        QFile done(r + "/.complete");
        done.open(QIODevice::WriteOnly);
        return r;
    }();
    return h;
}

// Runs a program with output to /dev/null; false when it can't start.
bool run(const std::vector<QByteArray>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const QByteArray& a : args) argv.push_back(const_cast<char*>(a.constData()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void external(benchmark::State& state, std::vector<QByteArray> args) {
    if (!run(args)) {
        state.SkipWithError(QByteArray(args[0] + " is not available").constData());
        return;
    }
    for (auto _ : state) run(args);
}

QByteArray music() { return QFile::encodeName(home() + "/Music"); }

void BM_MeasureFolder(benchmark::State& state) {
    std::int64_t files = 0;
    std::int64_t bytes = measureFolder(home() + "/Music", files);
    for (auto _ : state) {
        files = 0;
        bytes = measureFolder(home() + "/Music", files);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["files"] = double(files);
}
BENCHMARK(BM_MeasureFolder)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DuS(benchmark::State& state) { external(state, {"du", "-s", music()}); }
BENCHMARK(BM_DuS)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GduMusic(benchmark::State& state) { external(state, {"gdu", "-n", "-p", "-s", music()}); }
BENCHMARK(BM_GduMusic)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

ScanSetup homeSetup(const XdgPlaces& places) {
    ScanSetup s = ScanSetup::forPlaces(places, home() + "/.cache/Vantrel");
    s.refused = std::make_shared<RefusedFolders>();
    return s;
}

std::unique_ptr<XdgPlaces> homePlaces() {
    QProcessEnvironment env;
    env.insert("HOME", home());
    env.insert("USER", "bench");
    return std::make_unique<XdgPlaces>(home() + "/.local/share/VantrelSimMac", env);
}

void BM_ScanPass(benchmark::State& state) {
    auto places = homePlaces();
    const ScanSetup setup = homeSetup(*places);
    for (auto _ : state) {
        ScanResult r = performScan(setup, [] { return QDateTime::currentDateTimeUtc(); });
        benchmark::DoNotOptimize(r);
        state.counters["files"] = double(r.filesScanned);
    }
}
BENCHMARK(BM_ScanPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GduHome(benchmark::State& state) { external(state, {"gdu", "-n", "-p", "-s", QFile::encodeName(home())}); }
BENCHMARK(BM_GduHome)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_NameSearch(benchmark::State& state) {
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        ExploreEntry::search(home(), QStringLiteral("needle"), 300, CancelToken(), {},
                             [&](std::vector<ExploreEntry> batch) { found += batch.size(); });
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_NameSearch)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindIname(benchmark::State& state) { external(state, {"find", QFile::encodeName(home()), "-iname", "*needle*"}); }
BENCHMARK(BM_FindIname)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The worst lateness of a 16 ms timer on the real main loop while a scan
// pass and an explorer load of the home column run in the background.
void BM_MainLoopDuringScan(benchmark::State& state) {
    auto places = homePlaces();
    double worst = 0;
    for (auto _ : state) {
        QtMainLoop loop;
        ThreadPoolRunner runner(8);
        ScanEngine engine(loop, runner, [&] { return homeSetup(*places); });
        ExploreModel explorer(loop, runner, home(), std::make_shared<FolderExplainer>(home(), nullptr), {});
        QElapsedTimer clock;
        clock.start();
        qint64 expected = 16;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            worst = std::max(worst, double(clock.elapsed() - expected));
            expected = clock.elapsed() + 16;
        });
        tick.start(16);
        bool done = false;
        QObject::connect(&engine, &ScanEngine::scanFinished, [&] { done = true; });
        engine.scan(true);
        explorer.openColumn(explorer.root());
        while (!done || explorer.columns()[0].isMeasuring || explorer.columns()[0].isListing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    state.counters["worst_lateness_ms"] = worst;
}
BENCHMARK(BM_MainLoopDuringScan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
