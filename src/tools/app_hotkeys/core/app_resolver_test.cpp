#include "tools/app_hotkeys/core/app_resolver.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/apps/launch_services.h"
#include "platform/windows/sim_windows.h"
#include "tools/app_hotkeys/core/app_bookmark.h"
#include "tools/app_hotkeys/core/app_hotkeys_test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace vantrel {
namespace {

using testing::makeBundle;

class ListedApps final : public LaunchServices {
public:
    std::map<QString, QStringList> paths;
    QStringList applicationPaths(const QString& id) const override { return paths.count(id) ? paths.at(id) : QStringList(); }
    void openApplication(const QString&, const AppOpenConfiguration&, std::function<void(Result<WorkspaceApp, AppOpenError>)>) override {}
    void revealInFileViewer(const QString&) override {}
};

struct Tree {
    QString root = testing::makeTempDir(QStringLiteral("resolver"));
    ListedApps ls;
    ResolverPlaces places;
    Tree() {
        places.launchServices = &ls;
        places.searchFolders = {root + QStringLiteral("/Applications"), root + QStringLiteral("/Applications/Utilities"),
                                root + QStringLiteral("/home/Applications")};
        places.trash = root + QStringLiteral("/Trash/files");
        for (const QString& f : places.searchFolders) QDir().mkpath(f);
    }
    QString bundle(const QString& relative, const QString& id) { return makeBundle(root + QLatin1Char('/') + relative, id); }
};

AppTarget targetFor(const QString& id, const QString& path, std::optional<QByteArray> bookmark = std::nullopt) {
    return AppTarget{id, path, QStringLiteral("App"), std::move(bookmark)};
}

TEST(AppResolver, ResolvesByBookmarkThenPathThenTheRegister) {
    Tree t;
    const QString id = QStringLiteral("com.example.editor");
    const QString moved = t.bundle(QStringLiteral("Applications/Editor.app"), id);
    const QString other = t.bundle(QStringLiteral("home/Applications/Editor.app"), id);
    const QString trashed = t.bundle(QStringLiteral("Trash/files/Editor.app"), id);
    const QString dotTrash = t.bundle(QStringLiteral("Volume/.Trash/Editor.app"), id);
    const QString replaced = t.bundle(QStringLiteral("Applications/Replaced.app"), QStringLiteral("com.example.other"));
    const QString gone = t.root + QStringLiteral("/Gone.app");

    struct Case {
        const char* what;
        AppTarget target;
        QStringList registered;
        Resolution expected;
    };
    const std::vector<Case> cases = {
        {"the bookmark's app wins over other copies", targetFor(id, gone, AppBookmark::create(other)), {moved, other},
         Resolution::found(other)},
        {"a bookmark to a replaced app: the path next", targetFor(id, moved, AppBookmark::create(replaced)), {},
         Resolution::found(moved)},
        {"a bookmark into the Trash is not used", targetFor(id, gone, AppBookmark::create(trashed)), {trashed, moved},
         Resolution::found(moved)},
        {"a copy below a .Trash folder never counts", targetFor(id, dotTrash), {dotTrash}, Resolution::missing()},
        {"two copies, both remembered places broken: ambiguous, sorted", targetFor(id, gone), {other, moved},
         Resolution::ambiguous({moved, other})},
        {"the same copy with . and .. counts once", targetFor(id, gone),
         {moved, t.root + QStringLiteral("/Applications/./Utilities/../Editor.app")}, Resolution::found(moved)},
        {"no copy anywhere", targetFor(id, gone), {}, Resolution::missing()},
        {"a copy with another identifier is not this app", targetFor(id, replaced), {replaced}, Resolution::missing()},
    };
    for (const Case& c : cases) {
        t.ls.paths[id] = c.registered;
        EXPECT_EQ(AppResolver::resolve(c.target, t.places), c.expected) << c.what;
    }
}

TEST(AppResolver, ListsInstalledAppsOnceInTheFindersOrder) {
    Tree t;
    const QString apps = t.places.searchFolders[0];
    t.bundle(QStringLiteral("Applications/App 10.app"), QStringLiteral("a.ten"));
    t.bundle(QStringLiteral("Applications/App 2.app"), QStringLiteral("a.two"));
    t.bundle(QStringLiteral("Applications/Utilities/Console.app"), QStringLiteral("a.console"));
    t.bundle(QStringLiteral("Applications/Group/Inner.app"), QStringLiteral("a.inner"));
    t.bundle(QStringLiteral("Applications/Group/Deeper/Nested.app"), QStringLiteral("a.nested"));
    t.bundle(QStringLiteral("Applications/.Hidden.app"), QStringLiteral("a.hidden"));
    t.bundle(QStringLiteral("Applications/NoID.app"), QString());
    QFile::link(apps + QStringLiteral("/App 2.app"), t.places.searchFolders[2] + QStringLiteral("/Link.app"));
    const QString extra = t.bundle(QStringLiteral("Elsewhere/Extra.app"), QStringLiteral("a.extra"));

    const auto list = AppResolver::installedApps(t.places.searchFolders, {extra, apps + QStringLiteral("/App 10.app")});
    QStringList names, paths;
    for (const auto& app : list) names << app.name;
    EXPECT_EQ(names, (QStringList{"App 2", "App 10", "Console", "Extra", "Inner"}));
    // Utilities is listed both as a folder of /Applications and as a search folder: once.
    EXPECT_EQ(list[1].path, apps + QStringLiteral("/App 10.app"));
    EXPECT_EQ(list[0].bundleID, QStringLiteral("a.two"));
}

TEST(AppResolver, PicksTheRunningCopyAtTheResolvedPlace) {
    VirtualMainLoop loop;
    SimWindows ws(loop);
    SimWindows::AppSpec first{.pid = 10, .name = "Editor", .bundleIdentifier = "com.example.editor"};
    first.bundlePath = QStringLiteral("/A/Editor.app");
    SimWindows::AppSpec second = first;
    second.pid = 11;
    second.bundlePath = QStringLiteral("/B/Editor.app");
    ws.addApp(first);
    ws.addApp(second);
    const AppTarget t = targetFor(QStringLiteral("com.example.editor"), QString());
    EXPECT_EQ(AppResolver::runningApp(t, QStringLiteral("/B/./Editor.app"), ws)->pid, 11);
    EXPECT_EQ(AppResolver::runningApp(t, QStringLiteral("/C/Editor.app"), ws)->pid, 10);
    EXPECT_EQ(AppResolver::runningApp(t, std::nullopt, ws)->pid, 10);
    EXPECT_FALSE(AppResolver::runningApp(targetFor(QStringLiteral("x"), {}), std::nullopt, ws));
}

} // namespace
} // namespace vantrel
