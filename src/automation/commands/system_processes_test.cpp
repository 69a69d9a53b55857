#include "automation/commands/system_processes.h"

#include "automation/commands/energy_command.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;

TEST(ProcProcessTable, ListsThisProcessWithItsParentAndName) {
    ProcProcessTable table;
    const auto ids = table.allProcessIDs();
    EXPECT_NE(std::find(ids.begin(), ids.end(), ::getpid()), ids.end());
    EXPECT_EQ(table.parentID(::getpid()), ::getppid());
    EXPECT_FALSE(table.name(::getpid()).isEmpty());
    EXPECT_FALSE(table.parentID(0));
    EXPECT_TRUE(table.name(999'999'999).isEmpty());
}

TEST(ProcProcessTable, ExistenceCountsOtherUsersProcessesAndNeverGroups) {
    ProcProcessTable table;
    EXPECT_TRUE(table.exists(::getpid()));
    EXPECT_TRUE(table.exists(1)); // init: another user's unless the tests run as root
    EXPECT_FALSE(table.exists(0));
    EXPECT_FALSE(table.exists(-1));
    EXPECT_FALSE(table.exists(999'999'999));
}

TEST(SpawnChild, RunsAnArgumentVectorAndReportsItsStatus) {
    QString error;
    auto child = spawnChild({"/usr/bin/env", "--", "sh", "-c", "exit 3", "ignored; exit 9"}, &error);
    ASSERT_TRUE(child) << error.toStdString();
    ProcProcessTable table;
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
