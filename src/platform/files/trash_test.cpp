#include "platform/files/trash.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace vantrel {
namespace {

QString write(const QString& path, const QByteArray& bytes = "data") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

QByteArray read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

struct TrashRig {
    QString root = testing::makeTempDir(QStringLiteral("trash"));
    Trash trash{root + "/data/Trash"};
};

TEST(Trash, MovesWithARecordAndPutsBackWithoutReplacing) {
    TrashRig rig;
    const QString item = write(rig.root + "/home/My File #1 %é.txt");
    auto moved = rig.trash.moveToTrash(item);
    ASSERT_TRUE(moved) << moved.error().toStdString();
    EXPECT_EQ(moved.value(), rig.root + "/data/Trash/files/My File #1 %é.txt");
    EXPECT_FALSE(QFileInfo::exists(item));
    const QByteArray record = read(rig.root + "/data/Trash/info/My File #1 %é.txt.trashinfo");
    EXPECT_TRUE(record.startsWith(QByteArray("[Trash Info]\nPath=" + QUrl::toPercentEncoding(item, "/") + "\nDeletionDate=")));
    EXPECT_TRUE(rig.trash.isTrashedItem(moved.value()));

    // A new file in the old place is never replaced.
    write(item, "new");
    EXPECT_FALSE(rig.trash.putBack(moved.value(), item));
    EXPECT_EQ(read(item), "new");
    QFile::remove(item);
    ASSERT_TRUE(rig.trash.putBack(moved.value(), item));
    EXPECT_EQ(read(item), "data");
    EXPECT_FALSE(QFileInfo::exists(rig.root + "/data/Trash/info/My File #1 %é.txt.trashinfo"));
}

TEST(Trash, ATakenNameOrAnOrphanGetsTheNextName) {
    TrashRig rig;
    const QString first = rig.trash.moveToTrash(write(rig.root + "/a/same.txt")).value();
    write(rig.root + "/data/Trash/files/same.txt.2"); // an orphan without a record
    const auto second = rig.trash.moveToTrash(write(rig.root + "/b/same.txt"));
    ASSERT_TRUE(second);
    EXPECT_NE(second.value(), first);
    EXPECT_EQ(second.value(), rig.root + "/data/Trash/files/same.txt.3");
    EXPECT_FALSE(QFileInfo::exists(rig.root + "/data/Trash/info/same.txt.2.trashinfo")) << "the failed record is dropped";
}

TEST(Trash, RemovingAFolderTakesItsLinkNotWhatItPointsTo) {
    TrashRig rig;
    const QString outside = write(rig.root + "/outside/keep.txt");
    write(rig.root + "/proj/build/out.o");
    ASSERT_EQ(::symlink(QFile::encodeName(rig.root + "/outside").constData(), QFile::encodeName(rig.root + "/proj/link").constData()), 0);
    const QString trashed = rig.trash.moveToTrash(rig.root + "/proj").value();
    ASSERT_TRUE(rig.trash.remove(trashed));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_FALSE(QFileInfo::exists(rig.root + "/data/Trash/info/proj.trashinfo"));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST(Trash, AnotherFileSystemGetsItsOwnTrashWithARelativePath) {
    TrashRig rig;
    const QString volume = rig.root + "/volume";
    QDir().mkpath(volume);
    if (::mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "no permission to mount a tmpfs here";
    const QString item = write(volume + "/docs/report.txt");
    const auto moved = rig.trash.moveToTrash(item);
    const QString own = volume + "/.Trash-" + QString::number(::getuid());
    const QByteArray record = read(own + "/info/report.txt.trashinfo");
    const bool trashed = rig.trash.isTrashedItem(moved ? moved.value() : QString());
    ::umount2(QFile::encodeName(volume).constData(), MNT_DETACH);
    ASSERT_TRUE(moved) << moved.error().toStdString();
    EXPECT_EQ(moved.value(), own + "/files/report.txt");
    EXPECT_TRUE(record.contains("\nPath=docs/report.txt\n"));
    EXPECT_TRUE(trashed);
}

TEST(Trash, OnlyItemsDirectlyInATrashsFilesCount) {
    TrashRig rig;
    const QString uid = QString::number(::getuid());
    struct Case {
        QString path;
        bool trashed;
    } cases[] = {
        {rig.root + "/data/Trash/files/x", true},
        {rig.root + "/data/Trash/files/x/inner", false},
        {rig.root + "/data/Trash/info/x.trashinfo", false},
        {rig.root + "/home/.Trash/files/x", false},
        {rig.root + "/somewhere/files/x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rig.trash.isTrashedItem(c.path), c.trashed) << c.path.toStdString();
}

} // namespace
} // namespace vantrel

#include <QProcess>
#include <QStandardPaths>

namespace vantrel {
namespace {

// trash-cli, reading and writing the same Trash under a private XDG_DATA_HOME.
struct TrashCli {
    QString data;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    explicit TrashCli(const QString& dataHome) : data(dataHome) { env.insert("XDG_DATA_HOME", dataHome); }
    QByteArray run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!input.isEmpty()) p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(30000);
        return p.readAllStandardOutput();
    }
};

TEST(TrashWithTrashCli, ListedAtTheirPathsRestoredByItAndEmptiedWithoutTrace) {
    if (QStandardPaths::findExecutable("trash-list").isEmpty()) GTEST_SKIP() << "trash-cli is not installed";
    const QString home = testing::makeTempDir(QStringLiteral("trash-cli"));
    const QString data = home + "/.local/share";
    TrashCli cli(data);
    Trash trash(data + "/Trash");
    const QStringList names{"a space.txt", "per%cent.txt", "hash#.txt", QString::fromUtf8("é.txt"), "new\nline.txt",
                            QString(251, QLatin1Char('n')) + ".txt"};
    std::vector<QString> trashed;
    for (const QString& name : names) {
        const QString path = write(home + "/docs/" + name);
        auto moved = trash.moveToTrash(path);
        ASSERT_TRUE(moved) << name.toStdString() << " " << moved.error().toStdString();
        trashed.push_back(moved.value());
    }
    const QString listed = QString::fromUtf8(cli.run("trash-list", {}));
    for (const QString& name : names) EXPECT_TRUE(listed.contains(home + "/docs/" + name)) << name.toStdString() << "\n" << listed.toStdString();

    // trash-cli puts one of ours back where it was.
    cli.run("trash-restore", {home + "/docs/a space.txt"}, "0\n");
    EXPECT_TRUE(QFileInfo::exists(home + "/docs/a space.txt"));
    EXPECT_FALSE(QFileInfo::exists(trashed[0]));

    // Our empty leaves neither file nor record, and trash-cli lists nothing of them.
    for (std::size_t i = 1; i < trashed.size(); ++i) EXPECT_TRUE(trash.remove(trashed[i])) << names[int(i)].toStdString();
    EXPECT_TRUE(QDir(data + "/Trash/files").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(QDir(data + "/Trash/info").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_TRUE(cli.run("trash-list", {}).trimmed().isEmpty());

    // What trash-cli moved, we can put back.
    const QString theirs = write(home + "/docs/theirs.txt", "kept");
    cli.run("trash-put", {theirs});
    ASSERT_FALSE(QFileInfo::exists(theirs));
    EXPECT_TRUE(trash.putBack(data + "/Trash/files/theirs.txt", theirs));
    EXPECT_EQ(read(theirs), "kept");
}

} // namespace
} // namespace vantrel
