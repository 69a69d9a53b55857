#include "platform/process/proc_folder.h"

#include "kit/testing/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(ProcFolder, ReadsThisProcessAsTheKernelShowsIt) {
    const ProcFolder proc;
    const std::optional<ProcStat> stat = proc.stat(::getpid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->parentPid, ::getppid());
    EXPECT_EQ(stat->session, ::getsid(0));
    EXPECT_EQ(stat->processGroup, ::getpgrp());
    EXPECT_GT(stat->startTicks, 0);
    EXPECT_EQ(proc.parentPid(::getpid()), ::getppid());
    EXPECT_EQ(proc.owner(::getpid()), ::getuid());
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    ASSERT_TRUE(proc.executableBytes(::getpid()));
    EXPECT_EQ(QFile::decodeName(*proc.executableBytes(::getpid())), own);
    EXPECT_EQ(selfExecutable(), own);
    EXPECT_EQ(QFileInfo(selfExecutableLink()).canonicalFilePath(), own);
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(proc.commandLine(::getpid()).value(0))).fileName(),
              QFileInfo(own).fileName());
    EXPECT_EQ(proc.name(::getpid()), QFileInfo(own).fileName().left(15));
    const std::vector<std::int64_t> ids = proc.processIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), std::int64_t(::getpid())), ids.end());
}

TEST(ProcFolder, ProcessesThatAreGoneOrImpossibleGiveNothing) {
    const ProcFolder proc;
    for (std::int64_t pid : {std::int64_t(0), std::int64_t(-5), std::int64_t(1) << 40}) {
        EXPECT_FALSE(proc.statFields(pid)) << pid;
        EXPECT_FALSE(proc.stat(pid)) << pid;
        EXPECT_FALSE(proc.parentPid(pid)) << pid;
        EXPECT_FALSE(proc.executableBytes(pid)) << pid;
        EXPECT_FALSE(proc.owner(pid)) << pid;
        EXPECT_TRUE(proc.name(pid).isEmpty()) << pid;
        EXPECT_TRUE(proc.commandLine(pid).isEmpty()) << pid;
    }
}

TEST(ProcFolder, NamesWithSpacesAndParenthesesAndArgumentsWithSpaces) {
    const QString root = vantrel::testing::makeTempDir("proc");
    // The fields follow the last ')', whatever the name holds.
    write(root + "/77/stat", "77 (a) b) (c) S 12 77 77 34817 77 4194560 1 0 0 0 5 6 0 0 20 0 1 0 4242 0 0\n");
    write(root + "/77/cmdline", QByteArray("/opt/my app/run\0--flag\0two words\0", 33));
    write(root + "/78/stat", "78 (short) Z 77\n");
    write(root + "/self/stat", "1 (x) S 0\n");
    write(root + "/notapid/stat", "1 (x) S 0\n");
    const ProcFolder proc(root);
    const std::optional<ProcStat> stat = proc.stat(77);
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->state, 'S');
    EXPECT_EQ(stat->parentPid, 12);
    EXPECT_TRUE(stat->leadsSession(77));
    EXPECT_TRUE(stat->hasTerminal());
    EXPECT_EQ(stat->userTicks, 5);
    EXPECT_EQ(stat->systemTicks, 6);
    EXPECT_EQ(stat->startTicks, 4242);
    EXPECT_EQ(proc.commandLine(77), QByteArrayList({"/opt/my app/run", "--flag", "two words"}));
    // A truncated line still has a parent, but not a whole stat record.
    EXPECT_EQ(proc.parentPid(78), 77);
    EXPECT_FALSE(proc.stat(78));
    std::vector<std::int64_t> ids = proc.processIds();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::int64_t>{77, 78}));
}
