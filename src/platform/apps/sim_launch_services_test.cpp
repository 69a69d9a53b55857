#include "platform/apps/sim_launch_services.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/apps/app_bundles.h"
#include "platform/core/property_list.h"
#include "platform/windows/sim_windows.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QString bundle(const QString& path, const QString& id) {
    QDir().mkpath(path + QStringLiteral("/Contents"));
    QFile f(path + QStringLiteral("/Contents/Info.plist"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plist::toBinary(QVariantMap{{QStringLiteral("CFBundleIdentifier"), id}}));
    return path;
}

struct Opened {
    std::optional<Result<WorkspaceApp, AppOpenError>> result;
};

TEST(SimLaunchServices, RegistersBundlesOfTheFoldersAndTheScenario) {
    VirtualMainLoop loop;
    SimWindows ws(loop);
    const QString root = testing::makeTempDir(QStringLiteral("ls"));
    const QString top = bundle(root + QStringLiteral("/Apps/Notes.app"), QStringLiteral("com.example.notes"));
    const QString nested = bundle(root + QStringLiteral("/Apps/Group/Notes.app"), QStringLiteral("com.example.notes"));
    bundle(root + QStringLiteral("/Apps/Group/Deeper/Notes.app"), QStringLiteral("com.example.notes"));
    bundle(root + QStringLiteral("/Apps/Other.app"), QStringLiteral("com.example.other"));
    SimLaunchServices ls(loop, ws, {root + QStringLiteral("/Apps")});
    ls.addEntry({QStringLiteral("com.example.notes"), QStringLiteral("/Volumes/X/Notes.app"), QStringLiteral("Notes")});
    EXPECT_EQ(ls.applicationPaths(QStringLiteral("com.example.notes")),
              (QStringList{QStringLiteral("/Volumes/X/Notes.app"), nested, top}));
    EXPECT_EQ(readAppBundle(top)->bundleIdentifier, QStringLiteral("com.example.notes"));
}

TEST(SimLaunchServices, OpensAnAppThatFinishesLaunchingOrFails) {
    VirtualMainLoop loop;
    SimWindows ws(loop);
    SimLaunchServices ls(loop, ws);
    ls.addEntry({QStringLiteral("com.example.slow"), QStringLiteral("/A/Slow.app"), QStringLiteral("Slow"), {.delay = 1.0}});
    ls.addEntry({QStringLiteral("com.example.bad"), QStringLiteral("/A/Bad.app"), QStringLiteral("Bad"), {.fails = "Damaged."}});

    Opened slow, bad;
    ls.openApplication(QStringLiteral("/A/Slow.app"), {.activates = false}, [&](auto r) { slow.result = r; });
    ls.openApplication(QStringLiteral("/A/Bad.app"), {}, [&](auto r) { bad.result = r; });
    loop.runPending();
    ASSERT_TRUE(bad.result);
    EXPECT_EQ(bad.result->error().failureReason, QStringLiteral("Damaged."));
    EXPECT_FALSE(slow.result);
    loop.advance(1.0);
    ASSERT_TRUE(slow.result && *slow.result);
    const auto pid = slow.result->value().pid;
    EXPECT_FALSE(ws.workspaceApp(pid)->finishedLaunching);
    loop.advance(SimLaunchServices::kFinishLaunchingAfter);
    EXPECT_TRUE(ws.workspaceApp(pid)->finishedLaunching);
    EXPECT_FALSE(ws.frontmostProcessId()); // opened without activation

    // No new instance: a second open brings the running one forward.
    Opened again;
    ls.openApplication(QStringLiteral("/A/Slow.app"), {}, [&](auto r) { again.result = r; });
    loop.runPending();
    EXPECT_EQ(again.result->value().pid, pid);
    EXPECT_EQ(ws.frontmostProcessId(), pid);
    ls.revealInFileViewer(QStringLiteral("/A/Slow.app"));
    EXPECT_EQ(ls.revealed(), QStringList{QStringLiteral("/A/Slow.app")});
}

} // namespace
} // namespace vantrel
