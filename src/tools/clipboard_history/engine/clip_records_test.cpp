#include "tools/clipboard_history/engine/clip_records.h"

#include "kit/testing/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ClipItem textClip(const QString& preview, ClipItem::Kind kind = ClipItem::Kind::text) {
    ClipItem c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.preview = preview;
    c.date = c.firstCopied = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
    c.contentHash = QString(64, u'a');
    return c;
}

ClipItem fileClip(int count) {
    ClipItem c = textClip({}, ClipItem::Kind::files);
    for (int i = 0; i < count; ++i) c.files.push_back({QStringLiteral("/Users/me/f%1.txt").arg(i), std::nullopt});
    return c;
}

} // namespace

TEST(ClipItem, TitlesFollowTheKind) {
    ClipItem image = textClip({}, ClipItem::Kind::image);
    ClipItem imageWithText = image;
    imageWithText.ocrText = QStringLiteral("\n\n  Total: 12 \nnext");
    ClipItem imageEmptyText = image;
    imageEmptyText.ocrText = QString();
    struct Case {
        ClipItem clip;
        QString title;
    };
    const Case cases[] = {
        {textClip("one\n\n  two   words\r\nlast"), QString::fromUtf8("one \u23CE two words \u23CE last")},
        {textClip("  \n \r\n  "), QString()},
        {image, "Image"},
        {imageEmptyText, "Image"},
        {imageWithText, "  Total: 12 "},
        {fileClip(1), "f0.txt"},
        {fileClip(5), QString::fromUtf8("5 files: f0.txt, f1.txt, f2.txt\u2026")},
        {fileClip(0), "0 files: "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.clip.title(), c.title);
}

TEST(ClipItem, ALongLineIsCutAtThreeHundredCharacters) {
    EXPECT_EQ(textClip(QString(500, u'x')).title().size(), 300);
    // Nothing beyond the first 3,600 characters is read: a word after them never shows.
    EXPECT_EQ(textClip(QString(3600, u'\n') + "late").title(), QString());
}

TEST(ClipItem, SummariesCountCharactersForTheLocale) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    ClipItem one = textClip("x");
    ClipItem cut = textClip(QString(10'000, u'y'), ClipItem::Kind::link);
    cut.hasMoreText = true;
    ClipItem image = textClip({}, ClipItem::Kind::image);
    ClipItem sized = image;
    sized.imageWidth = 640;
    sized.imageHeight = 480;
    EXPECT_EQ(one.summary(english), QString::fromUtf8("Text \u00B7 1 character"));
    EXPECT_EQ(textClip("ab", ClipItem::Kind::richText).summary(english), QString::fromUtf8("Rich Text \u00B7 2 characters"));
    EXPECT_EQ(cut.summary(english), QString::fromUtf8("Link \u00B7 more than 10,000 characters"));
    EXPECT_EQ(image.summary(english), "Image");
    EXPECT_EQ(sized.summary(english), QString::fromUtf8("Image \u00B7 640 \u00D7 480"));
    EXPECT_EQ(fileClip(1).summary(english), "File");
    EXPECT_EQ(fileClip(5).summary(english), "5 files");
}

TEST(ClipIndexCoding, ARoundTripKeepsEveryField) {
    ClipItem c = textClip("hello");
    c.representations = {{"public.utf8-plain-text", "0.data", 5}};
    c.files = {{"/tmp/x", QByteArray("1:2:/tmp/x")}};
    c.imageWidth = 3;
    c.sourceBundleID = "com.example";
    c.pinboardID = QUuid::createUuid();
    c.ocrState = ClipItem::OCRState::done;
    c.ocrText = "t";
    c.storedBytes = 99;
    c.copyCount = 4;
    ClipIndex index{1, {c}, {{*c.pinboardID, "Work"}}};
    const QByteArray bytes = encodeClipIndex(index);
    ClipIndexReading read = decodeClipIndex(bytes);
    ASSERT_EQ(read.state, ClipIndexReading::State::intact);
    ASSERT_EQ(read.index.items.size(), 1u);
    EXPECT_EQ(read.index.items.front(), c);
    EXPECT_EQ(read.index.pinboards, index.pinboards);
    EXPECT_TRUE(bytes.contains(c.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_FALSE(bytes.contains("imageHeight")); // absent optionals are left out
}

TEST(ClipIndexCoding, ABadRecordDamagesTheFileButTheRestIsKept) {
    QByteArray bytes = encodeClipIndex({1, {textClip("first"), textClip("second")}, {{QUuid::createUuid(), "P"}}});
    const int at = bytes.indexOf("\"ocrState\":\"none\"");
    ASSERT_GT(at, 0);
    bytes.replace(at, 17, "\"ocrState\":\"what\"");
    ClipIndexReading read = decodeClipIndex(bytes);
    EXPECT_EQ(read.state, ClipIndexReading::State::damaged);
    ASSERT_EQ(read.index.items.size(), 1u);
    EXPECT_EQ(read.index.items.front().preview, "second");
    EXPECT_EQ(read.index.pinboards.size(), 1u);
    EXPECT_EQ(decodeClipIndex(bytes.left(bytes.size() / 2)).state, ClipIndexReading::State::unreadable);
}

TEST(FileReference, AFileRenamedInItsFolderIsFoundThroughItsBookmark) {
    const QString dir = vantrel::testing::makeTempDir("bookmarks");
    const QString path = dir + "/a.txt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    ClipItem::FileReference ref{path, makeBookmark(path)};
    ASSERT_TRUE(ref.bookmark);
    ASSERT_TRUE(QFile::rename(path, dir + "/b.txt"));
    EXPECT_EQ(ref.resolve(), dir + "/b.txt");
    QFile::remove(dir + "/b.txt");
    EXPECT_EQ(ref.resolve(), std::nullopt);
}
