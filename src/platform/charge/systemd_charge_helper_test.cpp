// The app's view of the helper installed by pkexec under systemd.
#include "platform/charge/systemd_charge_helper.h"

#include "kit/testing/test_environment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vantrel {
namespace {

struct SystemdChargeHelperTest : ::testing::Test {
    QString root = testing::makeTempDir("systemd-root");
    ChargeHelperInstallPaths paths{root};
    std::vector<QStringList> runs;
    int answer = 0;
    const QString helper = QCoreApplication::applicationFilePath(); // any executable stands for it
    SystemdChargeHelperService service{paths, helper, QStringLiteral("/opt/Vantrel/Vantrel"), QStringLiteral("/usr/bin/pkexec"),
                                       [this](const QString& program, const QStringList& arguments) {
                                           runs.push_back(QStringList{program} + arguments);
                                           return answer;
                                       }};
    void touch(const QString& path) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(SystemdChargeHelperTest, StatusIsTheUnitFileAndItsEnabledLink) {
    EXPECT_EQ(service.status(), ChargeHelperService::Status::notRegistered);
    touch(paths.socketUnit);
    EXPECT_EQ(service.status(), ChargeHelperService::Status::requiresApproval) << "installed, not enabled";
    QDir().mkpath(QFileInfo(paths.enabledLink).path());
    ASSERT_TRUE(QFile::link(paths.socketUnit, paths.enabledLink));
    EXPECT_EQ(service.status(), ChargeHelperService::Status::enabled);
    EXPECT_EQ(service.socketPath(), QStringLiteral("/run/vantrel-charge-helper/helper.sock"));
    EXPECT_EQ(service.helperUid(), 0u);
}

TEST_F(SystemdChargeHelperTest, InstallingRunsTheHelpersInstallerThroughPkexecAndReadsItsAnswer) {
    struct Row {
        int status;
        std::optional<int> code;
    };
    for (const Row& row : {Row{0, std::nullopt}, Row{126, 11}, Row{12, 12}, Row{6, 6}, Row{127, 1}, Row{-2, 6}, Row{1, 1}}) {
        answer = row.status;
        const auto error = service.registerHelper();
        EXPECT_EQ(error ? std::optional(error->code) : std::nullopt, row.code) << row.status;
        if (error) {
            EXPECT_FALSE(error->description.isEmpty());
        }
    }
    EXPECT_EQ(runs.front(), (QStringList{"/usr/bin/pkexec", helper, "--install", "/opt/Vantrel/Vantrel"}));
}

TEST_F(SystemdChargeHelperTest, RemovalAsksTheInstalledCopyAndNothingWhenNothingIsInstalled) {
    EXPECT_FALSE(service.unregisterHelper());
    EXPECT_TRUE(runs.empty());
    touch(paths.socketUnit);
    touch(paths.program);
    QFile::setPermissions(paths.program, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(service.unregisterHelper());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.front(), (QStringList{"/usr/bin/pkexec", paths.program, "--uninstall"}));
    answer = 126;
    EXPECT_EQ(service.unregisterHelper()->code, 11);
}

TEST_F(SystemdChargeHelperTest, OnlyAFolderChainOwnedByRootAndClosedToOthersIsTrusted) {
    EXPECT_TRUE(isInRootOwnedPlace(QStringLiteral("/usr/bin")));
    const QString open = testing::makeTempDir("open");
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_FALSE(isInRootOwnedPlace(open));
    EXPECT_FALSE(isInRootOwnedPlace(open + "/missing"));
}

TEST_F(SystemdChargeHelperTest, TheMachineRunnerGivesTheExitStatusOrMinusTwo) {
    const auto run = SystemdChargeHelperService::machineRunner();
    EXPECT_EQ(run(QStringLiteral("/bin/sh"), {"-c", "exit 12"}), 12);
    EXPECT_EQ(run(root + "/no-such-program", {}), -2);
}

} // namespace
} // namespace vantrel
