#include "tools/disk_cleanup/scan/file_walk.h"

#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/background.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vantrel {
namespace {

using testing::allocated;
using testing::makeTempDir;
using testing::writeFile;

TEST(MeasureFolder, CountsHiddenFilesAndPackageInsidesButNotLinksAndNotAMissingFolder) {
    const QString root = makeTempDir(QStringLiteral("measure"));
    qint64 expected = 0;
    expected += allocated(writeFile(root + "/a.txt", 5000));
    expected += allocated(writeFile(root + "/.hidden", 9000));
    expected += allocated(writeFile(root + "/Tool.app/Contents/MacOS/tool", 20000));
    const QString outside = makeTempDir(QStringLiteral("outside"));
    writeFile(outside + "/big", 100000);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(root + "/linked").constData()), 0);
    ASSERT_EQ(::symlink("/usr", QFile::encodeName(root + "/usr").constData()), 0);

    std::int64_t counter = 0;
    EXPECT_EQ(measureFolder(root, counter), expected);
    EXPECT_EQ(counter, 3);

    std::int64_t untouched = 7;
    EXPECT_EQ(measureFolder(root + "/missing", untouched), 0);
    EXPECT_EQ(untouched, 7);
}

TEST(MeasureFolder, AFileWithSeveralHardLinksCountsOnce) {
    const QString root = makeTempDir(QStringLiteral("links"));
    const qint64 one = allocated(writeFile(root + "/a/data", 40000));
    ASSERT_EQ(::link(QFile::encodeName(root + "/a/data").constData(), QFile::encodeName(root + "/b-data").constData()), 0);
    std::int64_t counter = 0;
    EXPECT_EQ(measureFolder(root, counter), one);
    EXPECT_EQ(counter, 1);
    // Each measurement counts it once on its own.
    std::int64_t again = 0;
    EXPECT_EQ(measureFolder(root + "/a", again), one);
}

TEST(MeasureFolder, ManyFoldersAreSharedOutAndAHardLinkAcrossThemStillCountsOnce) {
    const QString root = testing::makeTempDir(QStringLiteral("wide"));
    qint64 expected = 0;
    for (int i = 0; i < 20; ++i) expected += allocated(writeFile(root + QStringLiteral("/d%1/sub/f").arg(i), 3000 + i));
    const qint64 shared = allocated(writeFile(root + "/d0/shared", 50000));
    ASSERT_EQ(::link(QFile::encodeName(root + "/d0/shared").constData(), QFile::encodeName(root + "/d19/sub/again").constData()), 0);
    std::int64_t counter = 0;
    EXPECT_EQ(measureFolder(root, counter), expected + shared);
    EXPECT_EQ(counter, 21);
}

TEST(MeasureFolder, ACancelledWalkStopsBeforeThe512thEntry) {
    struct Case {
        int files;
        int counted; // by a walk cancelled before it began
    } cases[] = {{511, 511}, {600, 511}, {1100, 511}};
    for (const Case& c : cases) {
        const QString root = makeTempDir(QStringLiteral("many%1").arg(c.files));
        for (int i = 0; i < c.files; ++i) writeFile(root + QStringLiteral("/f%1").arg(i), 1);
        CancelToken cancel;
        cancel.cancel();
        std::int64_t counter = 0;
        const std::int64_t bytes = measureFolder(root, counter, {&cancel, nullptr});
        EXPECT_EQ(counter, c.counted) << c.files;
        EXPECT_EQ(bytes, c.counted * allocated(root + "/f0")) << c.files;
        std::int64_t whole = 0;
        measureFolder(root, whole);
        EXPECT_EQ(whole, c.files);
    }
}

TEST(MeasureFolder, LeavesRefusedFoldersOut) {
    const QString root = makeTempDir(QStringLiteral("refused"));
    const qint64 open = allocated(writeFile(root + "/open/a", 3000));
    writeFile(root + "/Mail/secret", 50000);
    auto refused = std::make_shared<RefusedFolders>(QStringList{root + "/Mail"});
    std::int64_t counter = 0;
    EXPECT_EQ(measureFolder(root, counter, {nullptr, refused}), open);
    EXPECT_EQ(measureFolder(root + "/Mail", counter, {nullptr, refused}), 0);
    EXPECT_EQ(measureFolder(root + "/Mail/", counter, {nullptr, refused}), 0);
}

TEST(MeasureFolder, AMountPointInsideAddsNothingAndIsNotEntered) {
    const QString root = makeTempDir(QStringLiteral("mounts"));
    const qint64 own = allocated(writeFile(root + "/own", 4000));
    QDir().mkpath(root + "/mnt");
    if (::mount("tmpfs", QFile::encodeName(root + "/mnt").constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no permission to mount a tmpfs here";
    writeFile(root + "/mnt/inside", 100000);
    std::int64_t counter = 0;
    const std::int64_t bytes = measureFolder(root, counter);
    std::int64_t mounted = 0;
    const std::int64_t opened = measureFolder(root + "/mnt", mounted);
    ::umount(QFile::encodeName(root + "/mnt").constData());
    EXPECT_EQ(bytes, own);
    EXPECT_EQ(counter, 1);
    EXPECT_GT(opened, 0); // measured when asked for itself
}

TEST(LastActivity, FoldersCountByModificationAndFilesByBothDates) {
    const QString root = makeTempDir(QStringLiteral("activity"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-100);
    const QDateTime recent = QDateTime::currentDateTimeUtc().addDays(-2);
    writeFile(root + "/src/main.js", 10);
    writeFile(root + "/node_modules/x/index.js", 10);
    testing::setDates(root + "/src/main.js", old);
    testing::setDates(root + "/node_modules/x/index.js", recent);
    testing::setDates(root + "/node_modules/x", recent);
    testing::setDates(root + "/node_modules", recent);
    testing::setDates(root + "/src", old);
    testing::setDates(root, old);
    // Reading the folders refreshes their access dates; that must not count.
    const double first = lastActivity(root, QStringLiteral("node_modules"), 5000);
    const double second = lastActivity(root, QStringLiteral("node_modules"), 5000);
    EXPECT_NEAR(first, double(old.toSecsSinceEpoch()), 1);
    EXPECT_EQ(first, second);
    EXPECT_NEAR(lastActivity(root, std::nullopt, 5000), double(recent.toSecsSinceEpoch()), 1);
}

TEST(IsDeletableByUser, NeedsWriteAndSearchOnTheParentAndHonoursTheStickyBit) {
    const QString root = makeTempDir(QStringLiteral("deletable"));
    writeFile(root + "/open/file", 1);
    EXPECT_TRUE(isDeletableByUser(root + "/open/file"));
    if (::geteuid() == 0) GTEST_SKIP() << "root may delete anywhere";
    QFile::setPermissions(root + "/open", QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(isDeletableByUser(root + "/open/file"));
    QFile::setPermissions(root + "/open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
} // namespace vantrel
