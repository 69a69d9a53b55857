#include "automation/commands/system_processes.h"

#include "automation/commands/energy_command.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;

TEST(ProcCommandProcessTable, ListsThisProcessWithItsParentAndName) {
    ProcCommandProcessTable table;
    const auto ids = table.allProcessIDs();
    EXPECT_NE(std::find(ids.begin(), ids.end(), ::getpid()), ids.end());
    EXPECT_EQ(table.parentID(::getpid()), ::getppid());
    EXPECT_FALSE(table.name(::getpid()).isEmpty());
    EXPECT_FALSE(table.parentID(0));
    EXPECT_TRUE(table.name(999'999'999).isEmpty());
}

TEST(ProcCommandProcessTable, ExistenceCountsOtherUsersProcessesAndNeverGroups) {
    ProcCommandProcessTable table;
    EXPECT_TRUE(table.exists(::getpid()));
    EXPECT_TRUE(table.exists(1)); // init: another user's unless the tests run as root
    EXPECT_FALSE(table.exists(0));
    EXPECT_FALSE(table.exists(-1));
    EXPECT_FALSE(table.exists(999'999'999));
}

// Run as root, pid 1 is our own user's; a child that gives up root looks at
// its root-owned parent instead, so "no permission to signal" is exercised.
TEST(ProcCommandProcessTable, AProcessOfAnotherUserIsAlive) {
    if (::geteuid() != 0) GTEST_SKIP() << "pid 1 already covers another user's process";
    ProcCommandProcessTable table;
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        if (::kill(parent, 0) == 0) ::_exit(4); // still allowed: the check proves nothing
        ::_exit(table.exists(parent) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SpawnChild, RunsAnArgumentVectorAndReportsItsStatus) {
    QString error;
    auto child = spawnChild({"/usr/bin/env", "--", "sh", "-c", "exit 3", "ignored; exit 9"}, &error);
    ASSERT_TRUE(child) << error.toStdString();
    ProcCommandProcessTable table;
    EXPECT_EQ(processTree(::getpid(), table).size() >= 2, true);
    while (child->isRunning()) ::usleep(1000);
    EXPECT_EQ(child->exitStatus(), 3);
    EXPECT_FALSE(child->isRunning());

    auto killed = spawnChild({"/usr/bin/env", "--", "sh", "-c", "kill -TERM $$"}, &error);
    ASSERT_TRUE(killed);
    while (killed->isRunning()) ::usleep(1000);
    EXPECT_EQ(killed->exitStatus(), 128 + 15);

    EXPECT_FALSE(spawnChild({"/no/such/program"}, &error));
    EXPECT_FALSE(error.isEmpty());
}
