#include "tools/disk_cleanup/history/history_store.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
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

const QDateTime kNow(QDate(2026, 5, 6), QTime(12, 0, 0), QTimeZone::utc()); // a Wednesday

HistoryStore::Options fixedClock() {
    HistoryStore::Options o;
    o.now = [] { return kNow; };
    o.calendar = {Qt::Monday, QTimeZone::utc()};
    return o;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(HistoryStore, EntriesRoundTripNewestFirst) {
    VirtualMainLoop loop;
    const QString folder = testing::makeTempDir(QStringLiteral("history"));
    const QString path = HistoryStore::defaultFilePath(folder + "/not/yet");
    HistoryEntry first = HistoryEntry::fromMoved({item("/h/a #1 %20?.txt"), item("/h/b", "explore", 30)}, kNow);
    HistoryEntry second = HistoryEntry::fromMoved({item("/h/c", "duplicates")}, kNow.addSecs(60));
    {
        HistoryStore store(path, loop);
        store.add(first);
        store.add(second);
        second.state = HistoryEntry::State::emptied;
        second.freedBytes = 10;
        store.update(second);
        HistoryEntry stranger = first;
        stranger.id = QUuid::createUuid();
        store.update(stranger); // unknown: nothing changes, nothing is written
        store.flush();
        EXPECT_EQ(store.bytesInTrash(), 40);
        EXPECT_EQ(store.entries().size(), 2u);
    }
    HistoryStore again(path, loop);
    EXPECT_FALSE(again.loadProblem());
    ASSERT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entries()[0], second);
    EXPECT_EQ(again.entries()[1], first);
    EXPECT_EQ(again.entry(first.id), first);
}

TEST(HistoryStore, LoadTable) {
    const QByteArray good = R"({"id":"0D1B2A3C-0000-4000-8000-000000000001","date":"2026-05-01T08:00:00Z","kind":"cleanup","bytes":5,"items":[],"state":"undone"})";
    const QByteArray badKind = R"({"id":"0D1B2A3C-0000-4000-8000-000000000002","date":"2026-05-01T08:00:00Z","kind":"nope","bytes":1,"items":[],"state":"inTrash"})";
    const QByteArray fraction = R"({"id":"0D1B2A3C-0000-4000-8000-000000000003","date":"2026-05-01T08:00:00.25Z","kind":"cleanup","bytes":1,"items":[],"state":"inTrash"})";
    const QString copyName = QStringLiteral("history-unreadable-%1.json").arg(kNow.toSecsSinceEpoch());
    enum class Setup { none, selfLink, copyTaken };
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        Setup setup;
        std::size_t entries;
        QString problem; // empty: none; a trailing "…" means "starts with"
        bool copied;
        bool readOnly;
    } cases[] = {
        {"missing", std::nullopt, Setup::none, 0, {}, false, false},
        {"empty list", QByteArray("[]"), Setup::none, 0, {}, false, false},
        {"an object", QByteArray("{}"), Setup::none, 0, "Vantrel couldn't read its History file. A copy was saved as " + copyName + ".", true, false},
        {"not JSON", QByteArray("[{"), Setup::none, 0, "Vantrel couldn't read its History file. A copy was saved as " + copyName + ".", true, false},
        {"bad kind", "[" + good + "," + badKind + "]", Setup::none, 1, "1 History entry couldn't be read. The original file was saved as " + copyName + ".", true, false},
        {"two bad", "[" + badKind + "," + good + "," + fraction + "]", Setup::none, 1, "2 History entries couldn't be read. The original file was saved as " + copyName + ".", true, false},
        {"self-link", std::nullopt, Setup::selfLink, 0, "Vantrel couldn't open its History file, so new cleanups won't be saved there until it can. …", false, true},
        {"copy can't be made", "[" + good + "," + badKind + "]", Setup::copyTaken, 1,
         "Vantrel couldn't open its History file, so new cleanups won't be saved there until it can. File exists", false, true},
    };
    // The same outcomes whether the file is read at once or on the writer.
    for (const bool background : {false, true})
    for (const Case& c : cases) {
        VirtualMainLoop loop;
        const QString folder = testing::makeTempDir(QStringLiteral("history-load"));
        const QString path = HistoryStore::defaultFilePath(folder);
        if (c.file) writeBytes(path, *c.file);
        if (c.setup == Setup::selfLink) {
            ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()), 0);
        }
        if (c.setup == Setup::copyTaken) QDir(folder).mkdir(copyName);
        const QByteArray before = fileBytes(path);
        {
            HistoryStore::Options options = fixedClock();
            options.loadInBackground = background;
            HistoryStore store(path, loop, options);
            if (background) {
                store.flush();
                loop.runPending();
            }
            EXPECT_TRUE(store.isLoaded()) << c.name;
            EXPECT_EQ(store.entries().size(), c.entries) << c.name;
            if (c.problem.isEmpty()) {
                EXPECT_FALSE(store.loadProblem()) << c.name;
            } else if (c.problem.endsWith(QChar(0x2026))) {
                ASSERT_TRUE(store.loadProblem()) << c.name;
                EXPECT_TRUE(store.loadProblem()->startsWith(c.problem.chopped(1))) << c.name << " " << store.loadProblem()->toStdString();
            } else {
                EXPECT_EQ(store.loadProblem(), c.problem) << c.name;
            }
            EXPECT_EQ(store.isReadOnly(), c.readOnly) << c.name;
            if (c.copied) {
                EXPECT_EQ(fileBytes(QDir(folder).filePath(copyName)), before) << c.name;
            }
            store.add(HistoryEntry::fromMoved({item("/h/x")}, kNow));
            store.flushAtQuit();
        }
        if (c.readOnly) {
            // Never written this run, also not at quit.
            EXPECT_EQ(fileBytes(path), before) << c.name;
            if (c.setup == Setup::selfLink) {
                EXPECT_TRUE(QFileInfo(path).isSymLink());
            }
        } else {
            VirtualMainLoop again;
            HistoryStore reread(path, again);
            EXPECT_FALSE(reread.loadProblem()) << c.name;
            EXPECT_EQ(reread.entries().size(), c.entries + 1) << c.name;
        }
    }
}

// A long history is read on the writer; what happens meanwhile is neither
// lost nor allowed to replace the file.
TEST(HistoryStore, ChangesWhileABackgroundLoadRunsJoinTheEntriesThatWereRead) {
    const QString path = HistoryStore::defaultFilePath(testing::makeTempDir(QStringLiteral("history-background")));
    std::vector<HistoryEntry> old;
    for (int i = 0; i < 50; ++i) old.push_back(HistoryEntry::fromMoved({item(QStringLiteral("/h/old%1").arg(i))}, kNow.addSecs(-60 * (i + 1))));
    writeBytes(path, encodeHistory(old));
    const QByteArray before = fileBytes(path);
    HistoryStore::Options options = fixedClock();
    options.loadInBackground = true;
    for (const bool quitFirst : {false, true}) {
        writeBytes(path, before);
        VirtualMainLoop loop;
        const HistoryEntry fresh = HistoryEntry::fromMoved({item("/h/fresh")}, kNow);
        std::vector<HistoryEntry> expected{fresh};
        expected.insert(expected.end(), old.begin(), old.end());
        {
            HistoryStore store(path, loop, options);
            int loadedSignals = 0;
            QObject::connect(&store, &HistoryStore::loaded, [&] { ++loadedSignals; });
            EXPECT_FALSE(store.isLoaded());
            store.add(fresh);
            store.flush();
            // Read, but not yet handed to the main thread: nothing written.
            EXPECT_EQ(fileBytes(path), before);
            if (quitFirst) {
                store.flushAtQuit();
            } else {
                loop.runPending();
                store.flush();
            }
            EXPECT_TRUE(store.isLoaded());
            EXPECT_EQ(loadedSignals, 1);
            EXPECT_EQ(store.entries(), expected);
            EXPECT_EQ(store.entry(old.back().id), old.back());
        }
        loop.runPending();
        VirtualMainLoop again;
        HistoryStore reread(path, again);
        EXPECT_EQ(reread.entries(), expected) << (quitFirst ? "quit before the load landed" : "after the load");
    }
}

TEST(HistoryStore, AQuitWriteBehindASlowedOlderSnapshotEndsWithTheNewestList) {
    VirtualMainLoop loop;
    const QString path = HistoryStore::defaultFilePath(testing::makeTempDir(QStringLiteral("history-quit")));
    HistoryStore::Options options = fixedClock();
    auto slowFirst = std::make_shared<std::atomic<bool>>(true);
    options.beforeWrite = [slowFirst] {
        if (slowFirst->exchange(false)) std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    std::vector<HistoryEntry> expected;
    {
        HistoryStore store(path, loop, options);
        store.add(HistoryEntry::fromMoved({item("/h/1")}, kNow));
        // Changed without a save of its own: only the quit write carries these.
        std::vector<HistoryEntry> list = store.entries();
        for (int i = 2; i <= 4; ++i) list.insert(list.begin(), HistoryEntry::fromMoved({item(QStringLiteral("/h/%1").arg(i))}, kNow));
        store.setEntries(list);
        expected = store.entries();
        store.flushAtQuit();
    }
    VirtualMainLoop again;
    HistoryStore reread(path, again);
    EXPECT_EQ(reread.entries(), expected);
}

TEST(HistoryStore, ASaveProblemIsSetAndClearedByTheNextWriteThatWorks) {
    VirtualMainLoop loop;
    const QString folder = testing::makeTempDir(QStringLiteral("history-save"));
    HistoryStore store(folder + "/blocker/history.json", loop);
    writeBytes(folder + "/blocker", "a file where the folder should be");
    store.add(HistoryEntry::fromMoved({item("/h/1")}, kNow));
    store.flush();
    loop.runPending();
    ASSERT_TRUE(store.saveProblem());
    EXPECT_TRUE(store.saveProblem()->startsWith(
        QStringLiteral("Vantrel couldn't save its History, so Undo may not be available after a restart. ")));
    QFile::remove(folder + "/blocker");
    store.add(HistoryEntry::fromMoved({item("/h/2")}, kNow));
    store.flush();
    loop.runPending();
    EXPECT_FALSE(store.saveProblem());
    EXPECT_TRUE(QFileInfo::exists(folder + "/blocker/history.json"));
}

TEST(HistoryStore, ShrinkLinksCopiesAndFreedSpace) {
    VirtualMainLoop loop;
    HistoryStore store(HistoryStore::defaultFilePath(testing::makeTempDir(QStringLiteral("history-shrink"))), loop);
    using F = HistoryEntry::ShrunkFile;
    const F a{QUrl::fromLocalFile("/h/a.mov"), QUrl::fromLocalFile("/h/a-small.mov"), 1000, 300, std::nullopt};
    const F b{QUrl::fromLocalFile("/h/b.mov"), QUrl::fromLocalFile("/h/b-small.mov"), 800, 200, std::nullopt};
    HistoryEntry run = HistoryEntry::fromShrunk({a}, {}, kNow);
    HistoryEntry other = HistoryEntry::fromShrunk({b}, {}, kNow);
    store.add(run);
    store.add(other);
    HistoryEntry cleanup = HistoryEntry::fromMoved({item("/h/a.mov", "shrink", 1000), item("/h/z", "explore", 50)}, kNow);
    store.add(cleanup);
    store.linkCleanup(cleanup.id, {a.original});
    EXPECT_EQ(store.shrinkEntry(cleanup.id)->id, run.id);
    EXPECT_FALSE(store.entry(other.id)->cleanupIDs);
    EXPECT_EQ(store.copyBytes(cleanup, cleanup.items), 300);
    EXPECT_EQ(store.copyBytes(cleanup, {}), 0);

    cleanup.freedBytes = 500;
    cleanup.copyBytes = 800; // less freed than kept: adds nothing
    store.update(cleanup);
    HistoryEntry emptied = HistoryEntry::fromMoved({item("/h/q", "explore", 70)}, kNow);
    emptied.freedBytes = 70;
    emptied.items.clear();
    emptied.state = HistoryEntry::State::emptied;
    store.add(emptied);
    EXPECT_EQ(store.netFreedBytes(), 70);
    EXPECT_EQ(store.bytesInTrash(), 1050);
    store.flush();
}

TEST(HistoryStore, PreviewsUseAScratchFile) {
    qputenv("XCODE_RUNNING_FOR_PREVIEWS", "1");
    EXPECT_EQ(HistoryStore::defaultFilePath("/h/support"), QDir(QDir::tempPath()).filePath("Vantrel-preview-history.json"));
    qputenv("XCODE_RUNNING_FOR_PREVIEWS", "yes");
    EXPECT_EQ(HistoryStore::defaultFilePath("/h/support"), QStringLiteral("/h/support/history.json"));
    qunsetenv("XCODE_RUNNING_FOR_PREVIEWS");
}

HistoryEntry dated(HistoryEntry::Kind kind, const QDateTime& when, std::int64_t bytes, HistoryEntry::State state = HistoryEntry::State::inTrash) {
    HistoryEntry e = HistoryEntry::fromMoved({}, when);
    e.kind = kind;
    e.bytes = bytes;
    e.state = state;
    return e;
}

TEST(HistoryStore, DaysWeeksAndSums) {
    using K = HistoryEntry::Kind;
    using S = HistoryEntry::State;
    // Sunday 3 May 2026, 08:00: this week for Sunday-first, last week for Monday-first.
    const QDateTime sunday(QDate(2026, 5, 3), QTime(8, 0), QTimeZone::utc());
    const QDateTime mondayFirstEarliest = QDate(2026, 5, 4).addDays(-77).startOfDay(QTimeZone::utc());
    struct Case {
        const char* name;
        Qt::DayOfWeek first;
        std::vector<HistoryEntry> entries;
        int weeks;
        // (week index from oldest, kind, bytes) of the non-zero rows
        std::vector<std::tuple<int, K, std::int64_t>> rows;
    } cases[] = {
        {"empty", Qt::Monday, {}, 12, {}},
        {"zero weeks", Qt::Monday, {dated(K::cleanup, kNow, 5)}, 0, {}},
        {"sunday-first", Qt::Sunday, {dated(K::cleanup, sunday, 5)}, 12, {{11, K::cleanup, 5}}},
        {"monday-first", Qt::Monday, {dated(K::cleanup, sunday, 5)}, 12, {{10, K::cleanup, 5}}},
        {"undone adds nothing", Qt::Monday, {dated(K::cleanup, kNow, 5, S::undone), dated(K::shrink, kNow, 7, S::kept)}, 12, {{11, K::shrink, 7}}},
        {"earliest edge", Qt::Monday, {dated(K::uninstall, mondayFirstEarliest, 3), dated(K::uninstall, mondayFirstEarliest.addSecs(-1), 4)}, 12, {{0, K::uninstall, 3}}},
        {"future", Qt::Monday, {dated(K::packageRemoval, kNow.addDays(8), 9)}, 12, {}},
    };
    for (const Case& c : cases) {
        VirtualMainLoop loop;
        HistoryStore::Options options = fixedClock();
        options.calendar.firstDay = c.first;
        HistoryStore store(HistoryStore::defaultFilePath(testing::makeTempDir(QStringLiteral("history-weeks"))), loop, options);
        store.setEntries(c.entries);
        const auto rows = store.weekTotals(c.weeks, options.calendar);
        ASSERT_EQ(rows.size(), std::size_t(5 * std::max(c.weeks, 0))) << c.name;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].kind, kChartOrder[i % 5]) << c.name;
            EXPECT_EQ(rows[i].isThisWeek, i / 5 == 11) << c.name;
            std::int64_t expected = 0;
            for (const auto& [week, kind, bytes] : c.rows)
                if (int(i / 5) == week && rows[i].kind == kind) expected = bytes;
            EXPECT_EQ(rows[i].bytes, expected) << c.name << " row " << i;
        }
        if (!rows.empty()) {
            EXPECT_EQ(rows.back().week.date().dayOfWeek(), int(c.first)) << c.name;
        }
    }
    WeekTotal epoch{QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc()), K::duplicateRemoval, 0, false};
    EXPECT_EQ(epoch.id(), QStringLiteral("0.0-duplicateRemoval"));
}

TEST(HistoryStore, DaysListEverythingAndSumsCountOnlyWhatStands) {
    using K = HistoryEntry::Kind;
    using S = HistoryEntry::State;
    VirtualMainLoop loop;
    HistoryStore store(HistoryStore::defaultFilePath(testing::makeTempDir(QStringLiteral("history-days"))), loop, fixedClock());
    HistoryEntry late = dated(K::cleanup, kNow.addSecs(3600), 10);
    HistoryEntry sameA = dated(K::uninstall, kNow, 20);
    sameA.appNames = QStringList{"A", "B", "C"};
    HistoryEntry sameB = dated(K::uninstall, kNow, 30, S::undone);
    HistoryEntry noNames = dated(K::uninstall, kNow.addDays(-1), 40);
    HistoryEntry shrink = HistoryEntry::fromShrunk(std::vector<HistoryEntry::ShrunkFile>(4), {}, kNow.addDays(-1));
    HistoryEntry old = dated(K::duplicateRemoval, kNow.addDays(-9), 50, S::emptied);
    HistoryEntry allUndone = dated(K::cleanup, kNow.addDays(-3), 60, S::undone);
    store.setEntries({sameA, late, sameB, noNames, shrink, old, allUndone});
    const auto days = store.days();
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[0].title(kNow, store.calendar()), QStringLiteral("Today"));
    EXPECT_EQ(days[1].title(kNow, store.calendar()), QStringLiteral("Yesterday"));
    ASSERT_EQ(days[0].entries.size(), 3u);
    EXPECT_EQ(days[0].entries[0].id, late.id);
    EXPECT_EQ(days[0].entries[1].id, sameA.id); // equal dates keep store order
    EXPECT_EQ(days[0].entries[2].id, sameB.id);
    EXPECT_EQ(days[0].bytes(), 30);
    EXPECT_EQ(days[2].bytes(), 0);
    EXPECT_EQ(store.removedAppCount(), 4);
    EXPECT_EQ(store.shrunkFileCount(), 4);
    EXPECT_EQ(store.entryCount({K::cleanup, K::duplicateRemoval}), 2);
    EXPECT_EQ(store.bytes({K::uninstall}), 60);
    EXPECT_EQ(store.bytes({}), 0);
    EXPECT_EQ(store.bytesSince(kNow), 30);
    EXPECT_EQ(store.countedEntries().size(), 5u);
}

} // namespace
} // namespace vantrel
