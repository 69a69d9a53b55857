// Moving 10,000 files of 100 bytes in 100 folders to the freedesktop Trash,
// a fresh tree each run: the Trash service against `gio trash` and
// `trash-put` (both through xargs); emptying them, identity checked, against
// `trash-empty`; putting them back; and how long HistoryStore.add holds the
// main thread with 10,000 entries. Run with
// --benchmark_enable_random_interleaving=true to alternate the runs.
//
// The tree lies in a temporary home beside the program (or under
// $VANTREL_BENCH_DIR): the safety policy refuses everything under /tmp, and a
// run where nothing moved would time nothing. Every run checks that all the
// files moved, were emptied or came back, and reports an error otherwise.

#include "kit/base/qt_main_loop.h"
#include "platform/files/trash.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/explore/folder_explanation.h"
#include "tools/disk_cleanup/history/history_store.h"

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace vantrel;

constexpr int kFolders = 100;
constexpr int kPerFolder = 100;
constexpr std::size_t kFiles = std::size_t(kFolders) * kPerFolder;

QString root() {
    static const QString r = [] {
        const QByteArray chosen = qgetenv("VANTREL_BENCH_DIR");
        const QString base = !chosen.isEmpty() ? QFile::decodeName(chosen) : QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
        const QString path = base + "/bench-trash";
        QDir(path).removeRecursively();
        QDir().mkpath(path + "/home");
        // The tools under test and the references all use this Trash.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path + "/home/.local/share"));
        return path;
    }();
    return r;
}
QString home() { return root() + "/home"; }
QString homeTrash() { return home() + "/.local/share/Trash"; }

// A fresh tree; the list of its files, NUL-separated, for xargs.
QString makeTree() {
    const QString tree = home() + "/tree";
    QDir(tree).removeRecursively();
    QByteArray list;
    const QByteArray hundred(100, 'x');
    for (int f = 0; f < kFolders; ++f) {
        const QString dir = QString("%1/folder-%2").arg(tree).arg(f);
        QDir().mkpath(dir);
        for (int i = 0; i < kPerFolder; ++i) {
            const QByteArray name = QFile::encodeName(QString("%1/file-%2.txt").arg(dir).arg(i));
            const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)::write(fd, hundred.constData(), 100);
                ::close(fd);
            }
            list += name + '\0';
        }
    }
    QFile out(root() + "/list");
    out.open(QIODevice::WriteOnly);
    out.write(list);
    return tree;
}

// Entries in a Trash folder ("files" or "info").
std::size_t countIn(const char* folder) {
    return std::size_t(QDir(homeTrash() + "/" + folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

void clearTrash() {
    QDir(homeTrash()).removeRecursively();
    QDir().mkpath(homeTrash() + "/files");
    QDir().mkpath(homeTrash() + "/info");
}

bool run(const std::vector<QByteArray>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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

bool available(const char* program) { return run({"sh", "-c", QByteArray("command -v ") + program}); }

struct Service {
    Trash trash{homeTrash()};
    std::shared_ptr<SafetyPolicy> policy = std::make_shared<SafetyPolicy>(SafetyPolicy::Options::forHome(home()));
    TrashService service{trash, policy, std::make_shared<FolderExplainer>(home(), nullptr), {}};

    // The basket's items for the tree, identities read as the basket does.
    std::vector<BasketItem> items(const QString& tree) {
        CleanupBasket basket(policy);
        std::vector<BasketItem> all;
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kPerFolder; ++i) {
                BasketItem b;
                b.url = QUrl::fromLocalFile(QString("%1/folder-%2/file-%3.txt").arg(tree).arg(f).arg(i));
                b.bytes = 100;
                b.source = QStringLiteral("explore");
                b.group = QStringLiteral("Bench");
                all.push_back(b);
            }
        basket.add(all);
        return basket.items();
    }
};

void BM_TrashServiceMove(benchmark::State& state) {
    Service s;
    std::size_t moved = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearTrash();
        const auto items = s.items(makeTree());
        state.ResumeTiming();
        moved = s.service.moveToTrash(items).moved.size();
        if (moved != kFiles) {
            state.SkipWithError("not every file moved: is the tree somewhere the safety policy refuses?");
            break;
        }
    }
    state.counters["moved"] = double(moved);
}
BENCHMARK(BM_TrashServiceMove)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

void reference(benchmark::State& state, const char* program, std::vector<QByteArray> command) {
    if (!available(program)) {
        state.SkipWithError(QByteArray(QByteArray(program) + " is not available").constData());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        clearTrash();
        makeTree();
        state.ResumeTiming();
        const bool ok = run(command);
        state.PauseTiming();
        const std::size_t moved = countIn("files");
        state.ResumeTiming();
        if (!ok || moved != kFiles) {
            state.SkipWithError(QByteArray(QByteArray(program) + " did not move every file").constData());
            break;
        }
    }
}

void BM_GioTrash(benchmark::State& state) {
    reference(state, "gio", {"xargs", "-0", "-a", QFile::encodeName(root() + "/list"), "gio", "trash"});
}
BENCHMARK(BM_GioTrash)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

void BM_TrashPut(benchmark::State& state) {
    reference(state, "trash-put", {"xargs", "-0", "-a", QFile::encodeName(root() + "/list"), "trash-put"});
}
BENCHMARK(BM_TrashPut)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

void BM_TrashServiceEmpty(benchmark::State& state) {
    Service s;
    for (auto _ : state) {
        state.PauseTiming();
        clearTrash();
        const auto moved = s.service.moveToTrash(s.items(makeTree())).moved;
        if (moved.size() != kFiles) {
            state.SkipWithError("not every file moved: is the tree somewhere the safety policy refuses?");
            break;
        }
        state.ResumeTiming();
        const auto outcome = s.service.emptyFromTrash(moved);
        state.PauseTiming();
        const bool emptied = outcome.remaining.empty() && outcome.gone.empty() && countIn("files") == 0 && countIn("info") == 0;
        state.ResumeTiming();
        if (!emptied) {
            state.SkipWithError("the Trash was not emptied");
            break;
        }
    }
}
BENCHMARK(BM_TrashServiceEmpty)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

void BM_TrashEmpty(benchmark::State& state) {
    if (!available("trash-empty")) {
        state.SkipWithError("trash-empty is not available");
        return;
    }
    Service s;
    for (auto _ : state) {
        state.PauseTiming();
        clearTrash();
        if (s.service.moveToTrash(s.items(makeTree())).moved.size() != kFiles) {
            state.SkipWithError("not every file moved: is the tree somewhere the safety policy refuses?");
            break;
        }
        state.ResumeTiming();
        // No options: some versions refuse "-f" and would time only their start.
        const bool ok = run({"trash-empty"});
        state.PauseTiming();
        const bool emptied = ok && countIn("files") == 0 && countIn("info") == 0;
        state.ResumeTiming();
        if (!emptied) {
            state.SkipWithError("trash-empty did not empty the Trash");
            break;
        }
    }
}
BENCHMARK(BM_TrashEmpty)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

void BM_TrashServiceRestore(benchmark::State& state) {
    Service s;
    std::size_t restored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearTrash();
        const QString tree = makeTree();
        const auto moved = s.service.moveToTrash(s.items(tree)).moved;
        state.ResumeTiming();
        restored = s.service.restore(moved).restored.size();
        if (moved.size() != kFiles || restored != kFiles) {
            state.SkipWithError("not every file moved and came back");
            break;
        }
    }
    state.counters["restored"] = double(restored);
}
BENCHMARK(BM_TrashServiceRestore)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

// The main thread's share of HistoryStore.add with 10,000 entries: the list
// copy and the index, not the write (that runs on the writer).
void BM_HistoryAdd(benchmark::State& state) {
    QtMainLoop loop;
    const QString path = root() + "/history.json";
    std::vector<HistoryEntry> entries;
    TrashedItem item;
    item.originalURL = QUrl::fromLocalFile(home() + "/a file.txt");
    item.trashedURL = QUrl::fromLocalFile(homeTrash() + "/files/a file.txt");
    item.bytes = 100;
    item.source = QStringLiteral("explore");
    item.group = QStringLiteral("Bench");
    item.identity = FileIdentity{42, 1.5, 2.5};
    for (int i = 0; i < 10000; ++i) entries.push_back(HistoryEntry::fromMoved({item, item}, QDateTime::currentDateTimeUtc()));
    HistoryStore store(path, loop);
    store.setEntries(entries);
    for (auto _ : state) store.add(HistoryEntry::fromMoved({item}, QDateTime::currentDateTimeUtc()));
    store.flush();
}
BENCHMARK(BM_HistoryAdd)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

long residentKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

// Opening a history of 10,000 entries: what the app does while it starts.
void BM_HistoryLoad(benchmark::State& state) {
    QtMainLoop loop;
    const QString path = root() + "/history-load.json";
    TrashedItem item;
    item.originalURL = QUrl::fromLocalFile(home() + "/Downloads/a file.txt");
    item.trashedURL = QUrl::fromLocalFile(homeTrash() + "/files/a file.txt");
    item.bytes = 100;
    item.source = QStringLiteral("explore");
    item.group = QStringLiteral("Downloads");
    item.identity = FileIdentity{42, 1.5, 2.5};
    {
        std::vector<HistoryEntry> entries;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int i = 0; i < 10000; ++i) entries.push_back(HistoryEntry::fromMoved({item, item}, now.addSecs(-60 * i)));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            state.SkipWithError("couldn't write the history");
            return;
        }
        f.write(encodeHistory(entries));
        state.counters["file_MB"] = double(f.size()) / 1e6;
    }
    const long before = residentKb();
    std::size_t loaded = 0;
    for (auto _ : state) {
        HistoryStore store(path, loop);
        loaded = store.entries().size();
        state.counters["rss_growth_MB"] = double(residentKb() - before) / 1024.0;
    }
    if (loaded != 10000) state.SkipWithError("not every entry loaded");
    QFile::remove(path);
}
BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->ReportAggregatesOnly(true);

} // namespace
