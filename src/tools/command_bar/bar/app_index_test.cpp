#include "tools/command_bar/bar/app_index.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

void makeBundle(const QString& path, const std::optional<QString>& bundleID = std::nullopt) {
    QDir().mkpath(path + "/Contents");
    if (!bundleID) return;
    QFile plist(path + "/Contents/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write(QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>%1</string></dict></plist>\n")
                    .arg(*bundleID)
                    .toUtf8());
}

QStringList names(const std::vector<AppIndex::App>& apps) {
    QStringList out;
    for (const auto& a : apps) out << a.name;
    return out;
}

TEST(AppIndex, WalksOneLevelListsALinkedCopyOnceAndAlwaysAddsFinder) {
    QTemporaryDir tmp;
    const QString apps = tmp.path() + "/Applications", system = tmp.path() + "/System/Applications";
    makeBundle(apps + "/Visual Studio Code.app", QString("com.microsoft.VSCode"));
    makeBundle(apps + "/Utilities/Wi-Fi Explorer.app");
    makeBundle(apps + "/Utilities/Deeper/Hidden.app");
    makeBundle(apps + "/Tool.app", QString("com.example.Tool"));
    makeBundle(apps + "/App 10.app");
    makeBundle(apps + "/App 9.app");
    makeBundle(system + "/Real.app", QString("com.example.Real"));
    QDir().mkpath(apps);
    ASSERT_TRUE(QFile::link(system + "/Real.app", apps + "/Linked.app"));
    makeBundle(tmp.path() + "/CoreServices/Finder.app", QString("com.apple.finder"));

    const auto found = AppIndex::scan({apps, system, tmp.path() + "/missing"}, tmp.path() + "/CoreServices/Finder.app");
    EXPECT_EQ(names(found), (QStringList{"App 9", "App 10", "Finder", "Linked", "Tool", "Visual Studio Code", "Wi-Fi Explorer"}));
    const auto vsc = std::find_if(found.begin(), found.end(), [](const auto& a) { return a.name == "Visual Studio Code"; });
    EXPECT_EQ(AppIndex::keywords(*vsc), (QStringList{"VSC", "VSCode"}));
    const auto wfe = std::find_if(found.begin(), found.end(), [](const auto& a) { return a.name == "Wi-Fi Explorer"; });
    EXPECT_EQ(AppIndex::keywords(*wfe), QStringList{"WFE"});
    const auto tool = std::find_if(found.begin(), found.end(), [](const auto& a) { return a.name == "Tool"; });
    EXPECT_EQ(AppIndex::keywords(*tool), QStringList{"Tool"});
    EXPECT_EQ(AppIndex::displayName("/x/My.application.app"), "My.application");
    EXPECT_EQ(AppIndex::displayName("/x/Fast.app.Runner.app"), "Fast.app.Runner");
}

TEST(AppIndex, ReadsAtMostOnceAMinuteOffTheMainThread) {
    QTemporaryDir tmp;
    makeBundle(tmp.path() + "/One.app");
    VirtualMainLoop loop;
    int walks = 0;
    AppIndex index(loop, {tmp.path()}, tmp.path() + "/Finder.app", [&walks](std::function<void()> work) {
        ++walks;
        work();
    });
    index.refreshIfNeeded();
    EXPECT_TRUE(index.apps().empty()); // the answer comes back through the main loop
    loop.runPending();
    EXPECT_EQ(index.apps().size(), 2u);
    loop.advance(30);
    index.refreshIfNeeded();
    EXPECT_EQ(walks, 1);
    loop.advance(31);
    index.refreshIfNeeded();
    EXPECT_EQ(walks, 2);
    const auto commands = index.commands([](const QString&) {});
    EXPECT_TRUE(commands[0].onlyWhenSearched);
    EXPECT_EQ(commands[0].subtitle, QString("Application"));
}

} // namespace
} // namespace vantrel
