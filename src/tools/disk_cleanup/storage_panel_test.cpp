#include "tools/disk_cleanup/storage_panel.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/disk_cleanup_test_support.h"
#include "tools/disk_cleanup/scan/scan_engine.h"

#include <QTimeZone>

namespace vantrel {
namespace {

TEST(StoragePanel, StatusTexts) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime now(QDate(2026, 5, 6), QTime(12, 0), QTimeZone::utc());
    ScanResult result;
    result.date = now.addDays(-2);
    result.filesScanned = 123456;
    result.duration = 65.8;
    ScanResult unreadable = result;
    unreadable.unreadableFolders = QStringList{"Mail", "Messages"};
    struct Case {
        const char* name;
        const ScanResult* result;
        bool scanning;
        bool access;
        QString text;
    } cases[] = {
        {"ready", nullptr, false, false, "Ready to scan. Nothing is moved without asking."},
        {"first scan", nullptr, true, false, "Measuring apps, media, developer files and junk. This can take a minute."},
        {"scanned", &result, false, true, "Scanned 2 days ago: 123,456 files in 1 min, 5 sec."},
        {"again, partial", &result, true, false,
         "Scanning again. Showing the scan from 2 days ago meanwhile. Partial: home folder only, without the Trash, Mail and app containers."},
        {"unreadable", &unreadable, false, true, "Scanned 2 days ago: 123,456 files in 1 min, 5 sec. Partial: Mail and Messages couldn't be read."},
        {"no access hides the unreadable list", &unreadable, false, false,
         "Scanned 2 days ago: 123,456 files in 1 min, 5 sec. Partial: home folder only, without the Trash, Mail and app containers."},
    };
    for (const Case& c : cases) EXPECT_EQ(StoragePanel::statusText(c.result, c.scanning, c.access, now), c.text) << c.name;
    EXPECT_EQ(StoragePanel::durationText(0.4), QStringLiteral("0 sec"));
    EXPECT_EQ(StoragePanel::durationText(120), QStringLiteral("2 min"));
    EXPECT_EQ(StoragePanel::sectionFor("apps"), DiskCleanupSection::apps);
    EXPECT_EQ(StoragePanel::sectionFor("trash"), DiskCleanupSection::history);
    EXPECT_FALSE(StoragePanel::sectionFor("media"));
    QLocale::setDefault(QLocale::c());
}

TEST(StoragePanel, BeforeDuringAndAfterAScan) {
    testing::StoreRig rig(false);
    std::vector<SidebarItem> opened;
    StoragePanel panel(*rig.store, [&](const SidebarItem& item) { opened.push_back(item); });
    testing::showAt(&panel, 700);
    EXPECT_NE(testing::findButton<KitButton>(&panel, "Scan"), nullptr);
    EXPECT_NE(testing::findButton<KitButton>(&panel, QStringLiteral("Set Up Access…")), nullptr);
    EXPECT_EQ(panel.findChild<SymbolView*>("diskCleanup.statusIcon")->symbol(), QStringLiteral("circle.dashed"));
    testing::findButton<KitButton>(&panel, "Scan")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::showAt(&panel, 700);
    EXPECT_EQ(panel.findChild<TextLabel*>("diskCleanup.scanning") != nullptr, rig.store->engine().isScanning());
    rig.settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::showAt(&panel, 700);
    ASSERT_TRUE(rig.store->engine().result());
    EXPECT_NE(testing::findButton<KitButton>(&panel, "Scan Again"), nullptr);
    EXPECT_EQ(panel.findChild<SymbolView*>("diskCleanup.statusIcon")->symbol(), QStringLiteral("circle.lefthalf.filled"));
    EXPECT_TRUE(panel.findChild<TextLabel*>("diskCleanup.readout")->text().endsWith(QStringLiteral(" capacity")));
    testing::findButton<KitButton>(&panel, QStringLiteral("Set Up Access…"))->click();
    EXPECT_FALSE(rig.store->homeOnly());
}

} // namespace
} // namespace vantrel
