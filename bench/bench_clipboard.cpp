// Clipboard history: search per keystroke, the history file, and reading a
// large selection from a private X server.
#include "platform/pasteboard/x11_pasteboard.h"
#include "tools/clipboard_history/engine/clip_records.h"
#include "tools/clipboard_history/engine/clip_search.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

std::vector<ClipItem> makeClips(int count, int length) {
    static const char* words[] = {"invoice", "report", "meeting", "quarterly", "draft", "budget", "alpha", "notes",
                                  "https://example.com", "Café", "summary", "address"};
    QRandomGenerator random(42);
    std::vector<ClipItem> clips;
    clips.reserve(std::size_t(count));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < count; ++i) {
        ClipItem c;
        c.id = QUuid::createUuid();
        c.date = c.firstCopied = now.addSecs(-i);
        QString text;
        while (text.size() < length) text += QString::fromUtf8(words[random.bounded(12)]) + u' ';
        c.preview = text.left(length);
        c.contentHash = QString(64, u'a');
        c.representations = {{"public.utf8-plain-text", "0.data", length}};
        clips.push_back(std::move(c));
    }
    return clips;
}

// A query against a current index: what one keystroke costs on the main thread.
void BM_SearchCurrentIndex(benchmark::State& state) {
    const auto clips = makeClips(int(state.range(0)), 600);
    ClipSearchIndex index;
    index.update(clips, {});
    for (auto _ : state) {
        auto result = ClipSearch::search(clips, "quarterly rep", ClipSearch::Filter::all, std::nullopt, index);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SearchCurrentIndex)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond);

// What the main thread does per keystroke before handing a large search off.
void BM_KeystrokeCostCheck(benchmark::State& state) {
    const auto clips = makeClips(int(state.range(0)), 600);
    ClipSearchIndex index;
    index.update(clips, {});
    for (auto _ : state) {
        std::int64_t cost = index.pendingTextLength(clips, {});
        for (const auto& c : clips) cost += c.preview.toUtf8().size();
        benchmark::DoNotOptimize(cost);
        auto copy = clips; // the background task's snapshot
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_KeystrokeCostCheck)->Arg(5000)->Unit(benchmark::kMillisecond);

// The background part: a cold index (first search of a session) plus the search.
void BM_BackgroundSearchColdIndex(benchmark::State& state) {
    const auto clips = makeClips(int(state.range(0)), 600);
    for (auto _ : state) {
        ClipSearchIndex index;
        index.update(clips, {});
        auto result = ClipSearch::search(clips, "budget", ClipSearch::Filter::all, std::nullopt, index);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_BackgroundSearchColdIndex)->Arg(5000)->Unit(benchmark::kMillisecond);

// The save's main-thread part: copying the lists handed to the writer.
void BM_SaveSnapshot(benchmark::State& state) {
    ClipIndex index{1, makeClips(5000, 10'000), {}};
    for (auto _ : state) {
        ClipIndex copy{1, index.items, index.pinboards};
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SaveSnapshot)->Unit(benchmark::kMillisecond);

double pythonSeconds(const QString& script, const QString& file) {
    QProcess p;
    p.start("python3", {"-c", script, file});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toDouble();
}

// Encoding and decoding "history.json" against python3's json module on the same file.
void BM_IndexSaveAndLoad(benchmark::State& state) {
    ClipIndex index{1, makeClips(5000, 10'000), {}};
    QTemporaryDir dir;
    const QString path = dir.filePath("history.json");
    double saveSeconds = 0, loadSeconds = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QByteArray bytes = encodeClipIndex(index);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        f.close();
        saveSeconds += t.nsecsElapsed() / 1e9;
        t.restart();
        QFile r(path);
        r.open(QIODevice::ReadOnly);
        auto reading = decodeClipIndex(r.readAll());
        benchmark::DoNotOptimize(reading);
        loadSeconds += t.nsecsElapsed() / 1e9;
        ++runs;
    }
    const double pyDump = pythonSeconds(
        "import json,sys,time\nd=json.load(open(sys.argv[1]))\nt=time.perf_counter()\njson.dump(d,open(sys.argv[1]+'.py','w'))\n"
        "print(time.perf_counter()-t)",
        path);
    const double pyLoad =
        pythonSeconds("import json,sys,time\nt=time.perf_counter()\njson.load(open(sys.argv[1]))\nprint(time.perf_counter()-t)", path);
    state.counters["save_s"] = saveSeconds / runs;
    state.counters["load_s"] = loadSeconds / runs;
    state.counters["py_dump_s"] = pyDump;
    state.counters["py_load_s"] = pyLoad;
    state.counters["save_ratio"] = pyDump > 0 ? saveSeconds / runs / pyDump : 0;
    state.counters["load_ratio"] = pyLoad > 0 ? loadSeconds / runs / pyLoad : 0;
}
BENCHMARK(BM_IndexSaveAndLoad)->Iterations(3)->Unit(benchmark::kMillisecond);

// 20 MiB of image/png served by xclip on a private Xvfb, read by our reader and by `xclip -o`.
void BM_X11ReadLargeSelection(benchmark::State& state) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty() || QStandardPaths::findExecutable("xclip").isEmpty()) {
        state.SkipWithError("needs Xvfb and xclip");
        return;
    }
    const QString display = QStringLiteral(":%1").arg(700 + QCoreApplication::applicationPid() % 200);
    QProcess server;
    server.start("Xvfb", {display, "-nolisten", "tcp"});
    server.waitForStarted();
    for (int i = 0; i < 100 && !QFileInfo::exists("/tmp/.X11-unix/X" + display.mid(1)); ++i) QThread::msleep(20);
    qputenv("DISPLAY", display.toUtf8());
    QTemporaryDir dir;
    const QString file = dir.filePath("big.png");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 20; ++i) f.write(block);
    }
    QProcess owner;
    owner.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-i", file, "-quiet", "-loops", "0"});
    owner.waitForStarted();
    QThread::msleep(300);
    X11Pasteboard board;
    double ours = 0, theirs = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto bytes = board.data("public.png", 21 << 20);
        ours += t.nsecsElapsed() / 1e9;
        if (!bytes || bytes->size() != (20 << 20)) state.SkipWithError("the read came back short");
        t.restart();
        QProcess out;
        out.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        out.waitForFinished(20000);
        benchmark::DoNotOptimize(out.readAllStandardOutput());
        theirs += t.nsecsElapsed() / 1e9;
        ++runs;
    }
    state.counters["ours_s"] = ours / runs;
    state.counters["xclip_s"] = theirs / runs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    owner.kill();
    owner.waitForFinished();
    server.terminate();
    server.waitForFinished();
}
BENCHMARK(BM_X11ReadLargeSelection)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
