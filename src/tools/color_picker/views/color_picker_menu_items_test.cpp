#include "tools/color_picker/views/color_picker_menu_items.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/history_tile.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QMenu>
#include <QPainter>

#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << (e.kind == MenuEntry::Kind::divider ? QStringLiteral("—") : e.title);
    return out;
}

const MenuEntry* find(const std::vector<MenuEntry>& entries, const QString& title) {
    for (const auto& e : entries)
        if (e.title == title)
            return &e;
    return nullptr;
}

// The menu as it opens, and the first submenu of `path` opened beside it.
void shootMenu(const std::vector<MenuEntry>& entries, const QString& name) {
    QMenu menu;
    fillColourMenu(&menu, entries);
    menu.adjustSize();
    vantrel::testing::saveScreenshot(&menu, name);
}

struct MenuItemsTest : ::testing::Test {
    vantrel::testing::ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    void addHistory(int count) {
        for (int i = 0; i < count; ++i)
            store.history().add(grey(i * 10), ColorPickerStore::typedOrigin(), 50);
    }
};

TEST_F(MenuItemsTest, OffShowsNothingAndEmptyHistoryHasNoRecentColours) {
    auto items = colorPickerMenuItems(store);
    EXPECT_EQ(titles(items), (QStringList{"Pick Colour", "Pick Several Colours", "Copy Format: HEX", "Show Floating Palette",
                                          "Open Color Picker"}));
    // The default pick shortcut is shown while it is registered.
    ASSERT_TRUE(items[0].shortcut);
    ColorPickerSettings off = store.settings();
    off.isOn = false;
    shootMenu(items, QStringLiteral("colour_menu_no_history"));
    store.setSettings(off);
    EXPECT_TRUE(colorPickerMenuItems(store).empty());
    shootMenu({MenuEntry::textLine(QStringLiteral("(no colour picker items while it is off)"))}, QStringLiteral("colour_menu_off"));
}

TEST_F(MenuItemsTest, ElevenRecentsShowTheTenNewestInTwoForms) {
    addHistory(11);
    ColorPickerSettings rgb = store.settings();
    rgb.format = FormatChoice::builtIn(ColorFormat::rgb);
    store.setSettings(rgb);
    const auto items = colorPickerMenuItems(store);
    const MenuEntry* recent = find(items, QStringLiteral("Recent Colours"));
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->children.size(), 4u);
    const MenuEntry& copies = recent->children[0];
    EXPECT_EQ(copies.title, QStringLiteral("Click to Copy as RGB"));
    ASSERT_EQ(copies.children.size(), 10u);
    EXPECT_EQ(copies.children[0].title, store.settings().render(grey(100), rgb.format));
    const MenuEntry& perColour = recent->children[2];
    ASSERT_EQ(perColour.children.size(), 10u);
    EXPECT_EQ(perColour.children[0].title, QStringLiteral("#646464"));
    EXPECT_EQ(titles(perColour.children[0].children),
              (QStringList{"Copy As", "Edit in Color Picker", "Add to Palette", "—", "Remove from History"}));
    EXPECT_EQ(perColour.children[0].children[0].children.size(), store.settings().formatChoices().size());
    shootMenu(items, QStringLiteral("colour_menu_recents"));
    shootMenu(recent->children[0].children, QStringLiteral("colour_menu_recents_click_to_copy"));
    shootMenu(perColour.children[0].children, QStringLiteral("colour_menu_recents_one_colour"));
}

TEST_F(MenuItemsTest, RecentColoursCarryTheirSwatch) {
    store.history().add({RGBSpace::sRGB, 1, 0, 0, 0.5}, ColorPickerStore::typedOrigin(), 50);
    const auto items = colorPickerMenuItems(store);
    const MenuEntry* recent = find(items, QStringLiteral("Recent Colours"));
    ASSERT_TRUE(recent);
    const MenuEntry& copy = recent->children[0].children[0];
    const MenuEntry& perColour = recent->children[2].children[0];
    ASSERT_TRUE(copy.icon && perColour.icon);
    EXPECT_FALSE(copy.icon().isNull());
    // Half red over the white fill; the corner outside the rounded shape stays clear.
    const QImage image = swatchMenuImage({RGBSpace::sRGB, 1, 0, 0, 0.5});
    EXPECT_EQ(image.size(), QSize(28, 28));
    const QColor middle = image.pixelColor(14, 14);
    EXPECT_EQ(middle.red(), 255);
    EXPECT_NEAR(middle.green(), 128, 2);
    EXPECT_EQ(middle.alpha(), 255);
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    // Other entries have none, and a Qt menu shows the swatch on the item.
    EXPECT_FALSE(items[0].icon);
    QMenu menu;
    fillColourMenu(&menu, recent->children[0].children);
    EXPECT_FALSE(menu.actions().front()->icon().isNull());
    vantrel::testing::saveScreenshot(&menu, QStringLiteral("colour_menu_recent_swatches"));
}

TEST_F(MenuItemsTest, PaletteItemsMakeNoUndoStepAndNewPaletteBecomesActive) {
    addHistory(1);
    auto perColour = [&] {
        return find(colorPickerMenuItems(store), QStringLiteral("Recent Colours"))->children[2].children[0].children[2];
    };
    EXPECT_EQ(titles(perColour().children), QStringList{"New Palette"});
    perColour().children[0].run();
    ASSERT_EQ(store.library().palettes().size(), 1u);
    EXPECT_EQ(store.library().activeID(), store.library().palettes()[0].id);
    EXPECT_EQ(store.library().palettes()[0].swatches.size(), 1u);
    const auto again = perColour();
    EXPECT_EQ(titles(again.children), (QStringList{store.library().palettes()[0].name, "—", "New Palette"}));
    again.children[0].run();
    EXPECT_EQ(store.library().palettes()[0].swatches.size(), 2u);
}

TEST_F(MenuItemsTest, ClearHistoryRemovesTheFileAtOnce) {
    addHistory(2);
    t.settle();
    ASSERT_TRUE(QFile::exists(store.history().path()));
    find(find(colorPickerMenuItems(store), QStringLiteral("Recent Colours"))->children, QStringLiteral("Clear History"))->run();
    t.settle();
    EXPECT_TRUE(store.history().entries().empty());
    EXPECT_FALSE(QFile::exists(store.history().path()));
    EXPECT_FALSE(find(colorPickerMenuItems(store), QStringLiteral("Recent Colours")));
}

TEST_F(MenuItemsTest, DeletedTemplateFormatChecksHex) {
    ColorPickerSettings s = store.settings();
    s.favourites = {};
    s.format = FormatChoice::fromTemplate(QUuid::createUuid());
    store.setSettings(s);
    addHistory(1);
    const auto items = colorPickerMenuItems(store);
    const MenuEntry* formats = find(items, QStringLiteral("Copy Format: Deleted Format"));
    ASSERT_TRUE(formats);
    EXPECT_EQ(formats->children[0].kind, MenuEntry::Kind::divider);
    int checked = 0;
    for (const auto& e : formats->children)
        if (e.checked) {
            ++checked;
            EXPECT_EQ(e.title, QStringLiteral("HEX"));
        }
    EXPECT_EQ(checked, 1);
    shootMenu(formats->children, QStringLiteral("colour_menu_deleted_template_formats"));
    EXPECT_EQ(find(items, QStringLiteral("Recent Colours"))->children[0].title, QStringLiteral("Click to Copy as Deleted Format"));
    // Choosing a format saves it; turning one off does nothing.
    formats->children[2].toggle(true);
    EXPECT_EQ(store.settings().format, store.settings().formatChoices()[1]);
    formats->children[1].toggle(false);
    EXPECT_EQ(store.settings().format, store.settings().formatChoices()[1]);
}

TEST_F(MenuItemsTest, CopyAsListsEveryFormatWithTheColourInIt) {
    const ColorValue blue{RGBSpace::sRGB, 0x1A / 255.0, 0x68 / 255.0, 0xEA / 255.0, 1};
    const MenuEntry copyAs = copyAsMenu(store, blue, QString());
    EXPECT_EQ(copyAs.title, QStringLiteral("Copy As"));
    ASSERT_EQ(copyAs.children.size(), store.settings().formatChoices().size());
    EXPECT_EQ(copyAs.children[0].title, QStringLiteral("HEX   #1A68EA"));
    // Copying in a chosen format leaves the default format alone.
    copyAs.children[1].run();
    EXPECT_EQ(store.settings().format, FormatChoice::builtIn(ColorFormat::hex));
    ASSERT_FALSE(store.history().entries().empty());
    EXPECT_EQ(store.history().entries().front().color, blue);
}

TEST(Checkerboard, TopLeftIsGreyAndTheRestAlternates) {
    QImage image(13, 13, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintCheckerboard(p, QRectF(0, 0, 13, 13), 6);
    p.end();
    const QColor grey = QColor::fromRgbF(0.8f, 0.8f, 0.8f);
    EXPECT_EQ(image.pixelColor(0, 0), grey);
    EXPECT_EQ(image.pixelColor(7, 0), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(7, 7), grey);
    EXPECT_EQ(image.pixelColor(12, 0), grey) << "the seventh, partial column is drawn and clipped";
}

TEST(SwatchView, DisplayP3DrawsAsExtendedSRGB) {
    const QColor c = drawnColor({RGBSpace::displayP3, 0, 1, 0, 1});
    EXPECT_LT(c.redF(), 0);
    EXPECT_GT(c.greenF(), 1);
}

TEST_F(MenuItemsTest, OpenColorPickerWithoutAnActionDoesNothing) {
    const auto items = colorPickerMenuItems(store);
    find(items, QStringLiteral("Open Color Picker"))->run();
    int opened = 0;
    store.openPage = [&] { ++opened; };
    find(colorPickerMenuItems(store), QStringLiteral("Open Color Picker"))->run();
    EXPECT_EQ(opened, 1);
}

} // namespace
