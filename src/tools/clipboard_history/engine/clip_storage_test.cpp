#include "tools/clipboard_history/engine/clip_storage.h"

#include "kit/testing/test_environment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QFileDevice::Permissions privateFile() { return QFileDevice::ReadOwner | QFileDevice::WriteOwner; }

QByteArray png() {
    QImage image(640, 320, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(ClipStorage, WritesPrivateFoldersDataFilesAndAThumbnail) {
    const QString root = vantrel::testing::makeTempDir("storage") + "/Clipboard History";
    ClipStorage storage(root);
    CapturedClip clip;
    clip.kind = ClipItem::Kind::image;
    clip.representations = {{"public.png", png()}, {"public.utf8-plain-text", "caption"}};
    const QUuid id = QUuid::createUuid();
    auto written = storage.writeItem(clip, id);
    ASSERT_TRUE(written);
    ASSERT_EQ(written->representations.size(), 2u);
    EXPECT_EQ(written->representations[1].file, "1.data");
    const QString folder = storage.itemFolder(id);
    const qint64 thumb = QFileInfo(folder + "/thumb.png").size();
    EXPECT_GT(thumb, 0);
    EXPECT_EQ(written->storedBytes, clip.representations[0].second.size() + 7 + thumb);
    EXPECT_EQ(QFileInfo(folder + "/0.data").permissions() & 0x7077, privateFile());
    EXPECT_EQ(QFileInfo(root).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(storage.readRepresentation(id, "1.data"), QByteArray("caption"));

    QDir(root).removeRecursively();
    ASSERT_TRUE(storage.writeIndex("{}"));
    EXPECT_EQ(QFileInfo(storage.indexPath()).permissions() & 0x7077, privateFile());
}

TEST(ClipStorage, ATamperedRepresentationNameIsNeverRead) {
    const QString root = vantrel::testing::makeTempDir("tamper");
    ClipStorage storage(root);
    const QUuid id = QUuid::createUuid();
    CapturedClip clip;
    clip.representations = {{"public.utf8-plain-text", "x"}};
    ASSERT_TRUE(storage.writeItem(clip, id));
    QFile secret(root + "/secret");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("s");
    secret.close();
    for (const char* name : {"../../secret", "/etc/passwd", "0.data/..", "thumb.png", "0.dat"})
        EXPECT_FALSE(storage.readRepresentation(id, name)) << name;
    EXPECT_TRUE(storage.readRepresentation(id, "0.data"));
}

TEST(ClipStorage, TheSweepKeepsKeptAndSetAsideClips) {
    const QString root = vantrel::testing::makeTempDir("sweep");
    ClipStorage storage(root);
    const QUuid kept = QUuid::createUuid(), gone = QUuid::createUuid(), named = QUuid::createUuid();
    for (const QUuid& id : {kept, gone, named}) ASSERT_TRUE(storage.writeItem({}, id));
    QDir(root + "/items").mkdir(kept.toString(QUuid::WithoutBraces).toLower() + "x");
    QFile hidden(root + "/items/.DS_Store");
    ASSERT_TRUE(hidden.open(QIODevice::WriteOnly));
    hidden.close();
    QFile copy(root + "/history.unreadable-20260101-000000.json");
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write("{\"items\":[{\"id\":\"" + named.toString(QUuid::WithoutBraces).toUpper().toUtf8() + "\"");
    copy.close();
    storage.removeOrphans({kept});
    QStringList left = QDir(root + "/items").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    QStringList expected{ClipStorage::uuidName(kept), ClipStorage::uuidName(named)};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(ClipStorage, AnUnreadableHistoryIsSetAsideBeforeAnythingElse) {
    const QString root = vantrel::testing::makeTempDir("setaside");
    ClipStorage storage(root);
    ASSERT_TRUE(storage.ensureFolders());
    QFile file(storage.indexPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"version\":1,\"items\":[{\"id\":");
    file.close();
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    ClipStorage::Loaded loaded = storage.loadIndex(now.toUTC());
    EXPECT_FALSE(loaded.read);
    ASSERT_TRUE(loaded.setAside);
    EXPECT_EQ(QFileInfo(*loaded.setAside).fileName(), "history.unreadable-20260304-050607.json");
    EXPECT_TRUE(QFile::exists(storage.indexPath()));

    ClipStorage missing(vantrel::testing::makeTempDir("nothing"));
    EXPECT_FALSE(missing.loadIndex(now).read);
    EXPECT_FALSE(missing.loadIndex(now).setAside);
}
