#include "kit/services/ambient/responsible_process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace vantrel;

namespace {
pid_t answersZero(pid_t) { return 0; }
pid_t answersMinusOne(pid_t) { return -1; }
pid_t answersParent(pid_t) { return 42; }
} // namespace

TEST(ResponsibleProcess, ResponsiblePidBelowOneIsNone) {
    EXPECT_EQ(ResponsibleProcess::responsiblePID(100, answersZero), std::nullopt);
    EXPECT_EQ(ResponsibleProcess::responsiblePID(100, answersMinusOne), std::nullopt);
    EXPECT_EQ(ResponsibleProcess::responsiblePID(100, answersParent), 42);
    EXPECT_EQ(ResponsibleProcess::responsiblePID(100, nullptr), std::nullopt);
    // This system has no such function: nobody is responsible for anybody.
    EXPECT_EQ(ResponsibleProcess::responsiblePID(::getpid()), std::nullopt);
}

TEST(ResponsibleProcess, ExecutablePathOfLiveAndMissingProcesses) {
    const auto own = ResponsibleProcess::executablePath(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(QFileInfo(*own).canonicalFilePath(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(ResponsibleProcess::executablePath(0), std::nullopt);
    EXPECT_EQ(ResponsibleProcess::executablePath(-5), std::nullopt);
    EXPECT_EQ(ResponsibleProcess::executablePath(0x3FFFFFFF), std::nullopt);
}

TEST(ResponsibleProcess, InvalidUtf8InAPathIsReplacedNotDropped) {
    EXPECT_EQ(ResponsibleProcess::decodePath(QByteArray("/opt/caf\xe9/app")), QStringLiteral("/opt/caf\uFFFD/app"));
    EXPECT_EQ(ResponsibleProcess::decodePath(QByteArray("/opt/caf\xc3\xa9")), QStringLiteral("/opt/caf\u00e9"));
}
