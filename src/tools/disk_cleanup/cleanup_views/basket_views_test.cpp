#include "tools/disk_cleanup/cleanup_views/basket_views.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_views_test_support.h"

#include <QTest>

namespace vantrel {
namespace {

using testing::ViewStoreDouble;

QStringList texts(QWidget* root) {
    QStringList all;
    for (auto* label : root->findChildren<TextLabel*>())
        if (label->isVisibleTo(root)) all << label->text();
    return all;
}

TEST(BasketBar, CountTotalAndButtonsFollowTheBasketAndTheMove) {
    ViewStoreDouble store;
    int reviews = 0, moves = 0;
    BasketBar bar(store, [&] { ++reviews; }, [&] { ++moves; });
    testing::showAt(&bar, 640);
    auto* move = testing::findButton<KitButton>(&bar, "Move to Trash");
    auto* review = testing::findButton<KitButton>(&bar, QStringLiteral("Review…"));
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* count;
        const char* total;
        bool moveEnabled;
        bool spinner;
    } steps[] = {
        {"empty", [] {}, "0 items", "up to 0 bytes", false, false},
        {"one", [&] { store.put("Downloads/Setup.dmg", 1'250'000'000); }, "1 item", "up to 1.25 GB", true, false},
        {"two", [&] { store.put(".cache/blob", 48'000, "home", "Caches"); }, "2 items", "up to 1.25 GB", true, false},
        {"working", [&] { store.setWorking(true); }, "2 items", "up to 1.25 GB", false, true},
    };
    for (const Step& s : steps) {
        s.change();
        testing::showAt(&bar, 640);
        ASSERT_TRUE(move && review) << s.name;
        EXPECT_TRUE(texts(&bar).contains(QString::fromUtf8(s.count))) << s.name;
        EXPECT_TRUE(texts(&bar).contains(QString::fromUtf8(s.total))) << s.name << texts(&bar).join('|').toStdString();
        EXPECT_EQ(move->isEnabled(), s.moveEnabled) << s.name;
        EXPECT_TRUE(review->isEnabled()) << s.name;
        EXPECT_EQ(bar.findChild<SmallSpinner*>()->isVisible(), s.spinner) << s.name;
    }
    review->click();
    store.setWorking(false);
    move->click();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(moves, 1);
}

TEST(BasketReviewSheet, SectionsInTheirOwnOrderAndRowsRemoveThemselves) {
    ViewStoreDouble store;
    const BasketItem shrink = store.put("Movies/clip.mov", 900'000, "shrink", "Shrink", "A smaller copy was saved");
    const BasketItem dup = store.put("Pictures/copy of photo.jpg", 2'400'000, "duplicates", "Duplicates", "Same as photo.jpg");
    store.put("Downloads/Setup.dmg", 1'250'000'000, "home", "Installers", "Downloaded 3 months ago");
    BasketReviewSheet sheet(store);
    testing::showAt(&sheet, 640);
    const QStringList shown = texts(&sheet);
    EXPECT_TRUE(shown.contains(QStringLiteral("1.25 GB in 3 items. Nothing moves until you press Move to Trash.")));
    const int overview = int(shown.indexOf("Overview")), duplicates = int(shown.indexOf("Duplicates")), shrinkAt = int(shown.indexOf("Shrink"));
    ASSERT_GE(overview, 0);
    EXPECT_LT(overview, duplicates);
    EXPECT_LT(duplicates, shrinkAt);
    EXPECT_TRUE(shown.contains(QStringLiteral("~/Pictures")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Duplicates · Same as photo.jpg")));

    // The remove button of the duplicate's row takes out that entry alone.
    for (auto* row : sheet.findChildren<BasketReviewRow*>()) {
        if (!row->isVisible() || !texts(row).contains(QStringLiteral("copy of photo.jpg"))) continue;
        testing::findButton<KitButton>(row, "Remove")->click();
    }
    QApplication::processEvents();
    ASSERT_EQ(store.basketStore.items().size(), 2u);
    EXPECT_FALSE(std::any_of(store.basketStore.items().begin(), store.basketStore.items().end(),
                             [&](const BasketItem& i) { return i.url == dup.url; }));
    for (auto* row : sheet.findChildren<BasketReviewRow*>())
        if (row->isVisible() && texts(row).contains(QStringLiteral("clip.mov"))) testing::findButton<KitButton>(row, "Show in Finder")->click();
    EXPECT_EQ(store.revealed, std::vector<QUrl>{shrink.url});

    // Escape only closes.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(store.moves.empty());
}

TEST(BasketReviewSheet, ReturnMovesEverythingAndAnEmptyBasketOffersNothing) {
    ViewStoreDouble store;
    store.put("Downloads/a.zip", 3000);
    store.put("Downloads/b.zip", 0);
    BasketReviewSheet sheet(store);
    testing::showAt(&sheet, 640);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    ASSERT_EQ(store.moves.size(), 1u);
    EXPECT_EQ(store.moves[0].size(), 2u);
    EXPECT_TRUE(store.basketStore.items().empty());
    EXPECT_TRUE(QFileInfo::exists(store.home + "/.local/share/Trash/files/a.zip"));

    BasketReviewSheet empty(store);
    testing::showAt(&empty, 640);
    EXPECT_TRUE(texts(&empty).contains(QStringLiteral("The basket is empty")));
    EXPECT_TRUE(texts(&empty).contains(QStringLiteral("0 bytes in 0 items. Nothing moves until you press Move to Trash.")));
    EXPECT_FALSE(testing::findButton<KitButton>(&empty, "Remove All")->isEnabled());
    EXPECT_FALSE(testing::findButton<KitButton>(&empty, "Move to Trash")->isEnabled());
}

TEST(BasketReviewSheet, NoMoveWhileOneRuns) {
    ViewStoreDouble store;
    store.put("Downloads/a.zip", 3000);
    store.setWorking(true);
    BasketReviewSheet sheet(store);
    testing::showAt(&sheet, 640);
    EXPECT_FALSE(testing::findButton<KitButton>(&sheet, "Move to Trash")->isEnabled());
    EXPECT_TRUE(testing::findButton<KitButton>(&sheet, "Remove All")->isEnabled());
}

} // namespace
} // namespace vantrel
