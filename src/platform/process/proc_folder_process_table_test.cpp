// The desktop's process table against real processes this test starts.
#include "platform/process/proc_folder_process_table.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// Waits up to two seconds for the process folder to show `done`.
bool settles(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done()) return true;
        QThread::msleep(10);
    }
    return done();
}

} // namespace

TEST(ProcFolderProcessTable, ParentsComeFromTheKernelAlongAChainOfRealProcesses) {
    const ProcFolderProcessTable table;
    // This process starts a shell that starts a sleeper and reports its id.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!; wait")});
    ASSERT_TRUE(shell.waitForStarted());
    ASSERT_TRUE(shell.waitForReadyRead(5000));
    const std::int32_t sleeper = shell.readLine().trimmed().toInt();
    const auto shellPid = std::int32_t(shell.processId());
    ASSERT_GT(sleeper, 0);

    EXPECT_EQ(table.parentProcessId(sleeper), shellPid);
    EXPECT_EQ(table.parentProcessId(shellPid), std::int32_t(::getpid()));
    EXPECT_EQ(table.parentProcessId(std::int32_t(::getpid())), std::int32_t(::getppid()));
    EXPECT_FALSE(table.hasResponsibilityLookup());
    EXPECT_LE(table.responsibleProcessId(sleeper), 0);

    ::kill(sleeper, SIGKILL);
    shell.waitForFinished();
    EXPECT_TRUE(settles([&] { return !table.parentProcessId(sleeper); }));
}

TEST(ProcFolderProcessTable, GoneZombieAndImpossibleProcessesHaveNoParent) {
    const ProcFolderProcessTable table;
    // A child that ended and isn't reaped yet: a zombie, whose parent link means nothing now.
    const pid_t zombie = ::fork();
    if (zombie == 0) ::_exit(0);
    ASSERT_GT(zombie, 0);
    EXPECT_TRUE(settles([&] {
        const auto stat = ProcFolder().stat(zombie);
        return stat && stat->state == 'Z';
    }));
    EXPECT_FALSE(table.parentProcessId(zombie));
    ASSERT_EQ(::waitpid(zombie, nullptr, 0), zombie);
    EXPECT_FALSE(table.parentProcessId(zombie)); // reaped: gone

    for (const std::int32_t pid : {0, -1, std::numeric_limits<std::int32_t>::max()}) EXPECT_FALSE(table.parentProcessId(pid)) << pid;
}
