#include "tools/disk_cleanup/disk_cleanup_store.h"

#include "tools/disk_cleanup/disk_cleanup_test_support.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/explore/explore_model.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "tools/disk_cleanup/history/scan_log.h"
#include "tools/disk_cleanup/scan/scan_engine.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

TEST(DiskCleanupStore, AFinishedScanRefreshesTheVolumeAndLandsInTheScanLog) {
    StoreRig rig(true);
    EXPECT_TRUE(rig.store->hasFullDiskAccess());
    EXPECT_EQ(rig.store->volume().name, QStringLiteral("Work Disk"));
    EXPECT_GT(rig.store->volume().total, 0);
    rig.store->engine().scan(false);
    EXPECT_TRUE(rig.store->engine().isScanning());
    rig.settle();
    ASSERT_TRUE(rig.store->engine().result());
    ASSERT_EQ(rig.store->scanLog().records().size(), 1u);
    EXPECT_EQ(rig.store->scanLog().records()[0].filesScanned, rig.store->engine().result()->filesScanned);
    EXPECT_EQ(rig.store->scanLog().records()[0].junk, rig.store->engine().result()->junkBytes());
    EXPECT_GT(rig.store->engine().result()->junkBytes(), 0);
    rig.store->scanLog().waitForSaves();
    EXPECT_TRUE(QFile::exists(rig.home + "/.local/share/Vantrel/scans.json"));
}

TEST(DiskCleanupStore, WithoutAccessTheProtectedFolderMeasuresNothingAndGainingItResetsSizesAndRescans) {
    StoreRig rig(false);
    EXPECT_FALSE(rig.store->hasFullDiskAccess());
    rig.store->engine().scan(false);
    rig.settle();
    const ScanSetup setup = rig.store->scanSetup();
    EXPECT_TRUE(setup.refused->covers(rig.home + "/.local/share/VantrelSimMac/home/Library/Mail/inbox"));
    rig.store->explorer().setSizes({{"/somewhere", 5}});

    rig.access->setGranted(true);
    rig.store->refreshFullDiskAccess();
    EXPECT_TRUE(rig.store->hasFullDiskAccess());
    EXPECT_TRUE(rig.store->explorer().sizes().isEmpty());
    EXPECT_TRUE(rig.store->engine().isScanning()) << "a result existed, so it scans again";
    rig.settle();
    EXPECT_EQ(rig.store->scanLog().records().size(), 2u);
    EXPECT_TRUE(rig.store->scanSetup().refused->isEmpty());

    // Losing access only flips the flag.
    rig.access->setGranted(false);
    rig.store->refreshFullDiskAccess();
    EXPECT_FALSE(rig.store->hasFullDiskAccess());
    EXPECT_FALSE(rig.store->engine().isScanning());
}

TEST(DiskCleanupStore, HomeOnlyIsKeptInTheDefaultsAndSettingsOpenThroughTheWorkspace) {
    StoreRig rig(false);
    EXPECT_FALSE(rig.store->homeOnly());
    rig.store->setHomeOnly(true);
    EXPECT_TRUE(rig.defaults.boolValue(QStringLiteral("diskCleanupHomeFolderOnly")));
    rig.store->openFullDiskAccessSettings();
    ASSERT_EQ(rig.opened.size(), 1u);
    EXPECT_TRUE(rig.opened[0].toString().contains(QStringLiteral("Privacy_AllFiles")));
}

TEST(DiskCleanupStore, AMoveTakesTheMovedOutOfBasketResultAndSizesAndReportsTheRestSortedByPath) {
    StoreRig rig(true);
    testing::writeFile(rig.home + "/.cache/Other/blob", 5000);
    testing::writeFile(rig.home + "/zeta/gone.txt", 100);
    testing::writeFile(rig.home + "/alpha/changed.txt", 100);
    rig.store->engine().scan(false);
    rig.settle();
    EXPECT_EQ(rig.store->addCategory(ScanCategoryID::caches), 2);
    BasketItem gone;
    gone.url = QUrl::fromLocalFile(rig.home + "/zeta/gone.txt");
    gone.source = QStringLiteral("explore");
    BasketItem changed = gone;
    changed.url = QUrl::fromLocalFile(rig.home + "/alpha/changed.txt");
    ASSERT_TRUE(rig.store->basket().add(gone));
    ASSERT_TRUE(rig.store->basket().add(changed));
    QFile::remove(rig.home + "/zeta/gone.txt");
    testing::writeFile(rig.home + "/alpha/changed.txt", 300);
    testing::setDates(rig.home + "/alpha/changed.txt", QDateTime::currentDateTimeUtc().addDays(-1));
    rig.store->explorer().setSizes({{rig.home + "/.cache", 1}, {rig.home + "/.cache/SomeApp", 1}, {rig.home + "/Music", 9}});

    bool done = false;
    rig.store->moveToTrash(rig.store->basket().items(), [&] { done = true; });
    EXPECT_TRUE(rig.store->isWorking());
    rig.store->moveToTrash(rig.store->basket().items()); // busy: nothing
    rig.settle();
    EXPECT_TRUE(done);
    EXPECT_FALSE(rig.store->isWorking());
    ASSERT_TRUE(rig.store->doneReport());
    EXPECT_EQ(rig.store->doneReport()->moved, 2);
    ASSERT_EQ(rig.store->doneReport()->failures.size(), 2u);
    EXPECT_EQ(rig.store->doneReport()->failures[0].message, QStringLiteral("It changed after you reviewed it, so it was left alone."));
    EXPECT_EQ(rig.store->doneReport()->failures[1].message, QStringLiteral("It's no longer there."));
    EXPECT_EQ(rig.store->basket().items().size(), 2u) << "what was left alone stays in the basket";
    EXPECT_TRUE(rig.store->engine().result()->category(ScanCategoryID::caches)->items.empty());
    EXPECT_FALSE(rig.store->explorer().sizes().contains(rig.home + "/.cache"));
    EXPECT_FALSE(rig.store->explorer().sizes().contains(rig.home + "/.cache/SomeApp"));
    EXPECT_TRUE(QFileInfo::exists(rig.home + "/.local/share/Trash/files/SomeApp"));

    rig.store->revealInFileViewer(QUrl::fromLocalFile(rig.home + "/Music"));
    EXPECT_EQ(rig.revealed.size(), 1u);
}

// Moves files to the real temporary Trash through the store; the entry's id.
QUuid moveFiles(StoreRig& rig, const QStringList& names) {
    std::vector<BasketItem> items;
    for (const QString& name : names) {
        testing::writeFile(rig.home + "/" + name, 2000);
        BasketItem b;
        b.url = QUrl::fromLocalFile(rig.home + "/" + name);
        b.bytes = 2000;
        b.source = QStringLiteral("explore");
        b.group = QStringLiteral("File");
        EXPECT_TRUE(rig.store->basket().add(b));
    }
    rig.store->moveToTrash(rig.store->basket().items());
    rig.settle();
    return *rig.store->doneReport()->entryID;
}

TEST(DiskCleanupStore, UndoIntoATakenPlaceKeepsThatItemInTheTrash) {
    StoreRig rig(true);
    const QUuid id = moveFiles(rig, {"a.txt", "b.txt"});
    testing::writeFile(rig.home + "/b.txt", 10); // something new where b.txt was
    std::vector<TrashFailure> failures;
    rig.store->undo(id, [&](std::vector<TrashFailure> f) { failures = std::move(f); });
    rig.settle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].message, QStringLiteral("Something new already exists at the original location, so it's still in the Trash."));
    const HistoryEntry entry = *rig.store->history().entry(id);
    EXPECT_EQ(entry.state, HistoryEntry::State::inTrash);
    ASSERT_EQ(entry.items.size(), 1u);
    EXPECT_EQ(entry.items[0].originalURL.fileName(), QStringLiteral("b.txt"));
    EXPECT_TRUE(QFileInfo::exists(rig.home + "/a.txt"));
}

TEST(DiskCleanupStore, EmptyingWithAGoneItemFreesOnlyWhatItRemoved) {
    StoreRig rig(true);
    const QUuid id = moveFiles(rig, {"c.txt", "d.txt"});
    const HistoryEntry before = *rig.store->history().entry(id);
    QFile::remove(before.items[0].trashedURL.toLocalFile()); // the user emptied that one already
    std::vector<TrashFailure> failures{TrashFailure{}};
    rig.store->emptyFromTrash(id, [&](std::vector<TrashFailure> f) { failures = std::move(f); });
    rig.settle();
    EXPECT_TRUE(failures.empty());
    const HistoryEntry after = *rig.store->history().entry(id);
    EXPECT_EQ(after.state, HistoryEntry::State::emptied);
    EXPECT_EQ(after.freedBytes, before.items[1].bytes);
    EXPECT_FALSE(QFileInfo::exists(before.items[1].trashedURL.toLocalFile()));
}

TEST(DiskCleanupStore, AutoEmptyTakesEntriesOlderThanSevenDaysOnly) {
    struct Case {
        const char* name;
        qint64 age; // seconds
        bool setting;
        HistoryEntry::State state;
    } cases[] = {
        {"7 d + 1 s", 604801, true, HistoryEntry::State::emptied},
        {"6 d 23 h", 604800 - 3600, true, HistoryEntry::State::inTrash},
        {"setting off", 604801 * 2, false, HistoryEntry::State::inTrash},
    };
    for (const Case& c : cases) {
        StoreRig rig(true);
        const QUuid id = moveFiles(rig, {"old.txt"});
        rig.loop.virtualClock().advance(double(c.age));
        rig.defaults.setValue(QString::fromLatin1(DiskCleanupStore::kAutoEmptyKey), c.setting);
        rig.store->autoEmptyIfDue();
        rig.settle();
        EXPECT_EQ(rig.store->history().entry(id)->state, c.state) << c.name;
    }
}

// At start-up the history is still being read: the due cleanup waits for it.
TEST(DiskCleanupStore, AutoEmptyWaitsForAHistoryReadInTheBackground) {
    StoreRig rig(true);
    const QUuid id = moveFiles(rig, {"old.txt"});
    rig.store->history().flush();
    rig.reopen(true);
    rig.loop.virtualClock().advance(604801);
    rig.defaults.setValue(QString::fromLatin1(DiskCleanupStore::kAutoEmptyKey), true);
    rig.store->autoEmptyIfDue();
    EXPECT_FALSE(rig.store->history().isLoaded());
    rig.store->history().flush();
    rig.settle();
    ASSERT_TRUE(rig.store->history().entry(id));
    EXPECT_EQ(rig.store->history().entry(id)->state, HistoryEntry::State::emptied);
}

TEST(DiskCleanupStore, LastCopyGuardTable) {
    const QString h = testing::makeTempDir(QStringLiteral("guard"));
    const QString a = testing::writeFile(h + "/A/photo.jpg", 100);
    const QString b = testing::writeFile(h + "/B/photo.jpg", 100);
    const QString gone = h + "/C/photo.jpg"; // listed by the search, since removed
    auto url = [](const QString& p) { return QUrl::fromLocalFile(p); };
    auto items = [&](std::initializer_list<QString> paths) {
        std::vector<BasketItem> out;
        for (const QString& p : paths) out.push_back(BasketItem{url(p), 100});
        return out;
    };
    const std::vector<DuplicateGroup> groups{{QStringLiteral("photo.jpg"), {url(a), url(b), url(gone)}}};
    const QString kept = QStringLiteral("Moving this would remove every copy of photo.jpg, so it was kept.");
    struct Case {
        const char* name;
        std::vector<BasketItem> items;
        std::map<QUrl, QString> expected;
    } cases[] = {
        {"one copy goes, one stays", items({a}), {}},
        {"both existing copies go; the gone one doesn't count", items({a, b}), {{url(a), kept}, {url(b), kept}}},
        {"a folder above a copy takes it", items({h + "/A", b}), {{url(h + "/A"), kept}, {url(b), kept}}},
        {"a name that only starts like the folder takes nothing", items({h + "/A", h + "/B/photo"}), {}},
        {"nothing picked", {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(lastCopyGuard(groups, c.items), c.expected) << c.name;
    EXPECT_TRUE(lastCopyGuard({}, items({a, b})).empty());
}

TEST(DiskCleanupStore, TheGuardKeepsTheLastCopyInTheBasketAndReportsIt) {
    StoreRig rig(true);
    const QString b = testing::writeFile(rig.home + "/old/one.png", 500);
    const QString other = testing::writeFile(rig.home + "/old/notes.tmp", 200);
    // The search's other copy has gone since: b is the last one.
    rig.duplicates = {{QStringLiteral("one.png"), {QUrl::fromLocalFile(b), QUrl::fromLocalFile(rig.home + "/gone/one.png")}}};
    ASSERT_EQ(rig.store->basket().add(std::vector<BasketItem>{BasketItem{QUrl::fromLocalFile(b), 500},
                                                              BasketItem{QUrl::fromLocalFile(other), 200}}), 2);
    rig.store->moveToTrash(rig.store->basket().items());
    rig.settle();
    const auto& report = rig.store->doneReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->failures.size(), 1u);
    EXPECT_EQ(report->failures[0].url, QUrl::fromLocalFile(b));
    EXPECT_EQ(report->failures[0].message, QStringLiteral("Moving this would remove every copy of one.png, so it was kept."));
    EXPECT_TRUE(QFile::exists(b)) << "never handed to the Trash";
    EXPECT_FALSE(QFile::exists(other));
    ASSERT_EQ(rig.store->basket().items().size(), 1u);
    EXPECT_EQ(rig.store->basket().items()[0].url, QUrl::fromLocalFile(b));
    ASSERT_EQ(rig.store->history().entries().size(), 1u);
    EXPECT_EQ(rig.store->history().entries()[0].items.size(), 1u);
}

TEST(DiskCleanupStore, UndoingAShrinkTrashesTheUnchangedCopiesFirstAndAnnouncesEachReplacement) {
    StoreRig rig(true);
    const QString original = testing::writeFile(rig.home + "/photos/big.png", 9000);
    const QString small = testing::writeFile(rig.home + "/photos/big-small.png", 2000);
    const QString original2 = testing::writeFile(rig.home + "/photos/two.png", 9000);
    const QString edited = testing::writeFile(rig.home + "/photos/two-small.png", 2000);
    auto trashed = [&](const QString& path) {
        const auto moved = rig.trash->moveToTrash(path);
        EXPECT_TRUE(moved);
        TrashedItem t{QUrl::fromLocalFile(path), QUrl::fromLocalFile(moved.value()), 9000, QStringLiteral("shrink"),
                      QStringLiteral("Shrink"), FileIdentity::read(moved.value())};
        return t;
    };
    HistoryEntry entry = HistoryEntry::fromShrunk(
        {{QUrl::fromLocalFile(original), QUrl::fromLocalFile(small), 9000, 2000, FileIdentity::read(small)},
         {QUrl::fromLocalFile(original2), QUrl::fromLocalFile(edited), 9000, 2000, FileIdentity::read(edited)}},
        {trashed(original), trashed(original2)}, rig.store->now());
    const QUuid id = entry.id;
    rig.store->history().add(entry);
    // The second copy was edited since: it is no longer the recorded file.
    testing::writeFile(edited, 3000);
    std::vector<std::pair<QString, QMap<QString, QString>>> posted;
    QObject::connect(rig.store.get(), &DiskCleanupStore::replacementUndone,
                     [&](const QString& name, const QMap<QString, QString>& info) { posted.emplace_back(name, info); });
    std::vector<TrashFailure> failures{TrashFailure{}};
    rig.store->undo(id, [&](std::vector<TrashFailure> f) { failures = std::move(f); });
    rig.settle();
    EXPECT_FALSE(QFile::exists(small)) << "the unchanged copy went to the Trash";
    EXPECT_TRUE(QFile::exists(original));
    EXPECT_TRUE(QFile::exists(edited)) << "an edited copy stays";
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].first, QStringLiteral("com.vantrel.tests.fileReplacementUndone"));
    EXPECT_EQ(posted[0].second.value("original"), original);
    EXPECT_EQ(posted[0].second.value("replacement"), small);
    EXPECT_EQ(posted[1].second.value("original"), original2);
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(rig.store->history().entry(id)->state, HistoryEntry::State::undone);
}

} // namespace
} // namespace vantrel
