#include "kit/ui/tool_cards.h"

#include "kit/ui/adaptive_grid.h"
#include "kit/ui/ui_test_doubles.h"
#include "kit/ui/view_test_support.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

struct CardFixture : ::testing::Test {
    testing::FakeAppSettings settings;
    std::vector<ToolID> opened;
    ViewEnvironment env;
    void SetUp() override {
        env.appSettings = settings.access();
        env.openPage = [this](ToolID t) { opened.push_back(t); };
    }
};

TEST(AdaptiveGrid, ColumnCounts) {
    struct Row {
        int width, minimum, spacing, columns;
    };
    const Row rows[] = {{441, 216, 10, 1}, {442, 216, 10, 2}, {668, 216, 10, 3}, {100, 216, 10, 1}, {0, 216, 10, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(AdaptiveGridLayout::columnCount(r.width, r.minimum, r.spacing), r.columns) << r.width;
}

TEST_F(CardFixture, EmptyGridTakesNoHeight) {
    ToolCardGrid grid({}, env);
    EXPECT_EQ(grid.sizeHint(), QSize(0, 0));
    EXPECT_EQ(grid.heightForWidth(600), 0);
}

TEST_F(CardFixture, GridLaysCardsInOrderAndShares) {
    ToolCardGrid grid({ToolID::keepAwake, ToolID::batteryCare, ToolID::autoQuit}, env);
    testing::showAt(&grid, 442);
    auto cards = grid.cards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0]->width(), 216);
    EXPECT_EQ(cards[1]->x(), 226);
    EXPECT_GT(cards[2]->y(), cards[0]->y());
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        testing::showAt(&grid, 700, scheme);
        testing::saveScreenshot(&grid, scheme == ColorScheme::dark ? "tool_cards_dark" : "tool_cards_light");
    }
}

TEST_F(CardFixture, CardShowsCatalogueDataAndOpensThePage) {
    ToolCard card(ToolID::keepAwake, false, env);
    EXPECT_EQ(card.titleLabel()->text(), "Keep Awake");
    EXPECT_EQ(card.detailLabel()->text(), "Prevent sleep");
    testing::showAt(&card, 260);
    testing::click(&card);
    EXPECT_EQ(opened, std::vector<ToolID>{ToolID::keepAwake});

    ViewEnvironment outside = env;
    outside.openPage = {};
    ToolCard elsewhere(ToolID::keepAwake, false, outside);
    testing::showAt(&elsewhere, 260);
    testing::click(&elsewhere); // nothing to open outside the main window
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(CardFixture, StarTogglesFavouriteOfCombinedPageWithoutOpening) {
    settings.favourites.insert(ToolID::windowManager);
    ToolCard card(ToolID::windowSnapping, false, env);
    testing::showAt(&card, 260);
    FavouriteButton* star = card.favouriteButton();
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->isFavourite());
    EXPECT_TRUE(star->isChecked());
    EXPECT_EQ(star->toolTip(), "Remove from Favourites");
    EXPECT_EQ(star->accessibleName(), "Remove Window Snapping from Favourites");
    EXPECT_EQ(star->size(), QSize(22, 22));
    testing::click(star);
    EXPECT_FALSE(settings.favourites.contains(ToolID::windowManager));
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(star->toolTip(), "Add to Favourites");
    EXPECT_EQ(star->accessibleName(), "Add Window Snapping to Favourites");
    EXPECT_FALSE(star->isChecked());
}

TEST_F(CardFixture, StarsEverywhereFollowTheStore) {
    ToolCard a(ToolID::keepAwake, false, env);
    ToolTitle title(ToolID::keepAwake, textFont(TextStyle::title2, QFont::DemiBold), env);
    settings.toggleFavourite(ToolID::keepAwake);
    testing::showAt(&a, 260);
    testing::showAt(&title, 300);
    EXPECT_TRUE(a.favouriteButton()->isChecked());
    EXPECT_TRUE(title.favouriteButton()->isChecked());
}

TEST_F(CardFixture, ToolTitleStarOnlyWithSettingsAndNameOnOneLine) {
    ViewEnvironment bare;
    ToolTitle without(ToolID::keyboardCleanMode, textFont(TextStyle::title2), bare);
    testing::showAt(&without, 300);
    EXPECT_EQ(without.favouriteButton(), nullptr);
    ToolTitle with(ToolID::keyboardCleanMode, textFont(TextStyle::title2), env);
    testing::showAt(&with, 400);
    ASSERT_NE(with.favouriteButton(), nullptr);
    EXPECT_EQ(with.favouriteButton()->x() - (with.nameLabel()->x() + with.nameLabel()->width()), 2);
    with.resize(90, with.height());
    QApplication::processEvents();
    with.nameLabel()->repaint();
    EXPECT_TRUE(with.nameLabel()->shownText().endsWith(QChar(0x2026)));
}

} // namespace
} // namespace vantrel
