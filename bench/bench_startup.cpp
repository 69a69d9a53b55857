// Start-up of the real app: process start to main window shown and the event
// loop idle, resident memory at that moment, and idle wake-ups afterwards.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <csignal>

#include "tools/disk_cleanup/history/history_entry.h"

using namespace vantrel;

namespace {

QString appPath() { return QCoreApplication::applicationDirPath() + "/Vantrel"; }

QProcessEnvironment isolatedEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    env.insert("XDG_STATE_HOME", home + "/.local/state");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("VANTREL_STARTUP_PROBE", "1");
    if (!env.contains("DISPLAY")) env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

long statusField(qint64 pid, const char* field) {
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(field)) return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
}

bool waitForReady(QProcess& p) {
    QByteArray err;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        err += p.readAllStandardError();
        if (err.contains("vantrel: ready")) return true;
        if (!p.waitForReadyRead(int(deadline.remainingTime()))) return false;
    }
    return false;
}

// Starts the app in `home` once per iteration, timing each start to its idle
// main window and noting resident memory then; returns the starts that worked.
int timeStarts(benchmark::State& state, const QString& home) {
    double rssKb = 0;
    int runs = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(isolatedEnvironment(home));
        QElapsedTimer t;
        t.start();
        p.setReadChannel(QProcess::StandardError);
        p.start(appPath());
        if (!waitForReady(p)) {
            state.SkipWithError("the app did not become ready");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        rssKb += double(statusField(p.processId(), "VmRSS:"));
        ++runs;
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(10000);
    }
    if (runs) state.counters["rss_MB"] = rssKb / runs / 1024.0;
    return runs;
}

void BM_StartToIdleMainWindow(benchmark::State& state) {
    QTemporaryDir home;
    timeStarts(state, home.path());
}
BENCHMARK(BM_StartToIdleMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)
    ->ReportAggregatesOnly(true);

// The same with a Disk Cleanup history of 10,000 entries, which the app reads
// while it starts.
void BM_StartToIdleMainWindowWithLargeHistory(benchmark::State& state) {
    QTemporaryDir home;
    const QString support = home.path() + "/.local/share/Vantrel";
    QDir().mkpath(support);
    TrashedItem item;
    item.originalURL = QUrl::fromLocalFile(home.path() + "/Downloads/a file.txt");
    item.trashedURL = QUrl::fromLocalFile(home.path() + "/.local/share/Trash/files/a file.txt");
    item.bytes = 100;
    item.source = QStringLiteral("explore");
    item.group = QStringLiteral("Downloads");
    item.identity = FileIdentity{42, 1.5, 2.5};
    std::vector<HistoryEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 10000; ++i) entries.push_back(HistoryEntry::fromMoved({item, item}, now.addSecs(-60 * i)));
    const QByteArray bytes = encodeHistory(entries);
    QFile file(support + "/history.json");
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("couldn't write the history file");
        return;
    }
    file.close();
    const int runs = timeStarts(state, home.path());
    // Resident memory once the history has been read and the app is idle.
    if (runs) {
        QProcess p;
        p.setProcessEnvironment(isolatedEnvironment(home.path()));
        p.setReadChannel(QProcess::StandardError);
        p.start(appPath());
        if (waitForReady(p)) {
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 2000) p.waitForFinished(100);
            state.counters["rss_loaded_MB"] = double(statusField(p.processId(), "VmRSS:")) / 1024.0;
        }
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(10000);
    }
    // The app must have read the file, not set it aside.
    const QStringList asides = QDir(support).entryList({"history-unreadable-*"});
    QFile after(support + "/history.json");
    if (!asides.isEmpty() || !after.open(QIODevice::ReadOnly) || decodeHistory(after.readAll()).entries.size() != std::size_t(entries.size()))
        state.SkipWithError("the app didn't keep the 10,000 entries");
}
BENCHMARK(BM_StartToIdleMainWindowWithLargeHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(3)->ReportAggregatesOnly(true);

// Voluntary context switches of the idle app over a few seconds: its own
// wake-ups with no tool on.
void BM_IdleWakeUpsPerSecond(benchmark::State& state) {
    QTemporaryDir home;
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(isolatedEnvironment(home.path()));
        p.setReadChannel(QProcess::StandardError);
        p.start(appPath());
        if (!waitForReady(p)) {
            state.SkipWithError("the app did not become ready");
            break;
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000) p.waitForFinished(100);
        const long before = statusField(p.processId(), "voluntary_ctxt_switches:");
        const double seconds = 5;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < seconds * 1000) p.waitForFinished(250);
        const long after = statusField(p.processId(), "voluntary_ctxt_switches:");
        state.counters["wakeups_per_s"] = double(after - before) / seconds;
        ::kill(pid_t(p.processId()), SIGTERM);
        p.waitForFinished(10000);
    }
}
BENCHMARK(BM_IdleWakeUpsPerSecond)->Iterations(1)->Unit(benchmark::kSecond);

// `vantrel status` end to end (process start, socket round trip, output)
// while the real app runs.
void BM_StatusCommandAgainstTheRunningApp(benchmark::State& state) {
    QTemporaryDir home;
    const QProcessEnvironment env = isolatedEnvironment(home.path());
    QProcess app;
    app.setProcessEnvironment(env);
    app.setReadChannel(QProcess::StandardError);
    app.start(appPath());
    if (!waitForReady(app)) {
        state.SkipWithError("the app did not become ready");
        return;
    }
    for (auto _ : state) {
        QProcess command;
        command.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        command.start(QCoreApplication::applicationDirPath() + "/vantrel", {"status"});
        command.waitForFinished(10000);
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        if (command.exitCode() != 0) {
            state.SkipWithError("vantrel status failed");
            break;
        }
    }
    ::kill(pid_t(app.processId()), SIGTERM);
    app.waitForFinished(10000);
}
BENCHMARK(BM_StatusCommandAgainstTheRunningApp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30)
    ->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

