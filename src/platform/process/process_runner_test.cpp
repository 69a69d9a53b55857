#include "platform/process/process_runner.h"

#include "kit/base/clock.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>

using namespace vantrel;

namespace {

ProcessRequest shell(const QString& script, double timeout = 20) {
    ProcessRequest r;
    r.program = "/bin/sh";
    r.arguments = {"-c", script};
    r.timeout = timeout;
    return r;
}

// A killed process may linger for a moment until its parent (init, for an
// orphan) collects it; a zombie is no longer running.
bool isRunning(pid_t pid) {
    if (::kill(pid, 0) != 0) return false;
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) != "Z";
}

bool goneWithin(pid_t pid, double seconds) {
    const SystemClock clock;
    const double end = clock.uptime() + seconds;
    while (isRunning(pid)) {
        if (clock.uptime() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

bool reaped(qint64 pid) { return ::waitpid(pid_t(pid), nullptr, WNOHANG) < 0 && errno == ECHILD; }

} // namespace

TEST(ProcessRunner, CollectsOutputErrorsAndExitStatus) {
    ProcessRunner runner;
    const ProcessResult r = runner.run(shell("echo out; echo err >&2; exit 3"));
    EXPECT_EQ(r.standardOutput, "out\n");
    EXPECT_EQ(r.standardError, "err\n");
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_FALSE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
    EXPECT_TRUE(reaped(r.processId));

    EXPECT_EQ(runner.run(shell("kill -TERM $$")).exitStatus, 128 + SIGTERM);
}

TEST(ProcessRunner, ArgumentsArePassedVerbatimNeverThroughAShell) {
    ProcessRunner runner;
    ProcessRequest r;
    r.program = "/bin/echo";
    r.arguments = {"$HOME; touch /tmp/x", "`id`", "a b"};
    EXPECT_EQ(runner.run(r).standardOutput, "$HOME; touch /tmp/x `id` a b\n");
}

TEST(ProcessRunner, TheEnvironmentIsFixed) {
    qputenv("VANTREL_SECRET_FOR_TEST", "leak");
    ProcessRunner runner;
    ProcessRequest r;
    r.program = "env"; // bare name: found in the fixed PATH
    const QStringList base = QString::fromUtf8(runner.run(r).standardOutput).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(base, ProcessRunner::baseEnvironment());

    r.environment = QStringList{"ONLY=this"};
    EXPECT_EQ(runner.run(r).standardOutput, "ONLY=this\n");
    qunsetenv("VANTREL_SECRET_FOR_TEST");
}

TEST(ProcessRunner, FeedsLargeInputWhileReadingOutput) {
    ProcessRunner runner;
    ProcessRequest r;
    r.program = "/bin/cat";
    r.standardInput = QByteArray(3 * 1024 * 1024, 'x') + "end";
    const ProcessResult result = runner.run(r);
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.standardOutput, r.standardInput);

    // A child that never reads its input still ends normally.
    EXPECT_EQ(runner.run([&] {
                  ProcessRequest q = shell("exit 0");
                  q.standardInput = QByteArray(1024 * 1024, 'y');
                  return q;
              }())
                  .exitStatus,
              0);
}

TEST(ProcessRunner, RunsInTheGivenFolder) {
    ProcessRunner runner;
    const QString dir = vantrel::testing::makeTempDir("cwd");
    ProcessRequest r;
    r.program = "/bin/pwd";
    r.workingDirectory = dir;
    EXPECT_EQ(runner.run(r).standardOutput.trimmed(), QFile::encodeName(dir));
}

TEST(ProcessRunner, MissingProgramsFailToStart) {
    ProcessRunner runner;
    for (const QString& program : QStringList{"/no/such/program", "no-such-program-here", "", "../bin/sh", "/etc/passwd"}) {
        ProcessRequest r;
        r.program = program;
        const ProcessResult result = runner.run(r);
        EXPECT_TRUE(result.failedToStart) << program.toStdString();
        EXPECT_FALSE(result.succeeded());
        EXPECT_FALSE(result.errorText.isEmpty());
    }
}

TEST(ProcessRunner, ATimedOutChildIsKilledWithItsGroupAndReaped) {
    ProcessRunner runner;
    // The grandchild's pid is printed before the shell waits.
    const ProcessResult r = runner.run(shell("sleep 30 & echo $!; wait", 0.3));
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.exitStatus, 128 + SIGKILL);
    EXPECT_TRUE(reaped(r.processId));
    const pid_t grandchild = r.standardOutput.trimmed().toInt();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(goneWithin(grandchild, 5));
}

TEST(ProcessRunner, ProgramTableMapsPathsToProgramsOrStandIns) {
    ProcessRunner runner;
    runner.mapProgram("/usr/bin/mdfind", "/bin/echo");
    QStringList seenArgs, seenEnv;
    QByteArray seenInput;
    runner.setStandIn("/usr/bin/pmset", [&](const QStringList& args, const QStringList& env, const QByteArray& input) {
        seenArgs = args;
        seenEnv = env;
        seenInput = input;
        ProcessResult r;
        r.exitStatus = 0;
        r.standardOutput = "Now drawing from 'AC Power'\n";
        return r;
    });

    ProcessRequest find;
    find.program = "/usr/bin/mdfind";
    find.arguments = {"kMDItemDisplayName == x"};
    EXPECT_EQ(runner.run(find).standardOutput, "kMDItemDisplayName == x\n");

    ProcessRequest pmset;
    pmset.program = "/usr/bin/pmset";
    pmset.arguments = {"-g", "batt"};
    pmset.environment = QStringList{"A=1"};
    pmset.standardInput = "in";
    const ProcessResult r = runner.run(pmset);
    EXPECT_EQ(r.standardOutput, "Now drawing from 'AC Power'\n");
    EXPECT_EQ(seenArgs, (QStringList{"-g", "batt"}));
    EXPECT_EQ(seenEnv, QStringList{"A=1"});
    EXPECT_EQ(seenInput, "in");

    runner.removeMapping("/usr/bin/pmset");
    EXPECT_TRUE(runner.run(pmset).failedToStart);
}

TEST(ProcessRunner, StartDeliversOnTheMainLoop) {
    VirtualMainLoop loop;
    ProcessRunner runner(&loop);
    runner.setStandIn("/usr/bin/stand-in", [](const QStringList& args, const QStringList&, const QByteArray&) {
        ProcessResult r;
        r.exitStatus = 0;
        r.standardOutput = args.join(',').toUtf8();
        return r;
    });
    std::vector<ProcessResult> results;
    runner.start(shell("echo real"), [&](const ProcessResult& r) { results.push_back(r); });
    ProcessRequest standIn;
    standIn.program = "/usr/bin/stand-in";
    standIn.arguments = {"a", "b"};
    runner.start(standIn, [&](const ProcessResult& r) { results.push_back(r); });
    ProcessRequest missing;
    missing.program = "/no/such/program";
    runner.start(missing, [&](const ProcessResult& r) { results.push_back(r); });
    EXPECT_TRUE(results.empty()) << "nothing is delivered outside the loop";

    runner.waitForAll();
    loop.runPending();
    ASSERT_EQ(results.size(), 3u);
    QList<QByteArray> outputs;
    for (const auto& r : results) outputs << r.standardOutput;
    EXPECT_TRUE(outputs.contains("real\n"));
    EXPECT_TRUE(outputs.contains("a,b"));
    EXPECT_EQ(std::count_if(results.begin(), results.end(), [](const ProcessResult& r) { return r.failedToStart; }), 1);

    ProcessRunner noLoop;
    EXPECT_EQ(noLoop.start(shell("echo lost"), [](const ProcessResult&) {}), 0u) << "nowhere to deliver: not started";
}

TEST(ProcessRunner, CancelKillsTheGroupAndReportsCancelled) {
    VirtualMainLoop loop;
    ProcessRunner runner(&loop);
    std::optional<ProcessResult> result;
    const ProcessHandle h = runner.start(shell("sleep 30 & echo $!; wait", 0), [&](const ProcessResult& r) { result = r; });
    runner.cancel(h);
    runner.waitForAll();
    loop.runPending();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->cancelled);
    EXPECT_FALSE(result->timedOut);
    EXPECT_TRUE(reaped(result->processId));
    const pid_t grandchild = result->standardOutput.trimmed().toInt();
    if (grandchild > 0) {
        EXPECT_TRUE(goneWithin(grandchild, 5));
    }
}

TEST(ProcessRunner, DestroyingTheRunnerEndsItsChildrenAndDropsTheirResults) {
    VirtualMainLoop loop;
    bool delivered = false;
    qint64 pid = 0;
    {
        ProcessRunner runner(&loop);
        runner.start(shell("exec sleep 30", 0), [&](const ProcessResult&) { delivered = true; });
        ProcessRunner probe;
        // Wait until the child exists, so the destructor really has to kill it.
        const SystemClock clock;
        const double end = clock.uptime() + 5;
        while (pid == 0 && clock.uptime() < end) {
            const QByteArray out = probe.run(shell("pgrep -x -P " + QString::number(::getpid()) + " sleep", 5)).standardOutput;
            pid = out.trimmed().toLongLong();
        }
    }
    loop.runPending();
    EXPECT_FALSE(delivered);
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(reaped(pid));
}

// waitForAll() may be called from another thread while children are being
// started; each job is joined once, by whichever gets there first.
TEST(ProcessRunner, WaitingForAllOnAnotherThreadWhileStarting) {
    VirtualMainLoop loop;
    ProcessRunner runner(&loop);
    std::atomic<bool> starting{true};
    std::thread waiter([&] {
        while (starting) runner.waitForAll();
    });
    int finished = 0;
    for (int i = 0; i < 20; ++i) {
        runner.start(shell("exit 0"), [&](const ProcessResult& r) {
            EXPECT_TRUE(r.succeeded());
            ++finished;
        });
    }
    starting = false;
    waiter.join();
    runner.waitForAll();
    loop.runPending();
    EXPECT_EQ(finished, 20);
}
