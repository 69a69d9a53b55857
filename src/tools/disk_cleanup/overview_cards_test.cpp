#include "tools/disk_cleanup/overview_cards.h"

#include "kit/ui/app_lists.h"
#include "kit/ui/notices.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/disk_cleanup_page.h"
#include "tools/disk_cleanup/disk_cleanup_test_support.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "tools/disk_cleanup/scan/scan_engine.h"

#include <QCheckBox>
#include <QTest>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

class FakeApps final : public AppLookup {
public:
    std::optional<QString> applicationPath(const QString& bundleID) const override {
        if (bundleID == QLatin1String("com.example.Notes")) return QStringLiteral("/Applications/Notes Pro.app");
        return std::nullopt;
    }
    QString displayName(const QString& path) const override { return path.section(QLatin1Char('/'), -1); }
    QImage icon(const QString&) const override { return {}; }
};

ScanItem item(const QString& path, std::int64_t bytes) { return {QUrl::fromLocalFile(path), bytes}; }

struct LocaleGuard {
    LocaleGuard() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

TEST(OverviewCards, WhichCategoriesAreOfferedAndInWhatOrder) {
    ScanResult result;
    result.categories = {ScanCategory::make(ScanCategoryID::docker, {item("/h/Docker.raw", 10)}),
                         ScanCategory::make(ScanCategoryID::logs, {item("/h/a.log", 4)}),
                         ScanCategory::make(ScanCategoryID::installers, {item("/h/x.dmg", 0)}),
                         ScanCategory::make(ScanCategoryID::aiModels),
                         ScanCategory::make(ScanCategoryID::nodeModules, {item("/h/p/node_modules", 7)})};
    // No caches: Quick Clean gets the logs alone.
    const auto quick = overview::quickCleanCategories(result);
    ASSERT_EQ(quick.size(), 1u);
    EXPECT_EQ(quick[0].id, ScanCategoryID::logs);
    // Zero bytes and no items are left out; node_modules comes before Docker.
    std::vector<ScanCategoryID> ids;
    for (const auto& c : overview::suggestions(result)) ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<ScanCategoryID>{ScanCategoryID::nodeModules, ScanCategoryID::docker}));
    result.categories.erase(result.categories.begin());
    result.categories.pop_back();
    EXPECT_TRUE(overview::suggestions(result).empty());
}

TEST(OverviewCards, TextsAndTints) {
    LocaleGuard locale;
    EXPECT_EQ(overview::unreadableTitle({"Mail", "Messages", "Safari"}), QStringLiteral("Couldn't look in Mail, Messages, and Safari"));
    FakeApps apps;
    struct Case {
        const char* name;
        std::vector<ScanItem> items;
        QString summary;
    } cases[] = {
        {"two items", {item("/h/.cache/a", 2000), item("/h/.cache/b", 5000)}, "b 5 KB, a 2 KB"},
        {"five: the three largest, ties keep their order",
         {item("/h/1", 1000), item("/h/2", 9000), item("/h/3", 3000), item("/h/4", 3000), item("/h/5", 2000)},
         "2 9 KB, 3 3 KB, 4 3 KB"},
        {"an app's bundle identifier reads as its name", {item("/h/com.example.Notes", 4000)}, "Notes Pro 4 KB"},
        {"an unknown identifier stays", {item("/h/com.example.Other", 4000)}, "com.example.Other 4 KB"},
        {"a dot name is never looked up", {item("/h/.com.example.Notes", 4000)}, ".com.example.Notes 4 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(overview::biggestSummary(ScanCategory::make(ScanCategoryID::caches, c.items), apps), c.summary) << c.name;
    EXPECT_EQ(overview::suggestionTint(ScanCategory::make(ScanCategoryID::aiModels), false), QColor(224, 69, 123));
    EXPECT_EQ(overview::suggestionTint(ScanCategory::make(ScanCategoryID::docker), false), QColor(125, 76, 219));
    EXPECT_NE(overview::suggestionTint(ScanCategory::make(ScanCategoryID::installers), false), QColor(125, 76, 219));
    EXPECT_NE(overview::suggestionTint(ScanCategory::make(ScanCategoryID::oldDownloads), false), QColor(224, 69, 123));
    SafetyPill labelled(Safety::review, QStringLiteral("Check the list"));
    EXPECT_EQ(labelled.text(), QStringLiteral("Check the list"));
    EXPECT_EQ(SafetyPill(Safety::review).text(), QStringLiteral("Review first"));
    EXPECT_EQ(labelled.tint(), SafetyPill(Safety::review).tint());
}

TEST(OverviewCards, TrashLeftoverCountsEntriesStillInTheTrashOfTheseGroups) {
    auto trashed = [](const QString& group, std::int64_t bytes) {
        TrashedItem t;
        t.originalURL = QUrl::fromLocalFile("/h/" + group);
        t.trashedURL = QUrl::fromLocalFile("/t/" + group);
        t.bytes = bytes;
        t.group = group;
        return t;
    };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    HistoryEntry kept = HistoryEntry::fromMoved({trashed("App caches", 500), trashed("Old downloads", 70)}, now);
    HistoryEntry undone = HistoryEntry::fromMoved({trashed("Logs", 900)}, now);
    undone.state = HistoryEntry::State::undone;
    const std::vector<ScanCategory> quick{ScanCategory::make(ScanCategoryID::caches), ScanCategory::make(ScanCategoryID::logs)};
    EXPECT_EQ(overview::trashLeftover({kept, undone}, quick), 500);
    EXPECT_EQ(overview::trashLeftover({undone}, quick), 0);
}

// A rig with a caches category of three real files.
struct CardRig {
    StoreRig rig{true};
    ScanCategory caches;
    CardRig() {
        const QString c = rig.home + "/.cache/";
        caches = ScanCategory::make(ScanCategoryID::caches,
                                    {item(testing::writeFile(c + "com.example.Big/data", 9000), 9000),
                                     item(testing::writeFile(c + "thumbnails/x", 5000), 5000),
                                     item(testing::writeFile(c + "pip/wheel", 2000), 2000)});
        for (auto& i : caches.items) i.url = QUrl::fromLocalFile(QFileInfo(i.url.toLocalFile()).absolutePath());
    }
};

TEST(OverviewCards, RowButtonFollowsTheBasketAndTheFilesSheet) {
    LocaleGuard locale;
    CardRig r;
    CleanupBasket& basket = r.rig.store->basket();
    CategoryRow row(*r.rig.store, r.caches, CategoryRow::Kind::quickClean);
    EXPECT_EQ(row.basketButton()->text(), QStringLiteral("Add to Basket")) << "an empty basket";
    // Some in: still "Add to Basket", and pressing adds the missing ones only.
    BasketItem one;
    one.url = r.caches.items[0].url;
    one.bytes = 9000;
    one.group = QStringLiteral("Picked by hand");
    ASSERT_TRUE(basket.add(one));
    EXPECT_EQ(row.basketButton()->text(), QStringLiteral("Add to Basket"));
    row.basketButton()->click();
    ASSERT_EQ(basket.items().size(), 3u);
    EXPECT_EQ(basket.items()[0].group, QStringLiteral("Picked by hand")) << "a covered item keeps its entry";
    EXPECT_EQ(row.basketButton()->text(), QStringLiteral("Remove"));
    row.basketButton()->click();
    EXPECT_TRUE(basket.items().empty());

    // The sheet: ticking every file turns the row into "Remove", unticking one back.
    row.showFiles();
    CategoryFilesSheet* sheet = row.filesSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rowCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(sheet->checkbox(i)->isChecked());
    for (int i = 0; i < 3; ++i) sheet->checkbox(i)->click();
    EXPECT_EQ(basket.items().size(), 3u);
    EXPECT_EQ(row.basketButton()->text(), QStringLiteral("Remove"));
    testing::showAt(sheet, 640);
    sheet->checkbox(1)->click();
    EXPECT_EQ(basket.items().size(), 2u);
    EXPECT_EQ(row.basketButton()->text(), QStringLiteral("Add to Basket"));
    EXPECT_EQ(sheet->footerText(), QStringLiteral("16 KB in 3 items"));
    // Return is the sheet's default action: it closes it.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet->isVisible());
}

TEST(OverviewCards, ARefusedFileStaysUntickedAndTheSingularReads) {
    LocaleGuard locale;
    StoreRig rig(true);
    // Documents is the user's own: the standard permission never takes it.
    const ScanCategory picked = ScanCategory::make(ScanCategoryID::oldDownloads, {item(rig.home + "/Documents/a.txt", 3000)});
    CategoryFilesSheet sheet(*rig.store, picked);
    sheet.checkbox(0)->click();
    EXPECT_FALSE(sheet.checkbox(0)->isChecked());
    EXPECT_TRUE(rig.store->basket().items().empty());
    EXPECT_EQ(sheet.footerText(), QStringLiteral("3 KB in 1 item"));
    EXPECT_TRUE(testing::showsText(&sheet, "~/Documents")) << "the home folder is written as ~";
}

TEST(OverviewCards, WhileWorkingOnlyTheBasketButtonsAreDisabled) {
    CardRig r;
    QuickCleanCard card(*r.rig.store, {r.caches}, {});
    CategoryRow row(*r.rig.store, r.caches, CategoryRow::Kind::suggestion);
    testing::showAt(&card, 720);
    auto* review = testing::findButton<KitButton>(&card, QStringLiteral("Review & Clean…"));
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->isEnabled());
    BasketItem other;
    other.url = QUrl::fromLocalFile(testing::writeFile(r.rig.home + "/junk.bin", 100));
    r.rig.store->moveToTrash({other}); // the runner holds it: the store stays working
    ASSERT_TRUE(r.rig.store->isWorking());
    EXPECT_FALSE(review->isEnabled());
    EXPECT_FALSE(row.basketButton()->isEnabled());
    row.showFiles();
    EXPECT_TRUE(row.filesSheet()->checkbox(0)->isEnabled());
    r.rig.settle();
    EXPECT_TRUE(review->isEnabled());
    EXPECT_TRUE(row.basketButton()->isEnabled());
}

TEST(OverviewCards, ReviewAndCleanFillsTheBasketAndAskForTheReviewSheet) {
    LocaleGuard locale;
    CardRig r;
    std::vector<SidebarItem> opened;
    QuickCleanCard card(*r.rig.store, {r.caches, ScanCategory::make(ScanCategoryID::logs)},
                        [&](const SidebarItem& i) { opened.push_back(i); });
    testing::showAt(&card, 720);
    EXPECT_EQ(card.totalBytes(), 16000);
    EXPECT_FALSE(testing::findButton<KitButton>(&card, QStringLiteral("View in History"))) << "nothing earlier in the Trash";
    card.reviewAndClean();
    EXPECT_EQ(r.rig.store->basket().items().size(), 3u);
    EXPECT_EQ(r.rig.store->basket().items()[0].group, QStringLiteral("App caches"));
    EXPECT_EQ(r.rig.store->basket().items()[0].source, QStringLiteral("home"));
    EXPECT_TRUE(r.rig.store->isReviewingBasket());
    // Moved: the Trash line shows and leads to History; undone, it goes.
    r.rig.store->setReviewingBasket(false);
    r.rig.store->moveToTrash(r.rig.store->basket().items());
    r.rig.settle();
    ASSERT_TRUE(r.rig.store->doneReport() && r.rig.store->doneReport()->entryID);
    testing::showAt(&card, 720);
    auto* link = testing::findButton<KitButton>(&card, QStringLiteral("View in History"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(card.findChild<TextLabel*>("quickClean.leftover")->text(),
              QStringLiteral("16 KB from an earlier Quick clean is still in the Trash."));
    link->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], SidebarItem::diskCleanup(DiskCleanupSection::history));
    r.rig.store->undo(*r.rig.store->doneReport()->entryID);
    r.rig.settle();
    EXPECT_FALSE(testing::findButton<KitButton>(&card, QStringLiteral("View in History")));
}

TEST(OverviewCards, AnEmptyCardAndTheSuggestions) {
    LocaleGuard locale;
    CardRig r;
    QuickCleanCard empty(*r.rig.store, {ScanCategory::make(ScanCategoryID::caches), ScanCategory::make(ScanCategoryID::logs)}, {});
    testing::showAt(&empty, 720);
    EXPECT_TRUE(testing::showsText(&empty, "No caches or logs to clear right now."));
    EXPECT_FALSE(testing::findButton<KitButton>(&empty, QStringLiteral("Review & Clean…"))->isEnabled());
    EXPECT_TRUE(testing::showsText(&empty, "0 bytes"));

    SuggestionsBlock none(*r.rig.store, {});
    testing::showAt(&none, 720);
    EXPECT_TRUE(testing::showsText(&none, "Nothing else stands out."));

    const QString h = r.rig.home;
    SuggestionsBlock block(*r.rig.store,
                           {ScanCategory::make(ScanCategoryID::nodeModules, {item(h + "/src/app/node_modules", 48'000'000)}),
                            ScanCategory::make(ScanCategoryID::docker, {item(h + "/Docker.raw", 2'400'000'000)}),
                            ScanCategory::make(ScanCategoryID::aiModels, {item(h + "/.ollama/m1", 4'100'000'000),
                                                                          item(h + "/.ollama/m2", 1'100'000'000)}),
                            ScanCategory::make(ScanCategoryID::installers, {item(h + "/Downloads/Tool.dmg", 310'000'000)})});
    testing::showAt(&block, 760);
    EXPECT_TRUE(testing::showsText(&block, "1 item"));
    EXPECT_TRUE(testing::showsText(&block, "2 items"));
    EXPECT_TRUE(testing::showsText(&block, "Worth a Look"));
}

TEST(OverviewCards, OverviewBeforeDuringAndAfterTheFirstScan) {
    LocaleGuard locale;
    StoreRig rig(true);
    testing::writeFile(rig.home + "/.local/state/app.log", 8000);
    std::vector<SidebarItem> opened;
    DiskCleanupPage page(*rig.store, SidebarItem::tool(ToolID::diskCleanup), [&](const SidebarItem& i) { opened.push_back(i); });
    page.setMinimumHeight(900);
    testing::showAt(&page, 860);
    EXPECT_TRUE(rig.store->engine().isScanning()) << "showing the overview starts the first scan";
    EXPECT_FALSE(page.findChild<QuickCleanCard*>());
    rig.settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    testing::showAt(&page, 860);
    EXPECT_FALSE(rig.store->engine().isScanning());
    auto* card = page.findChild<QuickCleanCard*>();
    ASSERT_NE(card, nullptr);
    EXPECT_NE(page.findChild<SuggestionsBlock*>(), nullptr);
    EXPECT_FALSE(page.findChild<ToolNotice*>("diskCleanup.unreadable"));
    // Back on the section with a result: no new scan.
    page.show(SidebarItem::diskCleanup(DiskCleanupSection::history));
    page.show(SidebarItem::tool(ToolID::diskCleanup));
    EXPECT_FALSE(rig.store->engine().isScanning());
    // Review & Clean opens the review sheet on the page.
    card = page.findChild<QuickCleanCard*>();
    card->reviewAndClean();
    ASSERT_NE(page.reviewSheet(), nullptr);
    page.reviewSheet()->reject();
    EXPECT_FALSE(rig.store->isReviewingBasket());
}

TEST(OverviewCards, FoldersTheScanCouldntOpenAreNamedInAWarning) {
    LocaleGuard locale;
    StoreRig rig(false, {"~/Documents", "~/Downloads", "~/Pictures"});
    testing::writeFile(rig.home + "/Downloads/a.zip", 100);
    testing::writeFile(rig.home + "/Pictures/b.jpg", 100);
    rig.store->setHomeOnly(true);
    DiskCleanupPage page(*rig.store, SidebarItem::tool(ToolID::diskCleanup), {});
    rig.settle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    page.setMinimumHeight(760);
    testing::showAt(&page, 860);
    ASSERT_TRUE(rig.store->engine().result());
    EXPECT_EQ(rig.store->engine().result()->unreadableFolders, QStringList({"Downloads", "Documents", "Pictures"}));
    auto* notice = page.findChild<ToolNotice*>("diskCleanup.unreadable");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->titleLabel()->text(), QStringLiteral("Couldn't look in Downloads, Documents, and Pictures"));
}

} // namespace
} // namespace vantrel
