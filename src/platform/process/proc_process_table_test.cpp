#include "platform/process/proc_process_table.h"

#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// A listening TCP socket on an ephemeral port; closed with the object.
struct Listener {
    int fd = -1;
    std::uint16_t port = 0;
    explicit Listener(bool loopback) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(loopback ? INADDR_LOOPBACK : INADDR_ANY);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) return;
        socklen_t length = sizeof address;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

TEST(ProcfsProcessTable, ReadsAChildAsTheKernelShowsIt) {
    QTemporaryDir folder;
    QProcess child;
    child.setWorkingDirectory(folder.path());
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = std::int32_t(child.processId());
    const ProcfsProcessTable table;

    const auto list = table.processes();
    ASSERT_TRUE(list);
    auto row = std::find_if(list->begin(), list->end(), [&](const ProcessEntry& e) { return e.pid == pid; });
    ASSERT_NE(row, list->end());
    EXPECT_EQ(row->ppid, ::getpid());
    EXPECT_EQ(row->uid, ::getuid());
    // Whole seconds from the boot time and the start ticks: within a tick's rounding of now.
    EXPECT_NEAR(double(row->started), double(QDateTime::currentSecsSinceEpoch()), 2.0);
    EXPECT_EQ(table.parentProcessId(pid), ::getpid());
    EXPECT_EQ(table.currentUser(), ::getuid());

    ASSERT_TRUE(table.executablePath(pid));
    EXPECT_TRUE(table.executablePath(pid)->endsWith(QStringLiteral("/sleep")));
    EXPECT_EQ(table.arguments(pid), QStringList({QStringLiteral("/bin/sleep"), QStringLiteral("30")}));
    EXPECT_EQ(table.workingDirectory(pid), QDir(folder.path()).canonicalPath());
    ASSERT_TRUE(table.cpuSeconds(pid));
    EXPECT_GE(*table.cpuSeconds(pid), 0.0);

    child.kill();
    child.waitForFinished();
    EXPECT_FALSE(table.executablePath(pid));
    EXPECT_FALSE(table.cpuSeconds(pid));
}

TEST(ProcfsProcessTable, FindsThisProcessesListeningSockets) {
    const Listener loopback(true);
    const Listener any(false);
    ASSERT_NE(loopback.port, 0);
    ASSERT_NE(any.port, 0);
    const ProcfsProcessTable table;
    const auto ports = table.listeningPorts(::getpid());
    EXPECT_NE(std::find(ports.begin(), ports.end(), ListeningPort{loopback.port, true}), ports.end());
    EXPECT_NE(std::find(ports.begin(), ports.end(), ListeningPort{any.port, false}), ports.end());
    EXPECT_TRUE(table.listeningPorts(0).empty());
}

TEST(ProcfsProcessTable, CountsProcessorTimeOfABusyProcess) {
    const ProcfsProcessTable table;
    const double before = table.cpuSeconds(::getpid()).value_or(-1);
    // Spin until this process has used 0.3 s of processor time, however busy the machine is.
    const std::clock_t start = std::clock();
    volatile double x = 0;
    while (double(std::clock() - start) / CLOCKS_PER_SEC < 0.3) x = x + 1;
    EXPECT_GT(table.cpuSeconds(::getpid()).value_or(-1), before + 0.2);
}

namespace vantrel {
namespace {

// Stopping and continuing a child as Battery Care's Pause does; never pid 1 or less.
TEST(ProcfsProcessTable, SignalsStopAndContinueAChild) {
    QProcess child;
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted());
    const auto pid = std::int32_t(child.processId());
    ProcfsProcessTable table;
    auto state = [pid] {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) return QChar();
        const QByteArray line = f.readAll();
        const int close = line.lastIndexOf(')');
        return close < 0 ? QChar() : QChar::fromLatin1(line.at(close + 2));
    };
    auto waitFor = [&](QChar wanted) {
        for (int i = 0; i < 200 && state() != wanted; ++i) QThread::msleep(5);
        return state();
    };
    ASSERT_TRUE(table.sendSignal(pid, SIGSTOP));
    EXPECT_EQ(waitFor(QLatin1Char('T')), QLatin1Char('T'));
    ASSERT_TRUE(table.sendSignal(pid, SIGCONT));
    EXPECT_EQ(waitFor(QLatin1Char('S')), QLatin1Char('S'));
    EXPECT_FALSE(table.sendSignal(1, SIGSTOP));
    EXPECT_FALSE(table.sendSignal(0, SIGSTOP));
    EXPECT_FALSE(table.sendSignal(-1, SIGSTOP));
    child.kill();
    child.waitForFinished();
}

} // namespace
} // namespace vantrel
