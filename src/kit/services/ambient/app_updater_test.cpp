#include "kit/services/ambient/app_updater.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/devices/sim_update_framework.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(AppUpdater, StartsOnceAndMirrorsTheFrameworkAtOnce) {
    VirtualMainLoop loop;
    SimUpdateFramework framework(loop);
    const QDateTime earlier = loop.clock().now().addDays(-1);
    framework.setLastUpdateCheckDate(earlier);
    AppUpdater updater(framework, {});
    EXPECT_FALSE(updater.canCheckForUpdates());
    EXPECT_FALSE(updater.lastCheck());
    EXPECT_EQ(framework.startCount(), 0) << "made without starting";

    updater.start();
    updater.start();
    EXPECT_EQ(framework.startCount(), 1);
    EXPECT_EQ(framework.observationCount(), 2u);
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(updater.lastCheck(), earlier);
}

TEST(AppUpdater, FollowsChecksAndFinishedCycles) {
    VirtualMainLoop loop;
    SimUpdateFramework framework(loop);
    AppUpdater updater(framework, {});
    updater.start();
    updater.controller().checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates()) << "a check is under way";
    loop.advance(5);
    loop.runPending();
    EXPECT_TRUE(updater.canCheckForUpdates());
    const QDateTime firstCheck = *updater.lastCheck();

    // A cycle that ended with an error still refreshes both values.
    loop.advance(60);
    framework.finishCycle(QStringLiteral("The update feed could not be reached."));
    EXPECT_EQ(updater.lastCheck(), loop.clock().now());
    EXPECT_NE(updater.lastCheck(), firstCheck);
}

TEST(AppUpdater, SettingsLiveInTheFramework) {
    VirtualMainLoop loop;
    SimUpdateFramework framework(loop);
    AppUpdater updater(framework, {});
    updater.setChecksAutomatically(false);
    updater.setDownloadsAutomatically(true);
    EXPECT_FALSE(framework.automaticallyChecksForUpdates());
    EXPECT_TRUE(framework.automaticallyDownloadsUpdates());
    framework.setAutomaticallyChecksForUpdates(true);
    EXPECT_TRUE(updater.checksAutomatically());
    EXPECT_TRUE(updater.downloadsAutomatically());
}

TEST(AppUpdater, VersionText) {
    const QString version = QStringLiteral("CFBundleShortVersionString");
    const QString build = QStringLiteral("CFBundleVersion");
    struct Case {
        QVariantMap info;
        const char* text;
    };
    const Case cases[] = {
        {{{version, QStringLiteral("2.4")}, {build, QStringLiteral("187")}}, "2.4 (187)"},
        {{{version, QStringLiteral("3.0")}}, "3.0 (?)"},
        {{}, "? (?)"},
        {{{version, 3}, {build, QStringLiteral("9")}}, "? (9)"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppUpdater::versionText(c.info), QString::fromUtf8(c.text));
}
