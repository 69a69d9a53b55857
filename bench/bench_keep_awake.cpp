// Keep Awake's agent scan against `ps`, a session file reaching the store, and transcript checks.
#include "kit/base/qt_main_loop.h"
#include "platform/core/user_defaults.h"
#include "platform/process/proc_process_table.h"
#include "tools/keep_awake/engine/ai_session_scanner.h"
#include "tools/keep_awake/engine/claude_transcripts.h"
#include "tools/keep_awake/engine/keep_awake_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace vantrel;

namespace {

// A table of about 2,000 processes: 20 agents and 200 node/python processes of
// this user, the rest plain sleepers; they all end with the program.
class ProcessTableFixture {
public:
    static ProcessTableFixture& shared() {
        static ProcessTableFixture fixture;
        return fixture;
    }
    QString home() const { return m_dir.path() + "/home"; }

private:
    ProcessTableFixture() {
        QDir().mkpath(m_dir.path() + "/bin");
        QDir().mkpath(home());
        for (const char* name : {"claude", "node", "python3", "sleeper"})
            QFile::copy("/bin/sleep", m_dir.path() + "/bin/" + name);
        const int existing = int(QDir("/proc").entryList({"[0-9]*"}, QDir::Dirs).size());
        auto start = [&](const char* name) {
            auto p = std::make_unique<QProcess>();
            p->start(m_dir.path() + "/bin/" + name, {"600"});
            p->waitForStarted();
            m_processes.push_back(std::move(p));
        };
        for (int i = 0; i < 20; ++i) start("claude");
        for (int i = 0; i < 100; ++i) start("node");
        for (int i = 0; i < 100; ++i) start("python3");
        for (int i = existing + 220; i < 2000; ++i) start("sleeper");
    }
    ~ProcessTableFixture() {
        for (auto& p : m_processes) p->kill();
        for (auto& p : m_processes) p->waitForFinished();
    }
    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void BM_AgentScan(benchmark::State& state) {
    auto& fixture = ProcessTableFixture::shared();
    ProcfsProcessTable table;
    SystemClock clock;
    AISessionScanner scanner(&table, &clock, fixture.home());
    std::size_t found = 0;
    for (auto _ : state) found = scanner.scan().size();
    state.counters["sessions"] = double(found);
    state.counters["processes"] = double(table.processes().value_or(std::vector<ProcessEntry>{}).size());
}
BENCHMARK(BM_AgentScan)->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(1)->ReportAggregatesOnly(true);

void BM_PsSameTable(benchmark::State& state) {
    ProcessTableFixture::shared();
    for (auto _ : state) {
        QProcess ps;
        ps.start("ps", {"-eo", "pid,ppid,uid,lstart,args"});
        ps.waitForFinished();
        benchmark::DoNotOptimize(ps.readAllStandardOutput().size());
    }
}
BENCHMARK(BM_PsSameTable)->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(1)->ReportAggregatesOnly(true);

// From the rewrite of a session file to the store's new aiSessions, on the real main loop.
void BM_SessionFileToStore(benchmark::State& state) {
    QTemporaryDir dir;
    const QString home = dir.path();
    QDir().mkpath(home + "/.claude/sessions");
    QDir().mkpath(home + "/bin");
    QFile::copy("/bin/sleep", home + "/bin/claude");
    QProcess agent;
    agent.start(home + "/bin/claude", {"600"});
    agent.waitForStarted();
    const QString file = home + "/.claude/sessions/" + QString::number(agent.processId()) + ".json";
    QtMainLoop loop;
    MemoryUserDefaults defaults;
    ProcfsProcessTable table;
    KeepAwakeStore::Dependencies deps;
    deps.loop = &loop;
    deps.defaults = &defaults;
    deps.processes = &table;
    deps.home = home;
    deps.threaded = true;
    QFile(file).open(QIODevice::WriteOnly);
    KeepAwakeStore store(deps);
    auto nameNow = [&]() -> QString {
        for (const auto& s : store.aiSessions())
            if (s.pid == agent.processId()) return s.sessionName.value_or(QString());
        return {};
    };
    int round = 0;
    for (auto _ : state) {
        const QString name = QString::number(++round);
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(R"({"status":"busy","name":")" + name.toUtf8() + "\"}");
        out.close();
        QElapsedTimer timer;
        timer.start();
        while (nameNow() != name && timer.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    agent.kill();
    agent.waitForFinished();
}
BENCHMARK(BM_SessionFileToStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(20)->Iterations(1)->ReportAggregatesOnly(true);

void BM_TranscriptCheck(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/t.jsonl";
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.resize(state.range(0)); // sparse
        file.seek(state.range(0));
        file.write(R"({"type":"assistant","message":{"stop_reason":"tool_use"}})" "\n");
    }
    for (auto _ : state) benchmark::DoNotOptimize(ClaudeTranscripts::isWorkingTranscript(path));
}
BENCHMARK(BM_TranscriptCheck)->Arg(10LL << 20)->Arg(1LL << 30)->Unit(benchmark::kMillisecond);

} // namespace
