#include "kit/ui/look.h"

#include "kit/ui/brand_colors.h"
#include "kit/ui/symbols.h"
#include "kit/ui/tiles.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(BrandColors, FixedColoursAndSystemColours) {
    struct Row {
        const DynamicColor& color;
        QColor light;
        QColor dark;
    };
    const Row rows[] = {
        {brand::graphite(), QColor(44, 47, 53), QColor(44, 47, 53)},
        {brand::mist(), QColor(195, 201, 210), QColor(195, 201, 210)},
        {brand::violet(), QColor(125, 76, 219), QColor(125, 76, 219)},
        {brand::rose(), QColor(224, 69, 123), QColor(224, 69, 123)},
        {brand::warning(), QColor(0xFF, 0x95, 0x00), QColor(0xFF, 0x9F, 0x0A)},
        {brand::info(), QColor(0x00, 0x7A, 0xFF), QColor(0x0A, 0x84, 0xFF)},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.color.resolve(ColorScheme::light), r.light);
        EXPECT_EQ(r.color.resolve(ColorScheme::dark), r.dark);
        EXPECT_EQ(r.color.light.alpha(), 255);
    }
    // Made once and shared.
    EXPECT_EQ(&brand::accentColor(), &brand::accentColor());
}

TEST(Look, PaletteDrivesTheColourScheme) {
    EXPECT_EQ(colorScheme(makePalette(ColorScheme::dark)), ColorScheme::dark);
    EXPECT_EQ(colorScheme(makePalette(ColorScheme::light)), ColorScheme::light);
    QWidget w;
    w.setPalette(makePalette(ColorScheme::dark));
    EXPECT_EQ(colorScheme(&w), ColorScheme::dark);
    EXPECT_EQ(rgbColor(0xFF8000), QColor(255, 128, 0));
}

TEST(Look, AppearanceSettingDrivesTheApplicationPalette) {
    QPalette before = QApplication::palette();
    applyAppearance(ColorScheme::dark);
    QWidget w;
    EXPECT_EQ(colorScheme(&w), ColorScheme::dark);
    applyAppearance(ColorScheme::light);
    QApplication::processEvents();
    EXPECT_EQ(colorScheme(&w), ColorScheme::light);
    applyAppearance(std::nullopt);
    QApplication::processEvents();
    EXPECT_EQ(colorScheme(&w), colorScheme(before));
    QApplication::setPalette(before);
}

TEST(Look, TextLabelFollowsTheAppearanceAndStaysPlainText) {
    QWidget parent;
    parent.setPalette(makePalette(ColorScheme::light));
    auto* label = new TextLabel("<b>path</b>", TextStyle::caption, Tone::secondary, &parent);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    QColor light = label->palette().color(QPalette::WindowText);
    parent.setPalette(makePalette(ColorScheme::dark));
    QColor dark = label->palette().color(QPalette::WindowText);
    EXPECT_NE(light, dark);
    EXPECT_EQ(dark, toneColor(Tone::secondary, ColorScheme::dark));
}

TEST(Tiles, SymbolTileProportions) {
    SymbolTile tile("terminal", brand::graphite(), 40);
    EXPECT_DOUBLE_EQ(tile.cornerRadius(), 10.4);
    EXPECT_DOUBLE_EQ(tile.symbolPoints(), 20.8);
    EXPECT_EQ(tile.size(), QSize(40, 40));
}

TEST(Tiles, ToolTileUsesCatalogueColourAndSymbol) {
    ToolTile tile(ToolID::fileConverter, 48);
    EXPECT_EQ(tile.color(), rgbColor(info(ToolID::fileConverter).color));
    EXPECT_EQ(tile.symbol(), info(ToolID::fileConverter).symbol);
    // The fill comes from the colour's components over 255.
    QImage img = tile.grab().toImage();
    QColor centreLeft = img.pixelColor(6, 24);
    EXPECT_NEAR(centreLeft.red(), 0xB4, 20);
    EXPECT_NEAR(centreLeft.green(), 0x53, 20);
    EXPECT_NEAR(centreLeft.blue(), 0x0F, 20);
}

TEST(Tiles, PageHeroWrapsLongSummaryWithinFourHundredTwenty) {
    PageHero hero("Let Vantrel middle-click for you",
                  QString("Middle Click needs Accessibility access to post clicks for you. ").repeated(5),
                  new ToolTile(ToolID::middleClick, 64));
    testing::showAt(&hero, 1200);
    EXPECT_LE(hero.summaryLabel()->width(), 420);
    EXPECT_GT(hero.summaryLabel()->height(), QFontMetrics(hero.summaryLabel()->font()).height() * 2);
    EXPECT_EQ(hero.summaryLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    int centre = hero.summaryLabel()->geometry().center().x();
    EXPECT_NEAR(centre, 600, 2);
    testing::saveScreenshot(&hero, "page_hero");
}

TEST(Symbols, DrawnForms) {
    for (QString s : {"checkmark.circle.fill", "xmark", "star.fill", "info.circle", "lock.shield", "speaker.wave.2",
                      "rectangle.split.3x1"}) {
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        paintDrawnSymbol(p, QRectF(0, 0, 24, 24), s, Qt::red);
        p.end();
        int painted = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) painted += img.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(painted, 10) << s.toStdString();
    }
}

TEST(Symbols, EveryToolAndCategorySymbolHasADrawnForm) {
    for (ToolID t : allTools()) EXPECT_TRUE(hasDrawnSymbol(info(t).symbol)) << info(t).symbol.toStdString();
    for (ToolCategory c : allCategories()) EXPECT_TRUE(hasDrawnSymbol(symbol(c))) << symbol(c).toStdString();
}

TEST(Tiles, AllToolTilesRender) {
    QWidget strip;
    auto* row = new QHBoxLayout(&strip);
    for (ToolID t : allTools()) row->addWidget(new ToolTile(t, 32));
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        testing::showAt(&strip, 35 * 38, scheme);
        testing::saveScreenshot(&strip, scheme == ColorScheme::dark ? "tool_tiles_dark" : "tool_tiles_light");
    }
}

} // namespace
} // namespace vantrel
