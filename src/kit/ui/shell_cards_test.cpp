#include "kit/ui/shell_cards.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/page_card.h"
#include "kit/ui/view_test_support.h"

#include <QComboBox>
#include <QEnterEvent>
#include <QVBoxLayout>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(CardSurface, BorderFollowsHoverAndHighlight) {
    struct Row {
        bool hovered, highlighted;
        double width;
        bool accent;
    };
    const Row rows[] = {{false, false, 1, false}, {true, false, 1, true}, {false, true, 2, true}, {true, true, 2, true}};
    for (const auto& r : rows) {
        CardSurface s{r.hovered, r.highlighted};
        EXPECT_EQ(s.borderWidth(), r.width);
        EXPECT_EQ(s.borderColor(ColorScheme::light),
                  r.accent ? brand::accentText().light : separatorColor(ColorScheme::light));
    }
    QRectF card(0, 0, 200, 60);
    EXPECT_TRUE(CardSurface::contains(card, {100, 30}));
    EXPECT_FALSE(CardSurface::contains(card, {0.5, 0.5})) << "outside the rounded corner";
}

TEST(ShellSection, LinkOnlyWithTitle) {
    int links = 0;
    ShellSection without("Favourites", new QWidget, std::nullopt, [&] { ++links; });
    EXPECT_EQ(without.linkButton(), nullptr);
    ShellSection with("Favourites", new QWidget, QString("See All"), [&] { ++links; });
    testing::showAt(&with, 500);
    ASSERT_NE(with.linkButton(), nullptr);
    testing::click(with.linkButton());
    EXPECT_EQ(links, 1);
    testing::saveScreenshot(&with, "shell_section");
}

TEST(EmptyStateRow, LinkFollowsTextWithoutGap) {
    int links = 0;
    EmptyStateRow bare("No favourites yet.", std::nullopt, [&] { ++links; });
    EXPECT_EQ(bare.linkButton(), nullptr);
    EmptyStateRow row("No favourites yet.", QString("Browse tools"), [&] { ++links; });
    testing::showAt(&row, 600);
    EXPECT_EQ(row.linkButton()->x() - (row.textLabel()->x() + row.textLabel()->width()), 8);
    testing::click(row.linkButton());
    EXPECT_EQ(links, 1);
}

struct Selection : QObject {
    QVariant value;
};

TEST(SectionTabs, StripSelectsAndFoldsIntoMenuWhenNarrow) {
    QVariant selected = "junk";
    Binding<QVariant> binding{[&] { return selected; }, [&](QVariant v) { selected = v; }, nullptr};
    std::vector<QVariant> tabs{"overview", "junk", "large", "duplicates"};
    SectionTabs strip(tabs, binding, "Sections", [](const QVariant& v) { return v.toString().toUpper(); });
    testing::showAt(&strip, 600);
    EXPECT_FALSE(strip.showsMenu());
    auto buttons = strip.tabButtons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_TRUE(buttons[1]->isSelected());
    EXPECT_EQ(buttons[1]->text(), "JUNK");
    EXPECT_EQ(buttons[1]->x() - (buttons[0]->x() + buttons[0]->width()), 2);
    testing::click(buttons[2]);
    EXPECT_EQ(selected, QVariant("large"));
    EXPECT_TRUE(buttons[2]->isSelected());
    EXPECT_FALSE(buttons[1]->isSelected());
    testing::saveScreenshot(&strip, "section_tabs");

    strip.resize(120, strip.height());
    QApplication::processEvents();
    EXPECT_TRUE(strip.showsMenu());
    EXPECT_EQ(strip.menu()->currentIndex(), 2) << "same selection in the menu";
    strip.menu()->setCurrentIndex(3);
    Q_EMIT strip.menu()->activated(3);
    EXPECT_EQ(selected, QVariant("duplicates"));
    strip.resize(600, strip.height());
    QApplication::processEvents();
    EXPECT_FALSE(strip.showsMenu());
    EXPECT_TRUE(strip.tabButtons()[3]->isSelected());
}

TEST(SectionTabs, SelectionOutsideTabsAndEmptyList) {
    QVariant selected = "nothing";
    Binding<QVariant> binding{[&] { return selected; }, [&](QVariant v) { selected = v; }, nullptr};
    SectionTabs strip({"a", "b"}, binding, "Sections", {});
    for (auto* b : strip.tabButtons()) EXPECT_FALSE(b->isSelected());
    testing::showAt(&strip, 200);
    SectionTabs empty({}, binding, "Sections", {});
    EXPECT_EQ(empty.sizeHint(), QSize(0, 0));
}

TEST(SectionTab, FillOpacity) {
    EXPECT_DOUBLE_EQ(SectionTab::fillOpacity(true, true), 0.09);
    EXPECT_DOUBLE_EQ(SectionTab::fillOpacity(true, false), 0.09);
    EXPECT_DOUBLE_EQ(SectionTab::fillOpacity(false, true), 0.06);
    EXPECT_DOUBLE_EQ(SectionTab::fillOpacity(false, false), 0.0);
}

TEST(TintedIcon, ProportionsAndAppearance) {
    QWidget parent;
    parent.setPalette(makePalette(ColorScheme::light));
    auto* icon = new TintedIcon("star", brand::violet(), 34, &parent);
    EXPECT_DOUBLE_EQ(icon->cornerRadius(), 9.18);
    EXPECT_DOUBLE_EQ(icon->symbolPoints(), 17);
    EXPECT_NEAR(icon->fill().alphaF(), 0.14, 0.005);
    testing::showAt(&parent, 40);
    parent.setPalette(makePalette(ColorScheme::dark));
    EXPECT_NEAR(icon->fill().alphaF(), 0.24, 0.005);
    testing::showAt(&parent, 40, ColorScheme::dark);
}

TEST(ShellCard, ClicksOpenButTrailingViewKeepsItsClicks) {
    int opens = 0, stars = 0;
    auto* star = new KitButton("Star", ButtonStyle::borderless);
    QObject::connect(star, &QPushButton::clicked, [&] { ++stars; });
    ShellCard card("trash", brand::success(), "Disk Cleanup", "Free up space", false, [&] { ++opens; }, star);
    testing::showAt(&card, 260);
    EXPECT_GE(card.height(), 60);
    EXPECT_EQ(card.accessibleName(), "Disk Cleanup, Free up space");
    testing::click(&card);
    EXPECT_EQ(opens, 1);
    testing::click(star);
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(star->y(), 0);
    EXPECT_EQ(star->x() + star->width(), card.width());
}

TEST(ShellCard, LongTitleShrinksThenEllipsisAndDetailStopsAtTwoLines) {
    ShellCard card("trash", brand::success(), QString("A very long card title that cannot fit ").repeated(3),
                   QString("A detail that goes on and on. ").repeated(10), true, [] {});
    testing::showAt(&card, 260);
    QApplication::processEvents();
    card.repaint();
    EXPECT_TRUE(card.isHighlighted());
    EXPECT_DOUBLE_EQ(card.titleLabel()->shownScale(), 0.9);
    EXPECT_TRUE(card.titleLabel()->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(card.detailLabel()->shownText().count('\n'), 1);
    EXPECT_TRUE(card.detailLabel()->shownText().endsWith(QChar(0x2026)));
    testing::saveScreenshot(&card, "shell_card_long");
}

TEST(ShellCard, HoverShowsAccentBorder) {
    ShellCard card("trash", brand::success(), "Title", "Detail", false, [] {});
    testing::showAt(&card, 260);
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(card.isHovered());
    testing::saveScreenshot(&card, "shell_card_hovered");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(card.isHovered());
}

TEST(PageCard, SpansWidthAndPadding) {
    for (int padding : {0, 20}) {
        auto* narrow = new QWidget;
        narrow->setFixedSize(50, 20);
        QWidget holder;
        auto* layout = new QVBoxLayout(&holder);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* card = new PageCard(padding, narrow);
        layout->addWidget(card);
        testing::showAt(&holder, 400);
        EXPECT_EQ(card->width(), 400);
        EXPECT_EQ(narrow->x(), padding);
        EXPECT_EQ(narrow->y(), padding);
    }
    PageSection section("Health", new QWidget);
    EXPECT_EQ(section.titleLabel()->text(), "Health");
}

TEST(PageHeader, RendersBothAppearances) {
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        PageHeader header("All Tools", "Every tool in Vantrel, by category.");
        testing::showAt(&header, 500, scheme);
        testing::saveScreenshot(&header, scheme == ColorScheme::dark ? "page_header_dark" : "page_header_light");
        EXPECT_EQ(header.titleLabel()->font().weight(), QFont::Bold);
    }
}

} // namespace
} // namespace vantrel
