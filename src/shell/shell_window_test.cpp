#include "shell/shell_window.h"

#include "kit/catalog/release_note.h"
#include "model/navigation/app_navigator.h"
#include "model/settings/app_settings_store.h"
#include "kit/ui/shell_cards.h"
#include "shell/page_host.h"
#include "shell/pages/welcome_view.h"
#include "shell/search_results_page.h"
#include "shell/shell_sidebar.h"
#include "shell/shell_view_test_support.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace vantrel::testing;

struct ShellWindowTest : ::testing::Test {
    ShellFixture f;
    std::unique_ptr<ShellWindow> window;

    void make(bool welcomeShown = true) {
        AppSettings s = f.appSettings.settings();
        s.welcomeShown = welcomeShown;
        f.appSettings.setSettings(s);
        window = std::make_unique<ShellWindow>(f.environment());
        window->resize(1100, 760);
        window->setPalette(makePalette(ColorScheme::light));
        window->setAutoFillBackground(true);
        window->show();
        f.settle();
    }
    SidebarRow* row(const QString& title) {
        for (SidebarRow* r : window->sidebar()->findChildren<SidebarRow*>())
            if (r->text() == title && r->isVisible()) return r;
        return nullptr;
    }
    std::vector<SidebarRow*> rows(const QString& title) {
        std::vector<SidebarRow*> out;
        for (SidebarRow* r : window->sidebar()->findChildren<SidebarRow*>())
            if (r->text() == title && r->isVisible()) out.push_back(r);
        return out;
    }
    QAbstractButton* header(ToolCategory category) {
        return window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("sidebarCategory.") + rawValue(category));
    }
    void type(const QString& text) {
        QLineEdit* field = window->sidebar()->searchField()->field();
        field->setFocus();
        QTest::keyClicks(field, text);
        f.settle();
    }
    void key(Qt::Key k) {
        QTest::keyClick(window->sidebar()->searchField()->field(), k);
        f.settle();
    }
    void snap(const QString& name) {
        f.settle();
        saveScreenshot(window.get(), name);
    }
};

TEST_F(ShellWindowTest, WalksTheWholeShell) {
    make();
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Overview"));
    snap(QStringLiteral("shell-overview"));

    // Favourites in the sidebar: the defaults without the held-back capture tool.
    EXPECT_NE(row(QStringLiteral("Notch Hub")), nullptr);
    EXPECT_NE(row(QStringLiteral("Window Manager")), nullptr);
    EXPECT_NE(row(QStringLiteral("Clipboard History")), nullptr);
    EXPECT_EQ(header(ToolCategory::capture), nullptr);

    // Every category opens in turn, one at a time.
    for (ToolCategory category : allCategories()) {
        QAbstractButton* h = header(category);
        if (!h) continue;
        click(h);
        f.settle();
        EXPECT_EQ(window->shell().expanded(), category);
        snap(QStringLiteral("shell-sidebar-") + rawValue(category));
    }
    click(header(ToolCategory::privacyAndPower));
    f.settle();
    EXPECT_EQ(window->shell().expanded(), std::nullopt);
    EXPECT_EQ(f.defaults.value(ShellState::kExpandedKey).toList(), QVariantList{});

    // A favourite row opens its tool and its category.
    click(row(QStringLiteral("Clipboard History")));
    f.settle();
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::clipboardHistory));
    EXPECT_EQ(window->shell().expanded(), ToolCategory::productivity);
    EXPECT_EQ(rows(QStringLiteral("Clipboard History")).size(), 2u);
    for (SidebarRow* r : rows(QStringLiteral("Clipboard History"))) EXPECT_TRUE(r->isSelected());
    EXPECT_EQ(f.defaults.string(ShellState::kLastPageKey), QStringLiteral("tool:clipboardHistory"));

    // Search with results, arrows and Return.
    click(row(QStringLiteral("Overview")));
    f.settle();
    type(QStringLiteral("clip"));
    ASSERT_NE(window->searchPage(), nullptr);
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Search"));
    ASSERT_FALSE(window->searchPage()->cards().empty());
    EXPECT_TRUE(window->searchPage()->cards().front()->isHighlighted());
    snap(QStringLiteral("shell-search"));
    key(Qt::Key_Down);
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(window->shell().highlighted(), 0);
    key(Qt::Key_Return);
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::clipboardHistory));
    EXPECT_EQ(window->shell().query(), QString());
    EXPECT_EQ(window->searchPage(), nullptr);
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Clipboard History"));

    type(QStringLiteral("zzqx"));
    snap(QStringLiteral("shell-search-empty"));
    key(Qt::Key_Return); // nothing to open
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::clipboardHistory));
    key(Qt::Key_Escape);
    EXPECT_FALSE(window->shell().isSearching());

    // Every app page.
    const std::vector<std::pair<SidebarItem, QString>> pages{
        {SidebarItem::overview(), "overview"},     {SidebarItem::allTools(), "all-tools"},
        {SidebarItem::favourites(), "favourites"}, {SidebarItem::general(), "general"},
        {SidebarItem::permissions(), "permissions"}, {SidebarItem::shortcuts(), "shortcuts"},
        {SidebarItem::agents(), "agents"},         {SidebarItem::about(), "about"}};
    for (const auto& [item, name] : pages) {
        window->open(item);
        f.settle();
        EXPECT_EQ(window->navigationTitle(), PageHost::titleFor(item));
        EXPECT_EQ(window->sidebar()->settingsRow()->isSelected(), isSettingsPage(item)) << name.toStdString();
        snap(QStringLiteral("page-") + name);
    }

    // Back and forward.
    window->goBack();
    EXPECT_EQ(window->current(), SidebarItem::agents());
    window->goForward();
    EXPECT_EQ(window->current(), SidebarItem::about());

    // The About page brings the welcome tour back.
    click(button(window->pageHost()->page(), QStringLiteral("Show Welcome")));
    f.settle();
    ASSERT_NE(window->welcomeSheet(), nullptr);
    WelcomeView* tour = window->welcomeSheet()->view();
    saveScreenshot(window->welcomeSheet(), QStringLiteral("welcome-tools"));
    click(tour->findChild<QAbstractButton*>(QStringLiteral("welcomeTool.windowSnapping")));
    f.settle();
    click(tour->forwardButton());
    f.settle();
    EXPECT_EQ(tour->step(), WelcomeStep::permissions);
    saveScreenshot(window->welcomeSheet(), QStringLiteral("welcome-permissions"));
    click(tour->forwardButton());
    f.settle();
    EXPECT_EQ(tour->step(), WelcomeStep::startup);
    saveScreenshot(window->welcomeSheet(), QStringLiteral("welcome-startup"));
    // In the fixed-size sheet nothing on the step is squeezed below its own height.
    QWidget* startup = tour->findChild<QWidget*>(QStringLiteral("welcomeStep.startup"));
    ASSERT_NE(startup, nullptr);
    for (QWidget* w : startup->findChildren<QWidget*>()) {
        if (!w->isVisible() || !w->minimumSizeHint().isValid()) continue;
        EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->metaObject()->className();
    }
    click(tour->forwardButton());
    f.settle();
    EXPECT_EQ(window->welcomeSheet(), nullptr);
}

// A refresh puts the new rows on screen in the same pass: no frame shows
// an empty sidebar between the old list and the new one.
TEST_F(ShellWindowTest, SidebarRefreshShowsItsRowsAtOnce) {
    make();
    window->sidebar()->refresh();
    EXPECT_NE(row(QStringLiteral("Overview")), nullptr);
    EXPECT_NE(row(QStringLiteral("All Tools")), nullptr);
    ASSERT_NE(window->sidebar()->settingsRow(), nullptr);
    EXPECT_TRUE(window->sidebar()->settingsRow()->isVisible());
}

// The clear button's symbol follows the appearance, so it stays readable in dark.
TEST_F(ShellWindowTest, ClearButtonFollowsTheAppearance) {
    make();
    auto inkOf = [this] {
        const QImage icon = window->sidebar()->searchField()->clearButton()->icon().pixmap(QSize(12, 12), 2.0).toImage();
        return icon.pixelColor(icon.width() / 2, icon.height() / 5); // on the disc, off the cross
    };
    const QColor light = inkOf();
    window->setPalette(makePalette(ColorScheme::dark));
    f.settle();
    const QColor dark = inkOf();
    // Typed text and the placeholder take the dark appearance too.
    QLineEdit* field = window->sidebar()->searchField()->field();
    EXPECT_EQ(field->palette().color(QPalette::Text), makePalette(ColorScheme::dark).color(QPalette::Text));
    EXPECT_EQ(field->palette().color(QPalette::PlaceholderText),
              makePalette(ColorScheme::dark).color(QPalette::PlaceholderText));
    EXPECT_EQ(dark.rgb(), toneColor(Tone::secondary, ColorScheme::dark).rgb());
    EXPECT_NE(light.rgb(), dark.rgb());
}

// The shell's own pages in the dark appearance, for a look at their palette.
TEST_F(ShellWindowTest, PagesInTheDarkAppearance) {
    make();
    window->setPalette(makePalette(ColorScheme::dark));
    for (const auto& [item, name] : {std::pair{SidebarItem::overview(), "overview"}, {SidebarItem::general(), "general"},
                                     {SidebarItem::permissions(), "permissions"}, {SidebarItem::about(), "about"}}) {
        window->open(item);
        f.settle();
        EXPECT_EQ(window->current(), item);
        snap(QStringLiteral("shell-dark-") + QLatin1String(name));
    }
}

TEST_F(ShellWindowTest, OpenRules) {
    make();
    window->open(SidebarItem::tool(ToolID::colorPicker));
    EXPECT_EQ(window->current(), SidebarItem::overview());
    EXPECT_FALSE(window->canGoBack()); // already on the overview: no history entry

    window->open(SidebarItem::diskCleanup(DiskCleanupSection::home));
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::diskCleanup));
    window->open(SidebarItem::diskCleanup(DiskCleanupSection::shrink));
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::fileConverter));
    window->open(SidebarItem::diskCleanup(DiskCleanupSection::duplicates));
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Duplicates"));
    EXPECT_EQ(window->shell().expanded(), ToolCategory::storage);

    window->open(SidebarItem::tool(ToolID::scrollingWindows));
    EXPECT_EQ(window->navigationTitle(), QStringLiteral("Window Manager"));
    EXPECT_EQ(window->shell().expanded(), ToolCategory::windows);
    // App pages leave the open category alone.
    window->open(SidebarItem::general());
    EXPECT_EQ(window->shell().expanded(), ToolCategory::windows);

    // Opening the page already shown while searching only empties the search.
    const std::size_t history = window->canGoBack();
    window->shell().setQuery(QStringLiteral("keep"));
    window->open(SidebarItem::general());
    EXPECT_EQ(window->shell().query(), QString());
    EXPECT_EQ(window->canGoBack(), bool(history));
}

TEST_F(ShellWindowTest, RestoresTheLastPageAndItsCategory) {
    struct Case {
        QString stored;
        SidebarItem expected;
        std::optional<ToolCategory> category;
        bool battery;
    };
    const std::vector<Case> cases{
        {QStringLiteral("tool:clipboardHistory"), SidebarItem::tool(ToolID::clipboardHistory), ToolCategory::productivity, true},
        {QStringLiteral("general"), SidebarItem::general(), ToolCategory::windows, true},
        {QStringLiteral("Overview"), SidebarItem::overview(), ToolCategory::windows, true},
        {QStringLiteral("tool:batteryCare"), SidebarItem::overview(), ToolCategory::windows, false},
    };
    for (const Case& c : cases) {
        ShellFixture fixture;
        fixture.directory.battery = c.battery;
        fixture.defaults.setValue(ShellState::kExpandedKey, QVariantList{"windows"});
        fixture.defaults.setValue(ShellState::kLastPageKey, c.stored);
        AppSettings s;
        s.welcomeShown = true;
        fixture.appSettings.setSettings(s);
        ShellWindow w(fixture.environment());
        EXPECT_EQ(w.current(), c.expected) << c.stored.toStdString();
        EXPECT_EQ(w.shell().expanded(), c.category) << c.stored.toStdString();
        EXPECT_EQ(fixture.defaults.string(ShellState::kLastPageKey), c.stored) << "restoring writes no page";
    }
}

TEST_F(ShellWindowTest, BlankQueryShowsNoResultsButCanBeCleared) {
    make();
    type(QStringLiteral("   "));
    EXPECT_FALSE(window->shell().isSearching());
    EXPECT_EQ(window->searchPage(), nullptr);
    EXPECT_TRUE(window->sidebar()->searchField()->clearButton()->isVisible());
    key(Qt::Key_Down); // no results: not handled
    EXPECT_EQ(window->shell().highlighted(), 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(window->shell().query(), QString());
    EXPECT_FALSE(window->sidebar()->searchField()->clearButton()->isVisible());
    // The highlight stops at the last result.
    type(QStringLiteral("storage"));
    const int count = int(window->searchResults().size());
    ASSERT_GE(count, 2);
    for (int i = 0; i < count + 2; ++i) key(Qt::Key_Down);
    EXPECT_EQ(window->shell().highlighted(), count - 1);
    click(window->sidebar()->searchField()->clearButton());
    f.settle();
    EXPECT_FALSE(window->shell().isSearching());
}

TEST_F(ShellWindowTest, TakesPageRequestsFromTheNavigator) {
    AppNavigator navigator;
    navigator.setRequest(SidebarItem::permissions()); // posted before the window existed
    ShellEnvironment env = f.environment();
    env.navigator = &navigator;
    ShellWindow w(env);
    EXPECT_EQ(w.current(), SidebarItem::permissions());
    EXPECT_EQ(navigator.request(), std::nullopt);
    navigator.setRequest(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(w.current(), SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(navigator.request(), std::nullopt);
}

TEST_F(ShellWindowTest, WelcomeComesOnItsOwnUntilShown) {
    make(false);
    ASSERT_NE(window->welcomeSheet(), nullptr);
    QTest::keyClick(window->welcomeSheet(), Qt::Key_Escape);
    f.settle();
    EXPECT_TRUE(f.appSettings.settings().welcomeShown);
    EXPECT_EQ(window->welcomeSheet(), nullptr);
}

TEST_F(ShellWindowTest, OpenedCategoryRowsFadeInUnlessMotionIsReduced) {
    for (bool reduce : {false, true}) {
        ShellFixture fixture;
        ShellEnvironment env = fixture.environment();
        env.display.reduceMotion = reduce;
        ShellWindow w(env);
        w.show();
        fixture.settle();
        click(w.sidebar()->findChild<QAbstractButton*>(QStringLiteral("sidebarCategory.windows")));
        fixture.settle();
        SidebarRow* row = nullptr;
        for (SidebarRow* r : w.sidebar()->findChildren<SidebarRow*>())
            if (r->text() == QStringLiteral("Window Switcher") && r->isVisible()) row = r;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->graphicsEffect() != nullptr, !reduce);
        EXPECT_EQ(w.sidebar()->fadeDuration(), reduce ? 0 : 160);
    }
}

TEST_F(ShellWindowTest, SidebarDots) {
    f.directory.addIssue(permissionIssue(ToolID::windowSnapping, AppPermission::accessibility));
    f.directory.addIssue(permissionIssue(ToolID::windowSwitcher, AppPermission::accessibility));
    f.directory.addIssue(permissionIssue(ToolID::windowSwitcher, AppPermission::screenRecording));
    f.directory.addIssue(shortcutIssue(ToolID::keepAwake));
    make();
    ASSERT_NE(window->sidebar()->settingsRow()->dot(), nullptr);
    EXPECT_EQ(window->sidebar()->settingsRow()->dot()->help(), QStringLiteral("2 permissions are missing"));
    auto* windows = static_cast<SidebarCategoryHeader*>(header(ToolCategory::windows));
    ASSERT_NE(windows->dot(), nullptr);
    click(windows);
    f.settle();
    windows = static_cast<SidebarCategoryHeader*>(header(ToolCategory::windows));
    EXPECT_EQ(windows->dot(), nullptr);
    ASSERT_NE(row(QStringLiteral("Window Switcher")), nullptr);
    EXPECT_NE(row(QStringLiteral("Window Switcher"))->dot(), nullptr);
    snap(QStringLiteral("shell-sidebar-dots"));
}

TEST_F(ShellWindowTest, OpeningARecentlyAddedToolMarksItSeenOnce) {
    // Widget Dock came with the newest release, less than 30 days before the test clock.
    ASSERT_EQ(ReleaseNote::recentNewTools(f.loop.clock().now()).count(ToolID::widgetDock), 1u);
    make();
    QSignalSpy saved(&f.appSettings, &AppSettingsStore::changed);
    window->open(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_TRUE(f.appSettings.settings().seenNewTools.empty());
    window->open(SidebarItem::tool(ToolID::widgetDock));
    EXPECT_EQ(f.appSettings.settings().seenNewTools, std::set<ToolID>{ToolID::widgetDock});
    EXPECT_EQ(AppSettings::load(f.defaults).seenNewTools, std::set<ToolID>{ToolID::widgetDock});
    EXPECT_EQ(saved.count(), 1);
    window->goBack();
    window->goForward();
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::widgetDock));
    EXPECT_EQ(saved.count(), 1) << "seen once is enough";
}

TEST_F(ShellWindowTest, ToolsAnnouncedLongerAgoAreNotMarked) {
    f.loop.advance(40 * 86400.0);
    make();
    window->open(SidebarItem::tool(ToolID::widgetDock));
    EXPECT_EQ(window->current(), SidebarItem::tool(ToolID::widgetDock));
    EXPECT_TRUE(f.appSettings.settings().seenNewTools.empty());
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(ShellDialogsTest, MessagesStayPlainText) {
    ShellDialogs dialogs;
    QMessageBox* shown = nullptr;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown) return;
            auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
            const Qt::TextFormat format = label ? label->textFormat() : Qt::RichText;
            shown->reject();
            EXPECT_EQ(format, Qt::PlainText);
        },
        Qt::QueuedConnection);
    dialogs.tell(nullptr, QStringLiteral("That didn't work"), QStringLiteral("couldn't write <b>/tmp/x</b>"));
    EXPECT_NE(shown, nullptr);
}

} // namespace
} // namespace vantrel
