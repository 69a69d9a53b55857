#include "tools/disk_cleanup/views/disk_chrome.h"

#include "kit/ui/view_test_support.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

const std::set<DiskCleanupSection> kOffered{DiskCleanupSection::explore, DiskCleanupSection::history};

TEST(DiskCleanupTabBar, OpensTheChosenSectionAndNothingForTheCurrentOne) {
    std::vector<SidebarItem> opened;
    DiskCleanupTabBar bar(std::nullopt, kOffered, [&](const SidebarItem& item) { opened.push_back(item); });
    testing::showAt(&bar, 600);
    EXPECT_FALSE(bar.isMenuForm());
    QTest::mouseClick(bar.tabButton(QStringLiteral("Overview")), Qt::LeftButton);
    EXPECT_TRUE(opened.empty());
    QTest::mouseClick(bar.tabButton(QStringLiteral("Explore")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], SidebarItem::diskCleanup(DiskCleanupSection::explore));
    DiskCleanupTabBar onExplore(DiskCleanupSection::explore, kOffered, [&](const SidebarItem& item) { opened.push_back(item); });
    onExplore.choose(std::nullopt);
    EXPECT_EQ(opened.back(), SidebarItem::tool(ToolID::diskCleanup));
    // Sections not built here have no tab.
    EXPECT_EQ(bar.tabButton(QStringLiteral("Duplicates")), nullptr);
}

TEST(DiskCleanupTabBar, NarrowWindowsGetTheMenuWhichNamesASectionWithoutATab) {
    DiskCleanupTabBar bar(DiskCleanupSection::shrink, kOffered, nullptr);
    testing::showAt(&bar, 120);
    EXPECT_TRUE(bar.isMenuForm());
    QStringList items;
    for (int i = 0; i < bar.picker()->count(); ++i) items << bar.picker()->itemText(i);
    EXPECT_EQ(items, (QStringList{"Overview", "Explore", "History", "", "Shrink"}));
    EXPECT_EQ(bar.picker()->currentText(), QStringLiteral("Shrink"));
    bar.resize(600, bar.height());
    QApplication::processEvents();
    EXPECT_FALSE(bar.isMenuForm());
    testing::saveScreenshot(&bar, testing::nextScreenshotName());
}

TEST(StorageSegments, UsedAndFreeWithoutAScanAndKindsWithOne) {
    const auto plain = storageSegments(100, 150, nullptr, 0);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].id, QStringLiteral("used"));
    EXPECT_EQ(plain[0].bytes, 0);
    EXPECT_EQ(plain[1].bytes, 150);

    ScanResult r;
    r.storage = {10, 20, 30, 40};
    r.categories.push_back(ScanCategory::make(ScanCategoryID::caches, {{QUrl::fromLocalFile("/c"), 5}}));
    struct Case {
        std::int64_t total, free, trash, other;
    } cases[] = {{1000, 500, 15, 500 - 120}, {200, 100, 15, 0}};
    for (const Case& c : cases) {
        const auto s = storageSegments(c.total, c.free, &r, c.trash);
        QStringList ids;
        for (const BarSegment& b : s) ids << b.id;
        EXPECT_EQ(ids, (QStringList{"apps", "media", "developer", "aiModels", "junk", "trash", "other", "free"}));
        EXPECT_EQ(s[4].bytes, 5);
        EXPECT_EQ(s[4].name, QStringLiteral("Junk"));
        EXPECT_EQ(s[6].bytes, c.other);
    }
    EXPECT_EQ(storageKindFromDisplayName(QStringLiteral("AI models")), StorageKind::aiModels);
    EXPECT_FALSE(storageKindFromDisplayName(QStringLiteral("AI Models")));
}

TEST(SegmentBar, SlicesKeepTwoPointsAndGapsAndHoverNeverClearsAnotherSlice) {
    const std::vector<BarSegment> segments{{"a", "Apps", 500'000'000'000, Qt::blue}, {"b", "Media", 1, Qt::red}, {"c", "Zero", 0, Qt::green}};
    SegmentHover hover;
    SegmentBar bar(segments, 10, &hover, nullptr, QStringLiteral("Storage"));
    const auto layout = bar.layoutFor(400);
    ASSERT_EQ(layout.size(), 2u);
    EXPECT_DOUBLE_EQ(layout[1].second.width(), 2.0);
    EXPECT_DOUBLE_EQ(layout[1].second.left(), layout[0].second.right() + 1.5);
    EXPECT_EQ(bar.accessibilityValue(), QStringLiteral("Apps 500 GB, Media 1 bytes"));

    SegmentBar one({{"a", "Apps", 7, Qt::blue}}, 10, nullptr, nullptr, QString());
    EXPECT_DOUBLE_EQ(one.layoutFor(300)[0].second.width(), 300.0);
    SegmentBar empty({{"a", "Apps", 0, Qt::blue}}, 10, nullptr, nullptr, QString());
    EXPECT_TRUE(empty.layoutFor(300).empty());
    EXPECT_EQ(empty.accessibilityValue(), QString());

    hover.enter("a");
    hover.enter("b");
    hover.leave("a"); // A's exit reported after B's entry
    EXPECT_EQ(hover.hovered(), QStringLiteral("b"));
    hover.leave("b");
    EXPECT_FALSE(hover.hovered());
}

TEST(SegmentLegend, OnlySelectableEntriesWithAnActionAreClickable) {
    std::vector<QString> chosen;
    const std::vector<BarSegment> segments{{"apps", "Apps", 1000, Qt::blue}, {"media", "Media", 2000, Qt::red}};
    SegmentLegend withAction(segments, true, nullptr, [&](const BarSegment& s) { chosen.push_back(s.id); }, {"apps"});
    SegmentLegend withoutAction(segments, true, nullptr, nullptr, {"apps"});
    testing::showAt(&withAction, 300);
    for (QAbstractButton* b : withAction.findChildren<QAbstractButton*>()) QTest::mouseClick(b, Qt::LeftButton);
    for (QAbstractButton* b : withoutAction.findChildren<QAbstractButton*>()) QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(chosen, std::vector<QString>{"apps"});
    const auto entries = withAction.findChildren<QAbstractButton*>();
    EXPECT_TRUE(entries[0]->toolTip().endsWith(QStringLiteral(". Click to open.")));
    EXPECT_FALSE(withoutAction.findChildren<QAbstractButton*>()[0]->toolTip().endsWith(QStringLiteral(". Click to open.")));
}

TEST(DiskChrome, PanelHeadingFigureAndBarTogether) {
    QWidget page;
    auto* v = new QVBoxLayout(&page);
    v->addWidget(new DiskHeading(QStringLiteral("Storage"), new TextLabel(QStringLiteral("Macintosh HD"))));
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    inner->addWidget(new DiskFigure(QStringLiteral("312 GB"), QStringLiteral("used of 500 GB"), 28));
    ScanResult r;
    r.storage = {40'000'000'000, 60'000'000'000, 30'000'000'000, 12'000'000'000};
    auto* hover = new SegmentHover;
    hover->setParent(&page);
    const auto segments = storageSegments(500'000'000'000, 188'000'000'000, &r, 3'000'000'000);
    inner->addWidget(new SegmentBar(segments, 12, hover, nullptr, QStringLiteral("Storage")));
    inner->addWidget(new SegmentLegend(segments, true, hover, [](const BarSegment&) {}, {"apps", "developer"}));
    v->addWidget(new DiskPanel(16, content));
    testing::showAt(&page, 560);
    testing::showAt(&page, 560, ColorScheme::dark);
}

} // namespace
} // namespace vantrel
