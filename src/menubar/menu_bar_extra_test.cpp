#include "menubar/menu_bar_extra.h"

#include "kit/ui/view_test_support.h"
#include "menubar/menu_bar_label.h"
#include "menubar/menu_bar_panel.h"
#include "menubar/menubar_test_support.h"
#include "menubar/vantrel_menu.h"

#include <QAction>
#include <QSignalSpy>
#include <QSystemTrayIcon>

namespace vantrel {
namespace {

struct ExtraTest : vantrel::testing::MenuBarFixture {
    int windowsOpened = 0;
    std::unique_ptr<MenuBarExtra> extra;

    void make(bool tray) {
        MenuBarExtra::Actions actions{[this] { ++windowsOpened; }, [] {}, [] {}};
        extra = std::make_unique<MenuBarExtra>(*directory, *appSettings, sources, loop, actions, tray);
    }
};

TEST_F(ExtraTest, WithoutATrayThereIsNoItem) {
    make(false);
    EXPECT_EQ(extra->tray(), nullptr);
    EXPECT_EQ(extra->panelWindow(), nullptr);
    EXPECT_EQ(extra->menu(), nullptr);
    extra->togglePanel();
    EXPECT_FALSE(navigator.hasOpenMainWindow());
}

TEST_F(ExtraTest, PresenceFollowsTheSettingAndShowingInstallsTheOpener) {
    updateSettings([](AppSettings& s) { s.showsMenuBarIcon = false; });
    make(true);
    ASSERT_NE(extra->tray(), nullptr);
    EXPECT_FALSE(extra->tray()->isVisible());
    EXPECT_FALSE(navigator.hasOpenMainWindow()) << "the label was never shown";
    updateSettings([](AppSettings& s) { s.showsMenuBarIcon = true; });
    EXPECT_TRUE(extra->tray()->isVisible());
    ASSERT_TRUE(navigator.hasOpenMainWindow());
    navigator.openMainWindow();
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(extra->tray()->contextMenu(), extra->menu());
    EXPECT_TRUE(extra->menu()->showsFooter());
}

TEST_F(ExtraTest, TakingTheItemOutWritesTheSettingOnce) {
    make(true);
    QSignalSpy saved(appSettings.get(), &AppSettingsStore::changed);
    extra->setInserted(true);
    EXPECT_EQ(saved.count(), 0) << "unchanged: nothing written";
    extra->setInserted(false);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(appSettings->settings().showsMenuBarIcon);
    EXPECT_FALSE(extra->tray()->isVisible());
    extra->setInserted(false);
    EXPECT_EQ(saved.count(), 1);
}

TEST_F(ExtraTest, ClickTogglesThePanelWindowAtTheTopRight) {
    make(true);
    extra->togglePanel();
    MenuBarPanelWindow* window = extra->panelWindow();
    ASSERT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->width(), MenuBarPanel::panelWidth);
    // The offscreen tray tells no place: top right of the screen.
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_EQ(window->geometry().right(), screen.right() - 4);
    EXPECT_EQ(window->y(), screen.top() + 4);

    // A page opened from the panel closes its window.
    vantrel::testing::click(vantrel::testing::findButton(window, "Open Vantrel"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(navigator.request(), SidebarItem::overview());
    extra->togglePanel();
    EXPECT_TRUE(window->isVisible());
    extra->togglePanel();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace vantrel
