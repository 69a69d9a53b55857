#include "platform/devices/bluetooth_report.h"

#include "kit/base/clock.h"
#include "kit/testing/test_environment.h"
#include "platform/process/process_runner.h"

#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <thread>

using namespace vantrel;

namespace {

QString writeScript(const QString& folder, const QByteArray& body) {
    const QString path = folder + QStringLiteral("/profiler");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Alive and not merely a zombie waiting for its reaper.
bool isRunning(const QByteArray& pid) {
    QFile stat(QStringLiteral("/proc/") + QString::fromLatin1(pid) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.size() > close + 2 && line[close + 2] != 'Z';
}

// A process killed with its group is gone only once the kernel has run its
// exit, a moment after the signal: wait for that, within a bound.
bool goneWithin(const QByteArray& pid, double seconds) {
    const SystemClock clock;
    const double end = clock.uptime() + seconds;
    while (isRunning(pid)) {
        if (clock.uptime() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(BluetoothReport, TheStandInPrintsTheScenarioSection) {
    ProcessRunner runner;
    installBluetoothProfilerStandIn(runner, nlohmann::json::parse(R"({"SPBluetoothDataType": [{"x": 1}]})"));
    ProfilerBluetoothReport report(runner);
    EXPECT_EQ(report.read(10), QByteArray(R"({"SPBluetoothDataType":[{"x":1}]})"));

    ProcessRunner empty;
    installBluetoothProfilerStandIn(empty, nlohmann::json());
    EXPECT_EQ(ProfilerBluetoothReport(empty).read(10), QByteArray(R"({"SPBluetoothDataType":[]})"));
}

TEST(BluetoothReport, AMissingProfilerGivesNothing) {
    ProcessRunner runner;
    runner.mapProgram(ProfilerBluetoothReport::kProgram, QStringLiteral("/nonexistent/system_profiler"));
    EXPECT_TRUE(ProfilerBluetoothReport(runner).read(10).isEmpty());
}

TEST(BluetoothReport, TheProfilerGetsItsArgumentsAndItsOutputIsReturned) {
    const QString folder = vantrel::testing::makeTempDir(QStringLiteral("profiler"));
    ProcessRunner runner;
    runner.mapProgram(ProfilerBluetoothReport::kProgram, writeScript(folder, "printf '%s|' \"$@\"\n"));
    EXPECT_EQ(ProfilerBluetoothReport(runner).read(10), QByteArray("SPBluetoothDataType|-json|"));
}

TEST(BluetoothReport, AHangingRunIsEndedAndLeavesNoProcessBehind) {
    const QString folder = vantrel::testing::makeTempDir(QStringLiteral("hang"));
    const QString pidFile = folder + QStringLiteral("/pid");
    // Deaf to a polite termination, and with a child of its own.
    const QByteArray body = "trap '' TERM\nprintf '{\"partial\":'\necho $$ > '" + pidFile.toUtf8() +
                            "'\nsleep 30 &\necho $! >> '" + pidFile.toUtf8() + "'\nwait\n";
    ProcessRunner runner;
    runner.mapProgram(ProfilerBluetoothReport::kProgram, writeScript(folder, body));
    EXPECT_EQ(ProfilerBluetoothReport(runner).read(0.3), QByteArray("{\"partial\":"));

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> pids = file.readAll().trimmed().split('\n');
    ASSERT_EQ(pids.size(), 2);
    // The profiler itself is reaped; what it started is ended too.
    EXPECT_EQ(::kill(pid_t(pids[0].toInt()), 0), -1);
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(goneWithin(pids[1], 5));
}
