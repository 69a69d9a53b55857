#include "kit/services/files/safety_policy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariantMap>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/core/places.h"
#include "platform/core/property_list.h"

namespace vantrel {
namespace {

using Permission = SafetyPolicy::Permission;

// A small Mac-like machine inside the test home: the policy refuses /tmp and
// /var, so nothing here lives there. "@" is this root, "~" the user's home.
class SafetyPolicyTable : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = QFileInfo(testing::makeTempDir("machine")).canonicalFilePath();
        home = root + "/Users/me";
        for (const char* dir : {"System/Library/Core", "private/etc", "Volumes/Disk", "Users/me/Library/Caches/sub",
                                "Users/me/Library/Keychains", "Users/me/Library/Mobile Documents", "Users/me/Library/Logs",
                                "Users/me/.Trash", "Users/me/Downloads/Doc.rtfd", "Users/me/Documents/Secret.app",
                                "Users/me/Desktop", "Users/me/Pictures", "Users/me/Applications", "Users/me/projects",
                                "Applications/Folder"}) {
            QDir().mkpath(root + "/" + dir);
        }
        for (const char* file : {"System/Library/Core/x", "Volumes/Disk/file.txt", "Users/me/Library/Caches/sub/x.cache",
                                 "Users/me/Library/Keychains/login.keychain", "Users/me/Library/Mobile Documents/doc.txt",
                                 "Users/me/.Trash/old.txt", "Users/me/Downloads/file.zip", "Users/me/Downloads/Doc.rtfd/TXT.rtf",
                                 "Users/me/Documents/report.pdf", "Users/me/Desktop/note.txt", "Users/me/projects/a.txt",
                                 "Applications/readme.txt"}) {
            touch(root + "/" + file);
        }
        makeApp(root + "/Applications/Foo.app", "com.example.foo");
        makeApp(root + "/Applications/Vantrel.app", "com.vantrel.Vantrel");
        makeApp(root + "/Applications/Safari.app", "com.apple.Safari");
        makeApp(root + "/Applications/Shouting.app", "COM.APPLE.Loud");
        makeApp(root + "/Applications/FirstPiece.app", "apple.tools");
        makeApp(root + "/Applications/ThirdPiece.app", "com.example.apple");
        makeApp(root + "/Applications/EmptyPieces.app", "..apple..x");
        makeApp(root + "/Applications/Xcode.app", "com.example.xcode");
        makeApp(root + "/Applications/Sys.app", "com.example.sys");
        makeApp(root + "/Applications/Team.app", "com.example.team");
        makeApp(root + "/Applications/Platform0.app", "com.example.p0");
        makeApp(root + "/Applications/NoPlist.app", QString());
        makeApp(root + "/Applications/Outer.app", "com.example.outer");
        makeApp(root + "/Applications/Outer.app/Contents/Helpers/Inner.app", "com.example.inner");
        makeApp(root + "/Volumes/Disk/Tool.app", "com.example.tool");
        makeApp(root + "/Users/me/Downloads/Thing.app", "com.example.thing");
        makeApp(root + "/Users/me/Applications/Mine.app", "com.example.mine");

        link("/etc/hosts", "Users/me/Downloads/to-etc");
        link(root + "/Users/me/Documents/report.pdf", "Users/me/Downloads/to-docs");
        link(root + "/Users/me/Downloads/file.zip", "Users/me/.Trash/link-to-download");
        link(root + "/Users/me/projects/a.txt", "Users/me/Library/Keychains/escape");
        link(root + "/Users/me", "Users/me/Library/Caches/link-to-home");
        link(root + "/Users/me/Documents", "Users/me/Downloads/linkdir");
        link(root + "/System/Library/Core/x", "Users/me/Downloads/to-system");
        link(root + "/Applications/Foo.app", "Users/me/Downloads/Linked.app");
        link(root + "/Users/me/Documents/Secret.app", "Applications/Evil.app");
        link(root + "/Users/me/nowhere", "Users/me/Downloads/dangling");
        link(root + "/Users/me", "homelink");
    }

    static void touch(const QString& path) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    static void makeApp(const QString& path, const QString& identifier) {
        QDir().mkpath(path + "/Contents/MacOS");
        if (identifier.isEmpty()) return;
        QFile file(path + "/Contents/Info.plist");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plist::toXml(QVariantMap{{"CFBundleIdentifier", identifier}}));
    }
    static void link(const QString& target, const QString& at) { ASSERT_TRUE(QFile::link(target, root + "/" + at)); }

    static QString expand(const QString& path) {
        if (path.startsWith("@")) return root + path.mid(1);
        if (path.startsWith("~")) return home + path.mid(1);
        return path;
    }

    static SafetyPolicy::Options options(const QString& forHome) {
        SafetyPolicy::Options o = SafetyPolicy::Options::forHome(forHome);
        o.systemRoots << root + "/System" << root + "/private";
        o.applicationsFolders << root + "/Applications";
        o.ownBundleID = "com.vantrel.Vantrel";
        o.signingInformation = [](const QString& path) -> std::optional<SafetyPolicy::SigningInformation> {
            const QString name = QFileInfo(path).fileName();
            if (name == "Xcode.app") return SafetyPolicy::SigningInformation{std::nullopt, QString("59GAB85EFG")};
            if (name == "Sys.app") return SafetyPolicy::SigningInformation{14, std::nullopt};
            if (name == "Team.app") return SafetyPolicy::SigningInformation{std::nullopt, QString("ABCDE12345")};
            if (name == "Platform0.app") return SafetyPolicy::SigningInformation{0, std::nullopt};
            return std::nullopt;
        };
        return o;
    }

    static inline QString root;
    static inline QString home;
};

TEST_F(SafetyPolicyTable, PathByPermission) {
    SafetyPolicy policy(options(home));
    struct Case {
        const char* path;
        bool standard, appUninstall, userPicked;
    };
    const Case cases[] = {
        // System folders and the root.
        {"/", false, false, false},
        {"/System/Library/Foo", false, false, false},
        {"/private/tmp/x", false, false, false},
        {"/tmp", false, false, false},
        {"/opt/homebrew/bin/x", false, false, false},
        {"/usr/bin/ls", false, false, false},
        {"/Library/Caches/x", false, false, false},
        {"@/System/Library/Core/x", false, false, false},
        {"@/private/etc", false, false, false},
        // Applications.
        {"@/Applications/Foo.app", false, true, false},
        {"@/Applications/Foo.app/Contents/Info.plist", false, false, false},
        {"@/Applications/Vantrel.app", false, false, false},    // the app itself
        {"@/Applications/Safari.app", false, false, false},     // "apple" second piece
        {"@/Applications/Shouting.app", false, false, false},   // in any case
        {"@/Applications/FirstPiece.app", false, false, false}, // "apple" first piece
        {"@/Applications/EmptyPieces.app", false, false, false},
        {"@/Applications/ThirdPiece.app", false, true, false},
        {"@/Applications/Xcode.app", false, false, false},      // Apple's team
        {"@/Applications/Sys.app", false, false, false},        // part of the system
        {"@/Applications/Team.app", false, true, false},
        {"@/Applications/Platform0.app", false, true, false},
        {"@/Applications/NoPlist.app", false, true, false},
        {"@/Applications/Outer.app/Contents/Helpers/Inner.app", false, false, false},
        {"@/Applications/Folder", false, false, false},
        {"@/Applications/readme.txt", false, false, false},
        {"@/Applications", false, false, false},
        // Other volumes.
        {"@/Volumes/Disk/file.txt", false, false, false},
        {"@/Volumes/Disk/Tool.app", false, true, false},
        {"@/Volumes/Disk/Tool.app/Contents", false, false, false},
        // The home folder.
        {"~", false, false, false},
        {"~/Library", false, false, false},
        {"~/Library/Caches", false, false, false},
        {"~/Library/Logs", false, false, false},
        {"~/Library/Caches/sub", true, true, true},
        {"~/Library/Caches/sub/x.cache", true, true, true},
        {"~/Downloads", false, false, false},
        {"~/Downloads/file.zip", true, true, true},
        {"~/Pictures", false, false, false},
        {"~/Applications", false, false, false},
        {"~/Applications/Mine.app", true, true, true},
        {"~/Documents", false, false, false},
        {"~/Documents/report.pdf", false, false, true},
        {"~/Desktop/note.txt", false, false, true},
        {"~/Desktop", false, false, false},
        {"~/Library/Keychains", false, false, false},
        {"~/Library/Keychains/login.keychain", false, false, false},
        {"~/Library/Mobile Documents/doc.txt", false, false, false},
        {"~/.Trash", false, false, false},
        {"~/.Trash/old.txt", false, false, false},
        {"~/projects/a.txt", true, true, true},
        {"~/Downloads/Doc.rtfd", true, true, true},
        {"~/Downloads/Doc.rtfd/TXT.rtf", false, false, false},  // inside a document package
        {"~/Downloads/Thing.app", true, true, true},
        {"~/Downloads/Thing.app/Contents/Info.plist", false, false, false},
        {"~/Documents/Secret.app", false, false, true},
        // Whole folder names and exact letter case.
        {"~/Library/Keychainsfoo", true, true, true},
        {"~/Documentsx/a", true, true, true},
        {"~/documents/a", true, true, true},
        {"~/Downloads/../Documents/report.pdf", false, false, true},
        // Symbolic links: judged where they point and where they stand.
        {"~/Downloads/to-etc", false, false, false},
        {"~/Downloads/to-docs", false, false, true},
        {"~/Downloads/linkdir/report.pdf", false, false, true},
        {"~/Downloads/to-system", false, false, false},
        {"~/Library/Caches/link-to-home", false, false, false},
        {"~/.Trash/link-to-download", false, false, false},
        {"~/Library/Keychains/escape", false, false, false},
        {"~/Downloads/Linked.app", false, true, false},
        {"@/Applications/Evil.app", false, false, false},
        {"~/Downloads/dangling", true, true, true},
    };
    for (const Case& c : cases) {
        const QString path = expand(c.path);
        EXPECT_EQ(policy.mayDelete(path, Permission::standard), c.standard) << c.path << " standard";
        EXPECT_EQ(policy.mayDelete(path, Permission::appUninstall), c.appUninstall) << c.path << " appUninstall";
        EXPECT_EQ(policy.mayDelete(path, Permission::userPicked), c.userPicked) << c.path << " userPicked";
    }
}

TEST_F(SafetyPolicyTable, ResolvedPathFromTheCaller) {
    SafetyPolicy policy(options(home));
    // The caller's resolved path is used as the target...
    EXPECT_TRUE(policy.mayDelete(home + "/Downloads/file.zip", Permission::standard, home + "/Downloads/file.zip"));
    EXPECT_FALSE(policy.mayDelete(home + "/Downloads/file.zip", Permission::standard, QString("/etc/hosts")));
    // ...but a link still counts where it stands.
    EXPECT_FALSE(policy.mayDelete(home + "/.Trash/link-to-download", Permission::standard,
                                  home + "/Downloads/file.zip"));
    EXPECT_FALSE(policy.mayDelete(QString(), Permission::userPicked));
}

TEST_F(SafetyPolicyTable, HomeReachedThroughALinkIsResolved) {
    SafetyPolicy policy(options(root + "/homelink"));
    EXPECT_EQ(policy.homePath(), home);
    EXPECT_TRUE(policy.mayDelete(home + "/Downloads/file.zip", Permission::standard));
    EXPECT_TRUE(policy.mayDelete(root + "/homelink/Downloads/file.zip", Permission::standard));
    EXPECT_FALSE(policy.mayDelete(root + "/homelink/Documents/report.pdf", Permission::standard));
    EXPECT_FALSE(policy.mayDelete(root + "/homelink/Downloads", Permission::userPicked));
    EXPECT_FALSE(policy.mayDelete(root + "/homelink", Permission::userPicked));
}

TEST_F(SafetyPolicyTable, AppProtectionQuestions) {
    SafetyPolicy policy(options(home));
    EXPECT_TRUE(policy.isProtectedApp(root + "/Applications/Vantrel.app"));
    EXPECT_TRUE(policy.isProtectedApp(root + "/Applications/Safari.app"));
    EXPECT_TRUE(policy.isProtectedApp(root + "/Applications/Sys.app"));
    EXPECT_FALSE(policy.isProtectedApp(root + "/Applications/Foo.app"));
    EXPECT_FALSE(policy.isProtectedApp(root + "/Applications/NoPlist.app"));
    EXPECT_TRUE(policy.isSignedByApple(root + "/Applications/Xcode.app"));
    EXPECT_FALSE(policy.isSignedByApple(root + "/Applications/Team.app"));
    EXPECT_FALSE(policy.isSignedByApple(root + "/Applications/Platform0.app"));
    EXPECT_TRUE(policy.isInsidePackage(root + "/Applications/Foo.app/Contents/Info.plist"));
    EXPECT_FALSE(policy.isInsidePackage(root + "/Applications/Foo.app")); // the path itself is not tested
    EXPECT_TRUE(policy.isPackage(root + "/Applications/Foo.app"));
    EXPECT_FALSE(policy.isPackage(root + "/Applications/Folder"));
    EXPECT_FALSE(policy.isPackage(root + "/Applications/missing.app"));
    EXPECT_FALSE(policy.isInsidePackage("/"));
    EXPECT_FALSE(policy.isInsidePackage("relative"));
}

TEST(SafetyPolicy, WithoutAnOwnIdentifierNoBundleCountsAsTheApp) {
    SafetyPolicy::Options o = SafetyPolicy::Options::forHome(testing::makeTempDir("home"));
    o.bundleIdentifier = [](const QString&) { return std::optional<QString>(); };
    SafetyPolicy policy(o);
    EXPECT_FALSE(policy.isProtectedApp("/Applications/Any.app"));
}

TEST(SafetyPolicy, PackageCacheAsksOnceAndStaysBounded) {
    std::atomic<int> asked{0};
    SafetyPolicy::Options o = SafetyPolicy::Options::forHome(testing::makeTempDir("home"));
    o.packageProbe = [&](const QString& folder) {
        ++asked;
        return folder.endsWith(".pkg");
    };
    SafetyPolicy policy(o);
    EXPECT_TRUE(policy.isPackage("/x/a.pkg"));
    EXPECT_TRUE(policy.isPackage("/x/a.pkg"));
    EXPECT_EQ(asked, 1);

    // Many threads over the same folders: answers stay right.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                const QString folder = QString("/t/%1/f%2%3").arg(t).arg(i).arg(i % 2 ? ".pkg" : "");
                if (policy.isPackage(folder) != folder.endsWith(".pkg")) ++wrong;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0);

    // Past the limit the cache is emptied, so an early answer is asked again.
    for (int i = 0; i <= SafetyPolicy::kPackageCacheLimit; ++i) policy.isPackage(QString("/fill/%1").arg(i));
    const int before = asked;
    EXPECT_TRUE(policy.isPackage("/x/a.pkg"));
    EXPECT_EQ(asked, before + 1);
}

TEST(SafetyPolicy, PermissionJsonForm) {
    const std::pair<SafetyPolicy::Permission, const char*> cases[] = {
        {Permission::standard, "\"standard\""},
        {Permission::appUninstall, "\"appUninstall\""},
        {Permission::userPicked, "\"userPicked\""},
    };
    for (const auto& [permission, text] : cases) {
        EXPECT_EQ(json::Json(permission).dump(), text);
        EXPECT_EQ(json::Json::parse(text).get<Permission>(), permission);
    }
    for (const char* bad : {"\"Standard\"", "\"\"", "1", "null", "\"uninstall\""}) {
        EXPECT_THROW(json::Json::parse(bad).get<Permission>(), nlohmann::json::exception) << bad;
    }
}

class FakePlaces final : public Places {
public:
    explicit FakePlaces(QString home) : m_home(std::move(home)) {}
    QString path(Place place) const override {
        switch (place) {
        case Place::home: return m_home;
        case Place::applicationSupport: return m_home + "/.local/share";
        case Place::caches: return m_home + "/.cache";
        case Place::logs: return m_home + "/.local/state";
        case Place::preferences: return m_home + "/.config";
        case Place::trash: return m_home + "/.local/share/Trash/files";
        case Place::userLibrary: return simulatedRoot() + "/Users/me/Library";
        case Place::applications: return simulatedRoot() + "/Applications";
        case Place::userApplications: return m_home + "/Applications";
        case Place::systemLibrary: return simulatedRoot() + "/Library";
        case Place::desktop: return m_home + "/Desktop";
        case Place::documents: return m_home + "/Documents";
        case Place::downloads: return m_home + "/Downloads";
        case Place::pictures: return m_home + "/Pictures";
        case Place::movies: return m_home + "/Videos";
        case Place::music: return m_home + "/Music";
        case Place::runtime: return m_home + "/run";
        }
        return {};
    }
    QString resolveMacPath(const QString& macPath) const override {
        if (macPath == "~/Library/Caches") return path(Place::caches);
        if (macPath.startsWith("~/Library")) return path(Place::userLibrary) + macPath.mid(9);
        if (macPath.startsWith("~/")) return m_home + macPath.mid(1);
        return simulatedRoot() + macPath;
    }
    QString simulatedRoot() const override { return m_home + "/.local/share/VantrelSimMac"; }

private:
    QString m_home;
};

TEST(SafetyPolicy, StandardOptionsCoverThisMachinesStandIns) {
    const QString home = testing::makeTempDir("standard-home");
    FakePlaces places(home);
    const QString sim = places.simulatedRoot();
    SimCodeSignatures signatures(json::Json::parse(R"({"/Applications/Pages.app": {"teamIdentifier": "9JA89QQLNQ"}})"),
                                 &places);
    SafetyPolicy policy(SafetyPolicy::standardOptions(places, "com.vantrel.Vantrel", &signatures));
    QDir().mkpath(sim + "/Applications/Pages.app/Contents");
    QDir().mkpath(sim + "/Applications/Foo.app/Contents");
    QDir().mkpath(sim + "/Applications/Own.app/Contents");
    {
        QFile own(sim + "/Applications/Own.app/Contents/Info.plist");
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write(plist::toBinary(QVariantMap{{"CFBundleIdentifier", "com.vantrel.Vantrel"}}));
    }
    struct Case {
        QString path;
        bool standard, appUninstall, userPicked;
    };
    const Case cases[] = {
        {home + "/.cache", false, false, false},
        {home + "/.cache/someapp/blob", true, true, true},
        {home + "/.local", false, false, false},
        {home + "/.local/share", false, false, false},
        {home + "/.config", false, false, false},
        {home + "/.local/share/Trash", false, false, false},
        {home + "/.local/share/Trash/files/x", false, false, false},
        {home + "/.local/share/Trash/info/x.trashinfo", false, false, false},
        {home + "/.local/share/keyrings/login.keyring", false, false, false},
        {home + "/.ssh/id_ed25519", false, false, false},
        {home + "/Videos", false, false, false},
        {home + "/Documents/a.txt", false, false, true},
        {home + "/Downloads/a.zip", true, true, true},
        {sim + "/Applications/Foo.app", false, true, false},
        {sim + "/Applications/Own.app", false, false, false},
        {sim + "/Applications/Pages.app", false, false, false}, // signed by Apple's team
        {sim + "/Applications/Foo.app/Contents", false, false, false},
        {sim + "/Library/Preferences/x.plist", false, false, false},
        {sim + "/System/Library/x", false, false, false},
        {sim + "/Users/me/Library/Keychains/login.keychain", false, false, false},
        {sim + "/Users/me/Library", false, false, false},
        {"/proc/1/exe", false, false, false},
        {"/sys/kernel", false, false, false},
        {"/Applications/Bar.app", false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(policy.mayDelete(c.path, Permission::standard), c.standard) << c.path.toStdString() << " standard";
        EXPECT_EQ(policy.mayDelete(c.path, Permission::appUninstall), c.appUninstall)
            << c.path.toStdString() << " appUninstall";
        EXPECT_EQ(policy.mayDelete(c.path, Permission::userPicked), c.userPicked)
            << c.path.toStdString() << " userPicked";
    }
}

} // namespace
} // namespace vantrel
