#include "platform/system/folder_access.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/core/places.h"

namespace vantrel {
namespace {

TEST(FullDiskAccessState, FromScenario) {
    auto state = FullDiskAccessState::fromScenario(
        json::Json::parse(R"({"granted": true, "protectedPaths": ["~/Library/Mail", 3, "/x"]})"));
    EXPECT_TRUE(state.granted);
    EXPECT_EQ(state.protectedPaths, (QStringList{"~/Library/Mail", "/x"}));

    state = FullDiskAccessState::fromScenario(json::Json::parse(R"({"granted": "yes", "protectedPaths": {}})"));
    EXPECT_FALSE(state.granted);
    EXPECT_TRUE(state.protectedPaths.isEmpty());

    state = FullDiskAccessState::fromScenario(json::Json());
    EXPECT_FALSE(state.granted);
    EXPECT_TRUE(state.protectedPaths.isEmpty());
}

class HomePlaces final : public Places {
public:
    explicit HomePlaces(QString home) : m_home(std::move(home)) {}
    QString path(Place) const override { return m_home; }
    QString resolveMacPath(const QString& macPath) const override {
        return macPath.startsWith("~/") ? m_home + "/mac/" + macPath.mid(2) : m_home + "/root" + macPath;
    }
    QString simulatedRoot() const override { return m_home + "/root"; }

private:
    QString m_home;
};

TEST(SimFolderAccess, RefusesProtectedFoldersUntilGranted) {
    const QString home = testing::makeTempDir("fda");
    for (const char* dir : {"mac/Library/Mail/V10", "mac/Library/Safari", "root/Library/Sealed", "plain"}) {
        QDir().mkpath(home + "/" + dir);
    }
    QFile file(home + "/plain/file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    HomePlaces places(home);
    SimFolderAccess access(FullDiskAccessState{false, {"~/Library/Mail", "/Library/Sealed", home + "/plain/inner"}},
                           &places);
    struct Case {
        QString path;
        FolderListing denied, granted;
    };
    const Case cases[] = {
        {home + "/mac/Library/Mail", FolderListing::denied, FolderListing::listed},
        {home + "/mac/Library/Mail/V10", FolderListing::denied, FolderListing::listed},
        {home + "/root/Library/Sealed", FolderListing::denied, FolderListing::listed},
        {home + "/mac/Library/Safari", FolderListing::listed, FolderListing::listed},
        {home + "/mac/Library/Messages", FolderListing::noSuchFolder, FolderListing::noSuchFolder},
        {home + "/plain", FolderListing::listed, FolderListing::listed},
        {home + "/plain/file", FolderListing::denied, FolderListing::denied}, // not a folder
        {home + "/plain/inner", FolderListing::noSuchFolder, FolderListing::noSuchFolder},
    };
    for (const Case& c : cases) EXPECT_EQ(access.listFolder(c.path), c.denied) << c.path.toStdString();
    access.setGranted(true);
    for (const Case& c : cases) EXPECT_EQ(access.listFolder(c.path), c.granted) << c.path.toStdString();
}

TEST(SimFolderAccess, ALinkIntoAProtectedFolderIsRefusedToo) {
    const QString home = testing::makeTempDir("fda");
    QDir().mkpath(home + "/mac/Library/Messages");
    ASSERT_TRUE(QFile::link(home + "/mac/Library/Messages", home + "/shortcut"));
    HomePlaces places(home);
    SimFolderAccess access(FullDiskAccessState{false, {"~/Library/Messages"}}, &places);
    EXPECT_EQ(access.listFolder(home + "/shortcut"), FolderListing::denied);
}

} // namespace
} // namespace vantrel
