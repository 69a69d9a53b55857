#include "tools/disk_cleanup/history/history_store.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel {
namespace {

TrashedItem item(const QString& original, const QString& source = QStringLiteral("explore"), std::int64_t bytes = 10) {
    TrashedItem t;
    t.originalURL = QUrl::fromLocalFile(original);
    t.trashedURL = QUrl::fromLocalFile(QStringLiteral("/h/.local/share/Trash/files/") + QUrl::fromLocalFile(original).fileName());
    t.bytes = bytes;
    t.source = source;
    t.group = QStringLiteral("Cache");
    t.identity = FileIdentity{42, 1234.5678901, 99.25};
    return t;
}

TEST(HistoryStore, EntriesRoundTripNewestFirst) {
    const QString folder = testing::makeTempDir(QStringLiteral("history"));
    const QString path = HistoryStore::defaultFilePath(folder);
    const QDateTime when(QDate(2026, 5, 1), QTime(8, 0, 0), QTimeZone::utc());
    HistoryEntry first = HistoryEntry::fromMoved({item("/h/a #1 %20?.txt"), item("/h/b", "explore", 30)}, when);
    HistoryEntry second = HistoryEntry::fromMoved({item("/h/c", "duplicates")}, when.addSecs(60));
    {
        HistoryStore store(path);
        store.add(first);
        store.add(second);
        second.state = HistoryEntry::State::emptied;
        second.freedBytes = 10;
        store.update(second);
        store.flush();
        EXPECT_EQ(store.bytesInTrash(), 40);
    }
    HistoryStore again(path);
    EXPECT_FALSE(again.loadProblem());
    ASSERT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entries()[0], second);
    EXPECT_EQ(again.entries()[1], first);
    EXPECT_EQ(again.entries()[1].items[0].originalURL.toLocalFile(), QStringLiteral("/h/a #1 %20?.txt"));
    EXPECT_EQ(second.kind, HistoryEntry::Kind::duplicateRemoval);
    EXPECT_EQ(first.kind, HistoryEntry::Kind::cleanup);
    EXPECT_EQ(first.summary->front().bytes, 40);
}

TEST(HistoryStore, LoadTable) {
    const QByteArray good = R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"undone"})";
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        std::size_t entries;
        const char* problemStart; // nullptr: none
        bool copied;
    } cases[] = {
        {"missing", std::nullopt, 0, nullptr, false},
        {"empty list", QByteArray("[]"), 0, nullptr, false},
        {"an object", QByteArray("{}"), 0, "Vantrel couldn't read its History file. A copy was saved as history-unreadable-", true},
        {"bad kind", "[" + good + R"(,{"id":"0D1B2A3C-0000-4000-8000-000000000002","date":"2026-05-01T08:00:00Z","kind":"nope","bytes":1,"items":[],"state":"inTrash"}])",
         1, "1 History entry couldn't be read. The original file was saved as history-unreadable-", true},
        {"fractional bytes", "[" + good + R"(,{"id":"0D1B2A3C-0000-4000-8000-000000000003","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":1.5,"items":[],"state":"inTrash"}])",
         1, "1 History entry couldn't be read.", true},
    };
    for (const Case& c : cases) {
        const QString folder = testing::makeTempDir(QStringLiteral("history-load"));
        const QString path = HistoryStore::defaultFilePath(folder);
        if (c.file) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(*c.file);
        }
        HistoryStore store(path);
        EXPECT_EQ(store.entries().size(), c.entries) << c.name;
        if (c.problemStart) {
            ASSERT_TRUE(store.loadProblem()) << c.name;
            EXPECT_TRUE(store.loadProblem()->startsWith(QString::fromUtf8(c.problemStart))) << c.name << " " << store.loadProblem()->toStdString();
        } else {
            EXPECT_FALSE(store.loadProblem()) << c.name;
        }
        EXPECT_EQ(!QDir(folder).entryList({"history-unreadable-*.json"}).isEmpty(), c.copied) << c.name;
        EXPECT_FALSE(store.isReadOnly()) << c.name;
    }
    // A link to itself can't be opened: read-only, and the file is left alone at the end.
    const QString folder = testing::makeTempDir(QStringLiteral("history-selflink"));
    const QString path = HistoryStore::defaultFilePath(folder);
    ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()), 0);
    {
        HistoryStore store(path);
        EXPECT_TRUE(store.isReadOnly());
        EXPECT_TRUE(store.loadProblem()->startsWith(QStringLiteral("Vantrel couldn't open its History file")));
        store.add(HistoryEntry::fromMoved({item("/h/x")}, QDateTime::currentDateTimeUtc()));
        store.flush();
    }
    EXPECT_TRUE(QFileInfo(path).isSymLink());
}

} // namespace
} // namespace vantrel
