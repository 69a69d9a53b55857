// Installing the helper into a folder standing for the machine's root.
#include "helper/helper_install.h"

#include "kit/testing/test_environment.h"
#include "platform/charge/polkit_charge.h"
#include "shared/charge/charge_vocabulary.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

struct HelperInstallTest : ::testing::Test {
    QString root = testing::makeTempDir("install-root");
    ChargeHelperInstallPaths paths{root};
    PolkitChargeAuthority authority{nullptr, paths.rightsFile, paths.policyFile};
    QStringList systemctlCalls;
    int systemctlStatus = 0;
    Systemctl systemctl = [this](const QStringList& arguments) {
        systemctlCalls << arguments.join(' ');
        return systemctlStatus;
    };
    // Any executable stands for the app; this test program for the helper.
    const QString app = QCoreApplication::applicationFilePath();

    static QString read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(HelperInstallTest, InstallsTheProgramUnitsRightsAndAppAndEnablesTheSocket) {
    ASSERT_EQ(installChargeHelper(paths, app, app, authority, systemctl), installDone);
    EXPECT_TRUE(QFileInfo(paths.program).isExecutable());
    EXPECT_EQ(QFileInfo(paths.program).size(), QFileInfo(app).size());
    EXPECT_EQ(read(paths.appRecord).trimmed(), app);
    EXPECT_EQ(QFileInfo(paths.appRecord).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    EXPECT_TRUE(read(paths.socketUnit).contains("ListenStream=/run/vantrel-charge-helper/helper.sock\n"));
    EXPECT_TRUE(read(paths.serviceUnit).contains("ExecStart=/usr/local/libexec/vantrel/VantrelChargeHelper\n"))
        << "the unit names the machine's path, never the install root";
    for (ChargeRight right : kChargeRights) EXPECT_TRUE(authority.definition(rawValue(right))) << rawValue(right).toStdString();
    EXPECT_TRUE(read(paths.policyFile).contains(rawValue(ChargeRight::system).toLower()));
    EXPECT_EQ(systemctlCalls, (QStringList{"daemon-reload", "enable --now vantrel-charge-helper.socket"}));

    // The same app again: already installed, nothing run.
    systemctlCalls.clear();
    EXPECT_EQ(installChargeHelper(paths, app, app, authority, systemctl), installAlreadyDone);
    EXPECT_TRUE(systemctlCalls.isEmpty());

    ASSERT_EQ(uninstallChargeHelper(paths, authority, systemctl), installDone);
    for (const QString& path : {paths.program, paths.socketUnit, paths.serviceUnit, paths.appRecord, paths.rightsFile, paths.policyFile})
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    EXPECT_EQ(systemctlCalls.first(), "disable --now vantrel-charge-helper.socket vantrel-charge-helper.service");
}

TEST_F(HelperInstallTest, RefusesAnAppThatIsNotAnExecutableFileAndReportsAFailingServiceManager) {
    for (const QString& bad : QStringList{"relative/Vantrel", root + "/missing", root})
        EXPECT_EQ(installChargeHelper(paths, app, bad, authority, systemctl), installAppNotFound) << bad.toStdString();
    EXPECT_FALSE(QFileInfo::exists(paths.program));
    systemctlStatus = 1;
    EXPECT_EQ(installChargeHelper(paths, app, app, authority, systemctl), installFailed);
}

} // namespace
} // namespace vantrel
