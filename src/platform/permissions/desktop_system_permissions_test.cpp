#include "platform/permissions/desktop_system_permissions.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel {
namespace {

constexpr PermissionTopic kAllTopics[] = {
    PermissionTopic::accessibility, PermissionTopic::screenCapture, PermissionTopic::listenEvent,
    PermissionTopic::systemAudio,   PermissionTopic::events,        PermissionTopic::reminders,
    PermissionTopic::microphone,    PermissionTopic::camera,        PermissionTopic::speechRecognition,
    PermissionTopic::batteryHelper};

class DesktopPermissionsTest : public ::testing::Test {
protected:
    DesktopPermissionFacts facts(bool x11) const { return {x11, dev, sys}; }
    void touch(const QString& path, QFile::Permissions permissions) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("80\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    }
    static bool isRoot() { return ::geteuid() == 0; } // root may open anything

    QString dev = vantrel::testing::makeTempDir("dev");
    QString sys = vantrel::testing::makeTempDir("sys");
};

TEST_F(DesktopPermissionsTest, OnX11WindowsScreenAndKeysAreGrantedAndEverySentenceSaysWhy) {
    DesktopSystemPermissions x11(facts(true));
    EXPECT_TRUE(x11.isAccessibilityTrusted());
    EXPECT_TRUE(x11.preflightScreenCapture());
    EXPECT_TRUE(x11.preflightListenEvent());
    EXPECT_TRUE(x11.requestScreenCaptureAccess());
    EXPECT_TRUE(x11.requestListenEventAccess());
    EXPECT_EQ(x11.systemAudioAccess(), SystemAudioAccess::granted);
    for (PrivacyService service : {PrivacyService::events, PrivacyService::reminders, PrivacyService::microphone,
                                   PrivacyService::camera, PrivacyService::speechRecognition})
        EXPECT_EQ(x11.authorizationStatus(service), 3);
    for (PermissionTopic topic : kAllTopics) EXPECT_FALSE(x11.detail(topic).isEmpty()) << int(topic);
    EXPECT_TRUE(x11.detail(PermissionTopic::accessibility).contains("nothing to allow"));
    EXPECT_TRUE(x11.detail(PermissionTopic::speechRecognition).startsWith("Linux has no such permission"));
}

TEST_F(DesktopPermissionsTest, WithoutX11OtherAppsWindowsScreenAndKeysAreNotAllowed) {
    DesktopSystemPermissions other(facts(false));
    EXPECT_FALSE(other.isAccessibilityTrusted());
    EXPECT_FALSE(other.preflightScreenCapture());
    EXPECT_FALSE(other.requestListenEventAccess());
    EXPECT_FALSE(other.requestSystemAudioAccess([] { FAIL() << "nothing to ask"; }));
}

TEST_F(DesktopPermissionsTest, TheCameraIsWhatTheAccountMayOpen) {
    DesktopSystemPermissions permissions(facts(true));
    EXPECT_EQ(permissions.detail(PermissionTopic::camera), "This computer has no camera.");
    touch(dev + "/video0", QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(permissions.authorizationStatus(PrivacyService::camera), 3);
    if (isRoot()) GTEST_SKIP() << "root may open any device";
    touch(dev + "/video0", {});
    EXPECT_EQ(permissions.authorizationStatus(PrivacyService::camera), 2);
    bool answer = true;
    permissions.requestAccess(PrivacyService::camera, [&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer);
    EXPECT_TRUE(permissions.detail(PermissionTopic::camera).contains("video group"));
}

TEST_F(DesktopPermissionsTest, TheChargeHelperIsInstalledWhenTheAccountMaySetTheChargeLimit) {
    DesktopSystemPermissions permissions(facts(true));
    EXPECT_EQ(permissions.batteryHelperInstallState(), BatteryHelperInstallState::notInstalled);
    EXPECT_EQ(permissions.detail(PermissionTopic::batteryHelper), "This battery offers no charge limit.");
    const QString threshold = sys + "/class/power_supply/BAT0/charge_control_end_threshold";
    touch(threshold, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(permissions.batteryHelperInstallState(), BatteryHelperInstallState::installed);
    if (isRoot()) GTEST_SKIP() << "root may write any file";
    touch(threshold, QFile::ReadOwner);
    EXPECT_EQ(permissions.batteryHelperInstallState(), BatteryHelperInstallState::notInstalled);
    EXPECT_TRUE(permissions.detail(PermissionTopic::batteryHelper).contains("administrator"));
}

TEST_F(DesktopPermissionsTest, AnInstalledHelpersOwnStateWinsOverTheChargeLimitsModes) {
    auto f = facts(true);
    BatteryHelperInstallState state = BatteryHelperInstallState::needsApproval;
    f.helperState = [&state] { return state; };
    DesktopSystemPermissions permissions(f);
    EXPECT_EQ(permissions.batteryHelperInstallState(), BatteryHelperInstallState::needsApproval);
    state = BatteryHelperInstallState::installed;
    EXPECT_EQ(permissions.batteryHelperInstallState(), BatteryHelperInstallState::installed);
}

} // namespace
} // namespace vantrel
