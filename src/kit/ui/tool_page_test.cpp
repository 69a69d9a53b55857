#include "kit/ui/tool_page.h"

#include "kit/ui/notices.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tiles.h"
#include "kit/ui/tool_cards.h"
#include "kit/ui/ui_test_doubles.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"

#include <QMessageBox>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

using testing::FakeAppSettings;
using testing::FakeDirectory;
using testing::FakeSetting;

struct PageFixture : ::testing::Test {
    MemoryUserDefaults defaults;
    PageTabMemory memory{defaults};
    FakeAppSettings settings;
    FakeDirectory directory;
    FakeSetting isOn;
    ViewEnvironment env;

    void SetUp() override {
        env.appSettings = settings.access();
        env.directory = directory.access();
        env.tabMemory = &memory;
    }

    void show(ToolPage& page, ColorScheme scheme = ColorScheme::light) {
        page.setPalette(makePalette(scheme));
        page.resize(900, 900);
        page.show();
        QApplication::processEvents();
        testing::saveScreenshot(&page, testing::nextScreenshotName());
    }

    static QWidget* block(const QString& title) {
        auto* b = new SettingsBlock(title);
        b->addRow(new SettingsRow("Row of " + title, std::nullopt, false, std::nullopt, nullptr));
        return b;
    }
};

TEST_F(PageFixture, HeaderShowsDirectoryStatusSwitchAndTile) {
    directory.lines[ToolID::keepAwake] = "Off";
    ToolPage::Options o;
    o.isOn = isOn.binding();
    ToolPage page(ToolID::keepAwake, o, env);
    show(page);
    ToolHeader* header = page.header();
    EXPECT_EQ(header->statusLabel()->text(), "Off");
    directory.setLine(ToolID::keepAwake, "On · Until turned off");
    EXPECT_EQ(header->statusLabel()->text(), "On · Until turned off") << "follows the directory";

    ASSERT_NE(header->onSwitch(), nullptr);
    EXPECT_EQ(header->onSwitch()->accessibleName(), "Keep Awake");
    testing::click(header->onSwitch());
    EXPECT_TRUE(isOn.value) << "the switch writes through the binding";
    isOn.set(false);
    EXPECT_FALSE(header->onSwitch()->isChecked()) << "and follows the store";

    EXPECT_NE(qobject_cast<ToolTile*>(header->leadingView()), nullptr);
    EXPECT_EQ(header->title()->nameLabel()->text(), "Keep Awake");
    EXPECT_NE(header->title()->favouriteButton(), nullptr);
}

TEST_F(PageFixture, HeaderWithStatusHeroAndNoSwitch) {
    ToolPage::Options o;
    o.status = "Watching 3 apps";
    o.hero = new SymbolTile("moon.zzz", DynamicColor::fixed(Qt::darkYellow), 48);
    ToolPage page(ToolID::autoQuit, o, env);
    show(page);
    EXPECT_EQ(page.header()->statusLabel()->text(), "Watching 3 apps");
    directory.setLine(ToolID::autoQuit, "On");
    EXPECT_EQ(page.header()->statusLabel()->text(), "Watching 3 apps");
    EXPECT_EQ(page.header()->onSwitch(), nullptr);
    EXPECT_EQ(page.header()->leadingView(), o.hero);
    EXPECT_TRUE(page.findChildren<ToolTile*>().isEmpty()) << "a hero replaces the tile";
}

TEST_F(PageFixture, TabsOpenOnUseAndFooterShowsOnlyOnSettings) {
    ToolPage::Options o;
    o.tabs = PageTabs{"Capture", true};
    o.footer = "Everything stays on this Mac.";
    o.reset = ToolFooter::Reset{"All settings go back to their defaults.", {}, [] {}, nullptr};
    ToolPage page(ToolID::keepAwake, o, env);
    page.addTab(PageTabID::use, new TextLabel("Use content"));
    page.addTab(PageTabID::settings, block("General"));
    page.addTab(PageTabID::shortcuts, block("Shortcuts"));
    show(page);

    EXPECT_EQ(page.tabPicker()->segmentTitles(), (QStringList{"Capture", "Settings", "Shortcuts"}));
    EXPECT_EQ(page.currentTab(), PageTabID::use);
    EXPECT_FALSE(page.footerRow()->isVisible());
    EXPECT_TRUE(testing::showsText(&page, "Use content"));
    EXPECT_FALSE(testing::showsText(&page, "Row of General"));

    testing::click(page.tabPicker()->segment(PageTabID::settings));
    EXPECT_EQ(memory.tab(ToolID::keepAwake), PageTabID::settings);
    EXPECT_EQ(defaults.string("page.tab.keepAwake"), "settings");
    EXPECT_TRUE(page.footerRow()->isVisible());
    EXPECT_NE(qobject_cast<SettingsColumn*>(page.footerRow()), nullptr) << "lines up with the settings column";
    EXPECT_TRUE(testing::showsText(&page, "Row of General"));
    EXPECT_FALSE(testing::showsText(&page, "Use content"));
    EXPECT_FALSE(memory.tab(ToolID::batteryCare).has_value()) << "other tools keep their own tab";
    testing::saveScreenshot(&page, "tool_page_settings_light");
    page.setPalette(makePalette(ColorScheme::dark));
    testing::saveScreenshot(&page, "tool_page_settings_dark");

    testing::click(page.tabPicker()->segment(PageTabID::shortcuts));
    EXPECT_FALSE(page.footerRow()->isVisible());
    EXPECT_TRUE(testing::showsText(&page, "Row of Shortcuts"));
}

TEST_F(PageFixture, RememberedShortcutsWithoutShortcutsTabShowsUseAndStaysStored) {
    memory.remember(PageTabID::shortcuts, ToolID::batteryCare);
    {
        ToolPage::Options o;
        o.tabs = PageTabs{"Battery", false};
        ToolPage page(ToolID::batteryCare, o, env);
        show(page);
        EXPECT_EQ(page.currentTab(), PageTabID::use);
        EXPECT_TRUE(page.tabPicker()->segment(PageTabID::use)->isChecked());
    }
    EXPECT_EQ(memory.tab(ToolID::batteryCare), PageTabID::shortcuts);
    ToolPage::Options o;
    o.tabs = PageTabs{"Battery", true};
    ToolPage page(ToolID::batteryCare, o, env);
    show(page);
    EXPECT_EQ(page.currentTab(), PageTabID::shortcuts);
}

TEST_F(PageFixture, PageWithoutTabsShowsEveryTabContentAndFullWidthFooter) {
    ToolPage::Options o;
    o.footer = "Nothing leaves your Mac.";
    ToolPage page(ToolID::diskCleanup, o, env);
    page.addTab(PageTabID::use, new TextLabel("First"));
    page.addTab(PageTabID::settings, new TextLabel("Second"));
    show(page);
    EXPECT_EQ(page.tabPicker(), nullptr);
    EXPECT_FALSE(page.currentTab().has_value());
    auto* first = testing::findLabel(&page, "First");
    auto* second = testing::findLabel(&page, "Second");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());
    EXPECT_LT(testing::positionIn(first, &page).y(), testing::positionIn(second, &page).y());
    EXPECT_EQ(page.footerRow(), page.footer());
    EXPECT_EQ(page.footer()->width(), page.column()->width() - 2 * 32);
}

TEST_F(PageFixture, FooterRowOnlyWithTextOrReset) {
    ToolPage plain(ToolID::diskCleanup, {}, env);
    EXPECT_EQ(plain.footerRow(), nullptr);

    ToolPage::Options o;
    o.reset = ToolFooter::Reset{"Reset?", {}, [] {}, nullptr};
    ToolPage page(ToolID::diskCleanup, o, env);
    show(page);
    KitButton* button = page.footer()->resetButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("Reset to Defaults\u2026"));
    int trailing = testing::positionIn(button, page.footer()).x() + button->width();
    EXPECT_EQ(trailing, page.footer()->width()) << "sits at the trailing edge";
}

TEST_F(PageFixture, ResetAsksFirstAndRunsOnlyOnConfirmation) {
    int resets = 0;
    FakeSetting disabled;
    disabled.value = true;
    ToolPage::Options o;
    o.reset = ToolFooter::Reset{"Your layouts are kept.", [&] { return disabled.value; }, [&] { ++resets; }, &disabled};
    ToolPage page(ToolID::windowSnapping, o, env);
    show(page);
    ToolFooter* footer = page.footer();
    EXPECT_FALSE(footer->resetButton()->isEnabled());
    testing::click(footer->resetButton());
    EXPECT_FALSE(footer->isConfirming()) << "no dialog while disabled";

    disabled.set(false);
    EXPECT_TRUE(footer->resetButton()->isEnabled());
    testing::click(footer->resetButton());
    ASSERT_TRUE(footer->isConfirming());
    QMessageBox* box = footer->confirmation();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Reset to the defaults?");
    EXPECT_EQ(box->informativeText(), "Your layouts are kept.");
    testing::saveScreenshot(box, "reset_confirmation");
    box->button(QMessageBox::Cancel)->click();
    QApplication::processEvents();
    EXPECT_EQ(resets, 0);
    EXPECT_FALSE(footer->isConfirming());

    testing::click(footer->resetButton());
    box = footer->confirmation();
    ASSERT_NE(box, nullptr);
    QAbstractButton* destructive = testing::findButton(box, "Reset to Defaults");
    ASSERT_NE(destructive, nullptr);
    destructive->click();
    QApplication::processEvents();
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(footer->isConfirming());
}

TEST_F(PageFixture, AbsentNoticesLeaveNoGapAndShownOnesSitBetweenHeaderAndContent) {
    ToolPage::Options o;
    o.tabs = PageTabs{"Use", false};
    ToolPage page(ToolID::middleClick, o, env);
    auto* notice = new ToolNotice(ToolNotice::Kind::problem, std::nullopt, "The helper stopped.");
    notice->hide();
    page.addNotice(notice);
    auto* content = new TextLabel("Body");
    page.addTab(PageTabID::use, content);
    show(page);
    auto bottomOf = [&](QWidget* w) { return testing::positionIn(w, page.column()).y() + w->height(); };
    EXPECT_FALSE(page.notices()->isVisible());
    EXPECT_EQ(testing::positionIn(content, page.column()).y(), bottomOf(page.tabPicker()) + 24);

    notice->show();
    QApplication::processEvents();
    page.column()->layout()->activate();
    EXPECT_TRUE(page.notices()->isVisible());
    EXPECT_EQ(testing::positionIn(page.notices(), page.column()).y(), bottomOf(page.tabPicker()) + 24);
    EXPECT_EQ(testing::positionIn(content, page.column()).y(), bottomOf(page.notices()) + 24);
}

TEST_F(PageFixture, FullPageRendersInLightAndDark) {
    for (auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        auto* actions = new KitButton("Show Log", ButtonStyle::standard);
        ToolPage::Options o;
        o.isOn = isOn.binding();
        o.tabs = PageTabs{"Battery", true};
        o.footer = "Battery history stays on this Mac.";
        o.reset = ToolFooter::Reset{"Charge limit and alerts go back to their defaults.", {}, [] {}, nullptr};
        o.actions = actions;
        memory.remember(PageTabID::settings, ToolID::batteryCare);
        ToolPage page(ToolID::batteryCare, o, env);
        page.addNotice(new ToolNotice(ToolNotice::Kind::warning, QString("Helper not installed"),
                                      "Install the helper to limit charging.",
                                      ToolNotice::Action{"Install Helper", [] {}}, std::nullopt));
        page.addNotice(new PermissionNotice({"Accessibility", "Lets Vantrel read and move windows.", false},
                                            ToolID::batteryCare, std::nullopt, [] {}, env));
        auto* block = new SettingsBlock("Charging");
        FakeSetting limit;
        block->addRow(new SettingsToggleRow("Limit charging", QString("Stops at 80 %."), limit.binding(),
                                            QString("Keeps the battery healthy when plugged in for long.")));
        block->addRow(new SettingsRow("Sailing", QString("The battery may drift a little below the limit."), true,
                                      std::nullopt, new KitButton("Change…", ButtonStyle::standard)));
        page.addTab(PageTabID::settings, block);
        page.addTab(PageTabID::use, new TextLabel("Use"));
        show(page, scheme);
        EXPECT_EQ(colorScheme(page.header()), scheme);
        EXPECT_TRUE(page.footerRow()->isVisible());
        testing::saveScreenshot(&page, scheme == ColorScheme::dark ? "tool_page_dark" : "tool_page_light");
    }
}

TEST(ToolGridColumns, FourHundredTwentyPointColumns) {
    ToolGrid grid;
    EXPECT_EQ(grid.columnsForWidth(859), 1);
    EXPECT_EQ(grid.columnsForWidth(860), 2);
    EXPECT_EQ(grid.columnsForWidth(300), 1);
}

} // namespace
} // namespace vantrel
