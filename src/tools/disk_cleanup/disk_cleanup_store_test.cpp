#include "tools/disk_cleanup/disk_cleanup_store.h"

#include "tools/disk_cleanup/disk_cleanup_test_support.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/explore/explore_model.h"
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

} // namespace
} // namespace vantrel
