#include "platform/devices/bluetooth_report.h"

#include "kit/testing/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <signal.h>

using namespace vantrel;

namespace {

// A child that records its pid and then hangs; `ignoreTerm` makes it deaf to
// a polite termination as well.
QStringList hangingScript(const QString& pidFile, bool ignoreTerm) {
    const QString trap = ignoreTerm ? QStringLiteral("trap '' TERM; ") : QString();
    return {QStringLiteral("-c"),
            trap + QStringLiteral("printf '{\"partial\":'; echo $$ > \"$0\"; exec sleep 30"), pidFile};
}

pid_t readPid(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return pid_t(file.readAll().trimmed().toInt());
}

} // namespace

TEST(ProgramWithWatchdog, ReturnsTheOutputOfAProgramThatFinishes) {
    const ProgramOutput out =
        runProgramWithWatchdog(QStringLiteral("/bin/echo"), {QStringLiteral("{\"a\": 1}")}, 10);
    EXPECT_TRUE(out.launched);
    EXPECT_FALSE(out.timedOut);
    EXPECT_EQ(out.standardOutput, QByteArray("{\"a\": 1}\n"));
}

TEST(ProgramWithWatchdog, ArgumentsAreNeverInterpretedByAShell) {
    const ProgramOutput out =
        runProgramWithWatchdog(QStringLiteral("/bin/echo"), {QStringLiteral("$(id); `id`")}, 10);
    EXPECT_EQ(out.standardOutput, QByteArray("$(id); `id`\n"));
}

TEST(ProgramWithWatchdog, AMissingProgramIsNotLaunched) {
    const ProgramOutput out =
        runProgramWithWatchdog(QStringLiteral("/nonexistent/system_profiler"), {}, 10);
    EXPECT_FALSE(out.launched);
    EXPECT_TRUE(out.standardOutput.isEmpty());
}

TEST(ProgramWithWatchdog, AHangingRunIsEndedAndLeavesNoProcessBehind) {
    for (bool ignoreTerm : {false, true}) {
        SCOPED_TRACE(ignoreTerm ? "ignores SIGTERM" : "obeys SIGTERM");
        const QString pidFile = vantrel::testing::makeTempDir(QStringLiteral("hang")) + QStringLiteral("/pid");
        const ProgramOutput out =
            runProgramWithWatchdog(QStringLiteral("/bin/sh"), hangingScript(pidFile, ignoreTerm), 0.3);
        EXPECT_TRUE(out.launched);
        EXPECT_TRUE(out.timedOut);
        EXPECT_EQ(out.standardOutput, QByteArray("{\"partial\":"));
        const pid_t pid = readPid(pidFile);
        ASSERT_GT(pid, 0);
        // Reaped, not a zombie: the pid no longer exists at all.
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST(SimBluetoothReport, GivesTheScenarioSectionAsProfilerOutput) {
    SimBluetoothReport report(nlohmann::json::parse(R"({"SPBluetoothDataType": []})"));
    EXPECT_EQ(report.read(10), QByteArray(R"({"SPBluetoothDataType":[]})"));
    SimBluetoothReport none{nlohmann::json()};
    EXPECT_TRUE(none.read(10).isEmpty());
}
