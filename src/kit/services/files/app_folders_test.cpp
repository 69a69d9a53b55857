#include "kit/services/files/app_folders.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <gtest/gtest.h>

#include "kit/testing/test_environment.h"
#include "platform/core/places.h"
#include "platform/core/property_list.h"

namespace vantrel {
namespace {

class FakePlaces final : public Places {
public:
    QString path(Place place) const override {
        switch (place) {
        case Place::applicationSupport: return "/h/data";
        case Place::caches: return "/h/cache";
        case Place::logs: return "/h/state";
        default: return "/h/other";
        }
    }
    QString resolveMacPath(const QString& macPath) const override { return macPath; }
    QString simulatedRoot() const override { return "/h/sim"; }
};

TEST(AppFolders, ReleaseIdentifierUsesTheVantrelFolder) {
    FakePlaces places;
    AppFolders folders(places, QString("com.vantrel.Vantrel"), "com.vantrel.Vantrel");
    EXPECT_EQ(folders.applicationSupport(), "/h/data/Vantrel");
    EXPECT_EQ(folders.logs(), "/h/state/Vantrel");
    EXPECT_EQ(folders.caches(), "/h/cache/Vantrel");
    EXPECT_EQ(folders.bundleID(), QString("com.vantrel.Vantrel"));
}

TEST(AppFolders, OtherIdentifiersGetSeparateTestCopyFolders) {
    FakePlaces places;
    struct Case {
        std::optional<QString> id;
        QString support;
    };
    const Case cases[] = {
        {QString("com.vantrel.Vantrel.dev"), "/h/data/Vantrel Test Copies/com.vantrel.Vantrel.dev"},
        {QString("my app/β"), "/h/data/Vantrel Test Copies/my-app--"},
        {std::nullopt, "/h/data/Vantrel Test Copies/no bundle ID"},
        {QString(""), "/h/data/Vantrel Test Copies/no bundle ID"},
        // Never ".." or "." as a folder: that would climb out of the test copies.
        {QString(".."), "/h/data/Vantrel Test Copies/no bundle ID"},
        {QString("."), "/h/data/Vantrel Test Copies/no bundle ID"},
        {QString("../.."), "/h/data/Vantrel Test Copies/..-.."},
        {QString("com.vantrel.vantrel"), "/h/data/Vantrel Test Copies/com.vantrel.vantrel"},
    };
    for (const Case& c : cases) {
        AppFolders folders(places, c.id, "com.vantrel.Vantrel");
        EXPECT_EQ(folders.applicationSupport(), c.support) << c.id.value_or("<none>").toStdString();
        EXPECT_TRUE(folders.caches().startsWith("/h/cache/Vantrel Test Copies/"));
    }
}

TEST(AppFolders, ReleaseIdentifierIsTheBuildConstant) {
    EXPECT_EQ(AppFolders::releaseBundleIdentifier(), "com.vantrel.Vantrel");
}

TEST(AppFolders, SafeName) {
    const std::pair<QString, QString> cases[] = {
        {"com.Example-App.42", "com.Example-App.42"},
        {"my app/β", "my-app--"},
        {"", "no bundle ID"},
        {".", "no bundle ID"},
        {"...", "no bundle ID"},
        {" ", "-"},
        {"a..b", "a..b"},
        {"e\u0301x", "-x"},              // one character of two code points: one hyphen
        {"\U0001F600z", "-z"},           // a surrogate pair counts once
        {"\U0001F44D\U0001F3FD", "-"},   // emoji with a skin-tone modifier
        {"a_b:c", "a-b-c"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(AppFolders::safeName(input), expected) << input.toStdString();
    }
}

TEST(AppFolders, OwnMenuBarItemNames) {
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"Vantrel Menu Bar Stats", QString("Menu Bar Stats")},
        {"Vantrel Menu Bar Stats CPU", QString("Menu Bar Stats")},
        {"Vantrel Audio Switcher", QString("Audio Control")},
        {"Vantrel Display Control 2", QString("Display Control")},
        {"VantrelCalendar", QString("Menu Bar Calendar")},
        {"VantrelClock-Paris", QString("Menu Bar Calendar: Clock")},
        {"VantrelClock", std::nullopt},
        {"Vantrel", std::nullopt},
        {"vantrel menu bar stats", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(AppFolders::ownMenuBarItemName(title), expected) << title.toStdString();
    }
}

class EnclosingBundle : public ::testing::Test {
protected:
    QString root = testing::makeTempDir("bundles");

    QString makeApp(const QString& name, const QVariant& info) {
        const QString app = root + "/" + name;
        QDir().mkpath(app + "/Contents/MacOS");
        QFile exe(app + "/Contents/MacOS/Vantrel");
        exe.open(QIODevice::WriteOnly);
        exe.close();
        if (info.isValid()) {
            QFile plistFile(app + "/Contents/Info.plist");
            plistFile.open(QIODevice::WriteOnly);
            plistFile.write(plist::toBinary(info));
        }
        return app;
    }
};

TEST_F(EnclosingBundle, ExecutableReachedThroughALinkTakesTheBundleIdentifier) {
    const QString app = makeApp("Vantrel.app", QVariantMap{{"CFBundleIdentifier", "com.vantrel.Vantrel"}});
    const QString link = root + "/vantrel";
    ASSERT_TRUE(QFile::link(app + "/Contents/MacOS/Vantrel", link));
    EXPECT_EQ(AppFolders::enclosingAppBundleID(link), QString("com.vantrel.Vantrel"));
    EXPECT_EQ(AppFolders::detectBundleID(std::nullopt, link), QString("com.vantrel.Vantrel"));
    // The main bundle's own identifier wins when there is one.
    EXPECT_EQ(AppFolders::detectBundleID(QString("com.other"), link), QString("com.other"));
}

TEST_F(EnclosingBundle, NoIdentifierCases) {
    const QString plain = makeApp("Tools", QVariantMap{{"CFBundleIdentifier", "com.x"}});
    EXPECT_EQ(AppFolders::enclosingAppBundleID(plain + "/Contents/MacOS/Vantrel"), std::nullopt);

    const QString noPlist = makeApp("NoPlist.app", QVariant());
    EXPECT_EQ(AppFolders::enclosingAppBundleID(noPlist + "/Contents/MacOS/Vantrel"), std::nullopt);

    const QString noKey = makeApp("NoKey.app", QVariantMap{{"CFBundleName", "x"}});
    EXPECT_EQ(AppFolders::enclosingAppBundleID(noKey + "/Contents/MacOS/Vantrel"), std::nullopt);

    const QString array = makeApp("Array.app", QVariantList{1, 2});
    EXPECT_EQ(AppFolders::enclosingAppBundleID(array + "/Contents/MacOS/Vantrel"), std::nullopt);

    EXPECT_EQ(AppFolders::enclosingAppBundleID(root + "/missing/Contents/MacOS/x"), std::nullopt);
    EXPECT_EQ(AppFolders::detectBundleID(std::nullopt, QString()), std::nullopt);

    // Such a build keeps its data in the "no bundle ID" test-copy folder.
    FakePlaces places;
    AppFolders folders(places, AppFolders::detectBundleID(std::nullopt, plain + "/Contents/MacOS/Vantrel"),
                       "com.vantrel.Vantrel");
    EXPECT_EQ(folders.applicationSupport(), "/h/data/Vantrel Test Copies/no bundle ID");
}

TEST_F(EnclosingBundle, FoldersDoNotChangeWhenTheBundleChangesOnDisk) {
    const QString app = makeApp("Dev.app", QVariantMap{{"CFBundleIdentifier", "com.dev.one"}});
    FakePlaces places;
    AppFolders folders(places, AppFolders::enclosingAppBundleID(app + "/Contents/MacOS/Vantrel"),
                       "com.vantrel.Vantrel");
    const QString before = folders.applicationSupport();
    QFile plistFile(app + "/Contents/Info.plist");
    ASSERT_TRUE(plistFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    plistFile.write(plist::toBinary(QVariantMap{{"CFBundleIdentifier", "com.dev.two"}}));
    plistFile.close();
    EXPECT_EQ(folders.applicationSupport(), before);
    EXPECT_EQ(before, "/h/data/Vantrel Test Copies/com.dev.one");
}

} // namespace
} // namespace vantrel
