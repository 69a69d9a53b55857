#include "tools/disk_cleanup/disk_cleanup_page.h"

#include "kit/ui/view_test_support.h"
#include "tools/disk_cleanup/disk_cleanup_test_support.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/explore/explore_model.h"
#include "tools/disk_cleanup/explore_views.h"
#include "tools/disk_cleanup/scan/scan_engine.h"
#include "tools/disk_cleanup/views/disk_chrome.h"

#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Gate = DiskCleanupPage::Gate;
using testing::StoreRig;

TEST(DiskCleanupPage, GateTable) {
    const std::optional<DiskCleanupSection> overview;
    struct Case {
        std::optional<DiskCleanupSection> section;
        bool access, homeOnly;
        Gate gate;
    } cases[] = {
        {overview, true, false, Gate::section},
        {overview, false, false, Gate::accessPage},
        {overview, false, true, Gate::section},
        {DiskCleanupSection::explore, false, false, Gate::accessPage},
        {DiskCleanupSection::explore, false, true, Gate::sectionWithBanner},
        {DiskCleanupSection::apps, false, true, Gate::sectionWithBanner},
        {DiskCleanupSection::history, false, false, Gate::section},
        {DiskCleanupSection::packages, false, false, Gate::section},
        {DiskCleanupSection::explore, true, true, Gate::section},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskCleanupPage::gateFor(c.section, c.access, c.homeOnly), c.gate)
            << (c.section ? int(*c.section) : -1) << c.access << c.homeOnly;
}

TEST(DiskCleanupPage, OverviewBeforeDuringAndAfterAScan) {
    StoreRig rig(true);
    std::vector<SidebarItem> opened;
    DiskCleanupPage page(*rig.store, SidebarItem::tool(ToolID::diskCleanup), [&](const SidebarItem& i) { opened.push_back(i); });
    page.resize(760, 640);
    testing::showAt(&page, 760);
    EXPECT_TRUE(rig.store->engine().isScanning()) << "showing the overview starts the first scan";
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("diskCleanup.scanning")), nullptr);
    page.resize(760, 640);
    testing::saveScreenshot(&page, testing::nextScreenshotName());
    rig.settle();
    QApplication::processEvents();
    EXPECT_FALSE(rig.store->engine().isScanning());
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("category.caches")), nullptr);
    page.resize(760, 760);
    testing::saveScreenshot(&page, testing::nextScreenshotName());
    // The tab opens Explore through the navigator; the page then takes the item in place.
    QTest::mouseClick(page.findChild<DiskCleanupTabBar*>()->tabButton(QStringLiteral("Explore")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(page.show(opened[0]));
    EXPECT_EQ(page.section(), DiskCleanupSection::explore);
    EXPECT_FALSE(page.show(SidebarItem::diskCleanup(DiskCleanupSection::duplicates)));
}

TEST(DiskCleanupPage, WithoutAccessTheSetUpPageThenTheBannerOverExplore) {
    StoreRig rig(false);
    DiskCleanupPage page(*rig.store, SidebarItem::diskCleanup(DiskCleanupSection::explore), nullptr);
    page.resize(760, 600);
    testing::showAt(&page, 760);
    page.resize(760, 600);
    ASSERT_NE(page.findChild<QWidget*>(QStringLiteral("fullDiskAccessView")), nullptr);
    testing::saveScreenshot(&page, testing::nextScreenshotName());
    QTest::mouseClick(testing::findButton(&page, QStringLiteral("Scan Home Folder Only")), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("fullDiskAccessView")), nullptr);
    ASSERT_NE(page.findChild<QWidget*>(QStringLiteral("limitedAccessBanner")), nullptr);
    rig.settle();
    QApplication::processEvents();
    testing::saveScreenshot(&page, testing::nextScreenshotName());
}

TEST(DiskCleanupPage, ExploreShowsColumnsTheMapAndTheSelectedItem) {
    StoreRig rig(true);
    testing::writeFile(rig.home + "/Projects/site/node_modules/pkg/index.js", 300000);
    testing::writeFile(rig.home + "/Projects/site/index.html", 20000);
    testing::writeFile(rig.home + "/Projects/notes.md", 90000);
    testing::writeFile(rig.home + "/Music/song.mp3", 500000);
    DiskCleanupPage page(*rig.store, SidebarItem::diskCleanup(DiskCleanupSection::explore), nullptr);
    page.resize(1000, 640);
    testing::showAt(&page, 1000);
    rig.settle();
    ExploreModel& model = rig.store->explorer();
    model.select(rig.home + "/Projects", model.columns()[0].id);
    rig.settle();
    model.select(rig.home + "/Projects/site", model.columns()[1].id);
    rig.settle();
    QApplication::processEvents();
    EXPECT_EQ(model.columns().size(), 3u);
    auto* third = page.findChild<ExploreColumnView*>(QStringLiteral("explore.column2"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->list()->count(), 2);
    EXPECT_EQ(third->list()->item(0)->text(), QStringLiteral("node_modules"));
    page.resize(1000, 640);
    testing::saveScreenshot(&page, testing::nextScreenshotName());
}

TEST(DiskCleanupPage, TheDetailPaneMeasuringUnreadableKeptAndInTheBasket) {
    StoreRig rig(true);
    testing::writeFile(rig.home + "/Projects/site/index.html", 20000);
    testing::writeFile(rig.home + "/Locked/x", 100);
    testing::writeFile(rig.home + "/.ssh/id_ed25519", 100);
    DiskCleanupPage page(*rig.store, SidebarItem::diskCleanup(DiskCleanupSection::explore), nullptr);
    page.resize(1000, 640);
    testing::showAt(&page, 1000);
    rig.runner->runNext(); // the home column's listing only
    rig.loop.runPending();
    ExploreModel& model = rig.store->explorer();
    const QUuid home = model.columns()[0].id;
    auto shows = [&](const QString& text) {
        QApplication::processEvents();
        for (QLabel* label : page.findChildren<QLabel*>())
            if (label->isVisibleTo(&page) && label->text() == text) return true;
        return false;
    };

    model.select(rig.home + "/Projects", home);
    EXPECT_TRUE(shows(QStringLiteral("Measuring…")));
    EXPECT_FALSE(testing::findButton(&page, QStringLiteral("Add to Basket"))->isEnabled());
    page.resize(1000, 640);
    testing::saveScreenshot(&page, testing::nextScreenshotName());

    model.setSizes({{rig.home + "/Locked", -1}});
    model.select(rig.home + "/Locked", home);
    EXPECT_TRUE(shows(QStringLiteral("Can't read this folder")));
    testing::saveScreenshot(&page, testing::nextScreenshotName());

    model.select(rig.home + "/.ssh", home);
    EXPECT_TRUE(shows(QStringLiteral("Vantrel keeps this. Add to Basket is turned off.")));
    EXPECT_FALSE(testing::findButton(&page, QStringLiteral("Add to Basket"))->isEnabled());
    testing::saveScreenshot(&page, testing::nextScreenshotName());

    rig.settle();
    model.select(rig.home + "/Projects", home);
    rig.settle();
    QApplication::processEvents();
    QAbstractButton* add = testing::findButton(&page, QStringLiteral("Add to Basket"));
    ASSERT_TRUE(add && add->isEnabled());
    add->click();
    QApplication::processEvents();
    EXPECT_EQ(rig.store->basket().items().size(), 1u);
    EXPECT_EQ(rig.store->basket().items()[0].source, QStringLiteral("explore"));
    EXPECT_NE(testing::findButton(&page, QStringLiteral("Remove from Basket")), nullptr);
    EXPECT_TRUE(page.findChild<QWidget*>(QStringLiteral("diskCleanup.basketBar"))->isVisibleTo(&page));
    testing::findButton(&page, QStringLiteral("Show in Finder"))->click();
    EXPECT_EQ(rig.revealed, std::vector<QUrl>{QUrl::fromLocalFile(rig.home + "/Projects")});
    testing::saveScreenshot(&page, testing::nextScreenshotName());
}

TEST(DiskCleanupPage, SearchShowsTheFirst300MatchesWithTheNote) {
    StoreRig rig(true);
    for (int i = 0; i < 320; ++i) testing::writeFile(rig.home + QStringLiteral("/Reports/q%1/report-%2.txt").arg(i / 40).arg(i), 10);
    DiskCleanupPage page(*rig.store, SidebarItem::diskCleanup(DiskCleanupSection::explore), nullptr);
    page.resize(1000, 640);
    testing::showAt(&page, 1000);
    rig.settle();
    auto* field = page.findChild<QLineEdit*>(QStringLiteral("explore.search"));
    field->setText(QStringLiteral("REPORT-"));
    QApplication::processEvents();
    auto* results = page.findChild<SearchResultsView*>();
    ASSERT_TRUE(results && results->isVisibleTo(&page));
    rig.loop.advance(0.3);
    rig.settle();
    QApplication::processEvents();
    EXPECT_EQ(results->list()->count(), 300);
    EXPECT_TRUE(page.findChild<QLabel*>()->isVisible());
    bool noteShown = false;
    for (QLabel* label : results->findChildren<QLabel*>())
        noteShown = noteShown || (label->isVisibleTo(results) && label->text() == QStringLiteral("Showing the first 300 matches. Type more to narrow it down."));
    EXPECT_TRUE(noteShown);
    results->list()->item(3)->setSelected(true);
    QApplication::processEvents();
    ASSERT_TRUE(rig.store->explorer().selectedEntry());
    page.resize(1000, 640);
    testing::saveScreenshot(&page, testing::nextScreenshotName());
    // Show in Browser leaves the search and opens the columns down to the item.
    testing::findButton(&page, QStringLiteral("Show in Browser"))->click();
    rig.settle();
    QApplication::processEvents();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(rig.store->explorer().columns().size(), 3u);
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(DiskCleanupPage, TheBasketBarReviewsMovesAndTheDoneSheetFollows) {
    testing::StoreRig rig(true);
    BasketItem item;
    item.url = QUrl::fromLocalFile(rig.home + "/.cache/SomeApp/blob");
    item.bytes = 3000;
    item.source = QStringLiteral("explore");
    item.group = QStringLiteral("Documents");
    ASSERT_TRUE(rig.store->basket().add(item));
    DiskCleanupPage page(*rig.store, SidebarItem::diskCleanup(DiskCleanupSection::history), nullptr);
    testing::showAt(&page, 900);
    page.resize(900, 900);
    QApplication::processEvents();
    auto* bar = page.findChild<QWidget*>(QStringLiteral("diskCleanup.basketBar"));
    ASSERT_TRUE(bar && bar->isVisible());
    testing::findButton(bar, QStringLiteral("Review…"))->click();
    ASSERT_TRUE(page.reviewSheet());
    page.reviewSheet()->close();
    testing::findButton(bar, QStringLiteral("Move to Trash"))->click();
    rig.settle();
    QApplication::processEvents();
    ASSERT_TRUE(page.doneSheet());
    EXPECT_TRUE(QFileInfo::exists(rig.home + "/.local/share/Trash/files/blob"));
    testing::saveScreenshot(page.doneSheet(), testing::nextScreenshotName());
    page.doneSheet()->accept();
    QApplication::processEvents();
    EXPECT_FALSE(rig.store->doneReport());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    testing::saveScreenshot(&page, testing::nextScreenshotName());
}

} // namespace
} // namespace vantrel
