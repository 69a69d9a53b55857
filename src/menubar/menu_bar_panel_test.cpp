#include "menubar/menu_bar_panel.h"

#include "kit/ui/view_test_support.h"
#include "menubar/menubar_test_support.h"
#include "menubar/vantrel_menu.h"

#include <QAction>
#include <QDir>
#include <QImage>

namespace vantrel {
namespace {

using T = ToolID;
using Phase = RecordingSession::Phase;
using vantrel::testing::click;
using vantrel::testing::findButton;
using vantrel::testing::showsText;

struct PanelTest : vantrel::testing::MenuBarFixture {
    int dismissals = 0, windowsOpened = 0, activations = 0, terminations = 0;
    std::vector<QString> order;
    std::unique_ptr<MenuBarPanel> panel;

    MenuBarPanelActions actions() {
        MenuBarPanelActions a;
        a.dismiss = [this] {
            ++dismissals;
            order.push_back("dismiss");
        };
        a.openMainWindow = [this] {
            ++windowsOpened;
            order.push_back("window");
        };
        a.activateApp = [this] {
            ++activations;
            order.push_back("activate");
        };
        a.terminate = [this] { ++terminations; };
        return a;
    }
    MenuBarPanel& make() {
        panel = std::make_unique<MenuBarPanel>(*directory, *appSettings, sources, loop, actions());
        return *panel;
    }
    void show(ColorScheme scheme = ColorScheme::light) { vantrel::testing::showAt(panel.get(), MenuBarPanel::panelWidth, scheme); }
    // Content replaced by a change goes away later; only what shows counts.
    MenuBarTile* tile(ToolID tool) {
        for (MenuBarTile* t : panel->findChildren<MenuBarTile*>("tile." + rawValue(tool)))
            if (t->isVisibleTo(panel.get())) return t;
        return nullptr;
    }
    QWidget* named(const QString& name) {
        for (QWidget* w : panel->findChildren<QWidget*>(name))
            if (w->isVisibleTo(panel.get())) return w;
        return nullptr;
    }
};

TEST_F(PanelTest, WithNoStoreOnlyTheFooterShows) {
    make();
    show();
    const auto& s = panel->state();
    EXPECT_FALSE(s.showsCapture) << "the capture tool is held back";
    EXPECT_TRUE(s.liveRows.empty());
    EXPECT_TRUE(s.tiles.empty());
    EXPECT_EQ(named("tileGrid"), nullptr);
    EXPECT_EQ(named("captureButtons"), nullptr);
    EXPECT_EQ(named("recentCaptures"), nullptr);
    EXPECT_TRUE(showsText(panel.get(), "Open Vantrel"));
    EXPECT_EQ(named("moreButton")->toolTip(), "Every tool's menu items");
    EXPECT_EQ(named("moreButton")->accessibleName(), "More");
    EXPECT_EQ(named("settingsButton")->toolTip(), QString::fromUtf8("Vantrel Settings (⌘,)"));
    EXPECT_EQ(named("quitButton")->toolTip(), "Quit Vantrel");
    EXPECT_EQ(panel->width(), 380);
}

TEST_F(PanelTest, LooksRightWithRowsAndTilesInBothAppearances) {
    addEveryTool();
    stores[T::keepAwake]->on = true;
    stores[T::clipboardHistory]->on = true;
    fake.take = RecordingSession{Phase::recording, 754};
    fake.battery = testing::batteryReading(80, false, true);
    fake.statusLine = "Plugged in, not charging";
    fake.helper = BatteryHelperInstallState::installed;
    fake.limitOn = true;
    make();
    show(ColorScheme::light);
    show(ColorScheme::dark);
    ASSERT_EQ(panel->state().tiles.size(), 6u);
    ASSERT_EQ(panel->state().liveRows.size(), 2u);
    // Tiles fill two columns, row by row.
    EXPECT_EQ(tile(T::keepAwake)->y(), tile(T::windowSnapping)->y());
    EXPECT_LT(tile(T::keepAwake)->x(), tile(T::windowSnapping)->x());
    EXPECT_GT(tile(T::clipboardHistory)->y(), tile(T::keepAwake)->y());
    // Sections stack: rows, then tiles, then the footer.
    EXPECT_LT(named("recordingRow")->y(), named("batteryRow")->y());
    EXPECT_LT(named("batteryRow")->y(), named("tileGrid")->y());
    EXPECT_LT(named("tileGrid")->y(), named("footer")->y());
    EXPECT_TRUE(showsText(panel.get(), QString::fromUtf8("Recording · 12:34")));
    EXPECT_TRUE(findButton(panel.get(), "Top Up"));
}

TEST_F(PanelTest, FiveTilesLeaveOneInTheLastRow) {
    for (ToolID t : {T::keepAwake, T::notchHub, T::hyperKey, T::fileShelf, T::autoQuit}) add(t);
    updateSettings([](AppSettings& s) {
        s.menuTiles = std::vector<ToolID>{T::keepAwake, T::notchHub, T::hyperKey, T::fileShelf, T::autoQuit};
    });
    make();
    show();
    EXPECT_EQ(tile(T::autoQuit)->x(), tile(T::keepAwake)->x());
    EXPECT_GT(tile(T::autoQuit)->y(), tile(T::hyperKey)->y());
}

TEST_F(PanelTest, TileSwitchActsAndLeavesThePanelOpen) {
    auto& store = add(T::keepAwake);
    make();
    show();
    click(tile(T::keepAwake)->switchButton());
    EXPECT_TRUE(store.on);
    EXPECT_EQ(dismissals, 0);
    QCoreApplication::processEvents();
    ASSERT_NE(tile(T::keepAwake), nullptr);
    EXPECT_TRUE(tile(T::keepAwake)->state().isOn) << "redrawn from the store";
    EXPECT_EQ(tile(T::keepAwake)->state().summary, "On");
}

TEST_F(PanelTest, ChevronOpensTheToolPage) {
    add(T::keepAwake);
    make();
    show();
    click(tile(T::keepAwake)->openButton());
    EXPECT_EQ(order, (std::vector<QString>{"dismiss", "window", "activate"}));
    EXPECT_EQ(navigator.request(), SidebarItem::tool(T::keepAwake));
}

TEST_F(PanelTest, FooterOpensOverviewAndGeneralAndQuits) {
    make();
    show();
    click(findButton(panel.get(), "Open Vantrel"));
    EXPECT_EQ(navigator.request(), SidebarItem::overview());
    EXPECT_EQ(order, (std::vector<QString>{"dismiss", "window", "activate"}));
    click(named("settingsButton"));
    EXPECT_EQ(navigator.request(), SidebarItem::general());
    EXPECT_EQ(dismissals, 2);
    click(named("quitButton"));
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(dismissals, 2) << "quitting asks nothing and closes nothing itself";
}

TEST_F(PanelTest, MoreMenuHasNoFooter) {
    add(T::keepAwake);
    sources.toolItems[T::keepAwake] = [] { return std::vector<MenuEntry>{MenuEntry::button("Keep Awake", {})}; };
    make();
    ASSERT_NE(panel->moreMenu(), nullptr);
    EXPECT_FALSE(panel->moreMenu()->showsFooter());
    QStringList titles;
    for (QAction* a : panel->moreMenu()->actions())
        if (!a->isSeparator()) titles << a->text();
    EXPECT_EQ(titles, QStringList{"Keep Awake"});
}

TEST_F(PanelTest, RecordingRowButtonsActAtOnceAndTimeTicks) {
    fake.take = RecordingSession{Phase::recording, 59};
    make();
    show();
    EXPECT_TRUE(showsText(panel.get(), QString::fromUtf8("Recording · 0:59")));
    // The store's time moves without telling anyone; the row reads it every second.
    fake.take->elapsed = 60;
    loop.advance(1.0);
    EXPECT_TRUE(showsText(panel.get(), QString::fromUtf8("Recording · 1:00")));

    click(findButton(panel.get(), "Pause"));
    EXPECT_EQ(fake.pauseToggles, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(showsText(panel.get(), QString::fromUtf8("Paused · 1:00")));
    click(findButton(panel.get(), "Resume"));
    EXPECT_EQ(fake.pauseToggles, 2);
    QCoreApplication::processEvents();
    click(findButton(panel.get(), "Stop"));
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(dismissals, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->state().liveRows.empty());
    EXPECT_EQ(loop.timerCount(), 0u) << "no ticking without a recording row";
}

TEST_F(PanelTest, HiddenPanelDoesNotTick) {
    fake.take = RecordingSession{Phase::recording, 1};
    make();
    EXPECT_EQ(loop.timerCount(), 0u);
    show();
    EXPECT_EQ(loop.timerCount(), 1u);
    panel->hide();
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(PanelTest, TopUpAndCancelLeaveTheLimitOn) {
    fake.battery = testing::batteryReading(80, false, true);
    fake.helper = BatteryHelperInstallState::installed;
    fake.limitOn = true;
    make();
    show();
    click(findButton(panel.get(), "Top Up"));
    EXPECT_TRUE(fake.topUpOn);
    QCoreApplication::processEvents();
    click(findButton(panel.get(), "Cancel Top Up"));
    EXPECT_FALSE(fake.topUpOn);
    EXPECT_TRUE(fake.limitOn);
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PanelTest, DeferredWorkRunsAfterTheDelayEvenWhenThePanelIsGone) {
    make();
    int ran = 0;
    panel->dismissThen([&] { ++ran; });
    EXPECT_EQ(dismissals, 1);
    panel.reset();
    loop.advance(0.19);
    EXPECT_EQ(ran, 0);
    loop.advance(0.02);
    EXPECT_EQ(ran, 1);
}

TEST_F(PanelTest, HiddenBatteryCareTakesItsRowAway) {
    fake.battery = testing::batteryReading(50, false, false);
    make();
    EXPECT_EQ(panel->state().liveRows.size(), 1u);
    updateSettings([](AppSettings& s) { s.hiddenMenuTools.insert(T::batteryCare); });
    EXPECT_TRUE(panel->state().liveRows.empty()) << "the panel follows the app settings";
}

struct CapturePanelTest : PanelTest {
    QString folder;

    void SetUp() override {
        PanelTest::SetUp();
        folder = vantrel::testing::makeTempDir("captures");
        QImage picture(320, 200, QImage::Format_RGB32);
        picture.fill(QColor(0x3b7ddd));
        picture.save(folder + "/Screen Shot 1.png");
        QDir(folder).mkpath("rec-a");
        picture.fill(QColor(0xd94c4c));
        picture.save(folder + "/rec-a/thumbnail.jpg");
        QDir(folder).mkpath("rec-b");
    }
    CaptureItem shot(const QString& id, std::optional<QString> title = {}) {
        return testing::captureItem(id, "Screenshot", false, folder + "/Screen Shot 1.png", std::move(title));
    }
    CaptureItem recording(const QString& id, const QString& sub, const QString& title) {
        return testing::captureItem(id, "Video", true, folder + "/" + sub, title);
    }
    MenuBarPanel& makeReleased() {
        make();
        panel->setHeldBack({});
        return *panel;
    }
    QAbstractButton* thumbnail(const QString& id) {
        for (auto* b : panel->findChildren<QAbstractButton*>("capture." + id))
            if (b->isVisibleTo(panel.get())) return b;
        return nullptr;
    }
};

TEST_F(CapturePanelTest, ShippedConfigurationHasNoCaptureSections) {
    fake.recent = {shot("1")};
    make();
    EXPECT_FALSE(panel->state().showsCapture);
    EXPECT_TRUE(panel->state().recent.empty());
}

TEST_F(CapturePanelTest, ButtonsAndNewestFiveCaptures) {
    fake.recent = {recording("r1", "rec-a", "Demo"), shot("s1"), recording("r2", "rec-b", "No Thumb"),
                   shot("s2", QString("<b>Invoice</b>")), shot("s3"), shot("s4")};
    makeReleased();
    show(ColorScheme::light);
    show(ColorScheme::dark);
    for (const char* title : {"Area", "Window", "Screen", "Record"}) EXPECT_TRUE(findButton(panel.get(), title)) << title;
    EXPECT_FALSE(findButton(panel.get(), "Stop"));
    EXPECT_TRUE(showsText(panel.get(), "Recent Captures"));
    EXPECT_TRUE(findButton(panel.get(), "Show All"));
    ASSERT_EQ(panel->state().recent.size(), 5u);
    EXPECT_EQ(thumbnail("s4"), nullptr);
    EXPECT_EQ(thumbnail("s1")->toolTip(), QString::fromUtf8("Screenshot · Screen Shot 1"));
    EXPECT_FALSE(thumbnail("s2")->toolTip().contains("<b>")) << "outside text is never markup";
    EXPECT_TRUE(thumbnail("s2")->toolTip().contains("&lt;b&gt;Invoice"));
    EXPECT_EQ(thumbnail("r1")->accessibleName(), "Edit Video, Demo");
    EXPECT_TRUE(thumbnail("r1")->property("hasPicture").toBool());
    EXPECT_FALSE(thumbnail("r2")->property("hasPicture").toBool()) << "no thumbnail.jpg: the video symbol";
    EXPECT_TRUE(thumbnail("s1")->property("hasPicture").toBool());
    EXPECT_LT(thumbnail("r1")->x(), thumbnail("s1")->x());
    EXPECT_LT(named("captureButtons")->y(), named("footer")->y());
    EXPECT_LT(named("recentCaptures")->y(), named("footer")->y());
}

TEST_F(CapturePanelTest, NoCapturesNoSectionButButtonsStay) {
    makeReleased();
    show();
    EXPECT_TRUE(findButton(panel.get(), "Area"));
    EXPECT_EQ(named("recentCaptures"), nullptr);
    EXPECT_FALSE(findButton(panel.get(), "Show All"));
}

TEST_F(CapturePanelTest, HiddenFromTheMenuHidesBoth) {
    fake.recent = {shot("1")};
    updateSettings([](AppSettings& s) { s.hiddenMenuTools.insert(T::capture); });
    makeReleased();
    EXPECT_FALSE(panel->state().showsCapture);
    EXPECT_TRUE(panel->state().recent.empty());
}

TEST_F(CapturePanelTest, CapturingDisablesOnlyTheModeButtons) {
    fake.capturing = true;
    makeReleased();
    show();
    for (const char* title : {"Area", "Window", "Screen"}) EXPECT_FALSE(findButton(panel.get(), title)->isEnabled());
    EXPECT_TRUE(findButton(panel.get(), "Record")->isEnabled());
}

TEST_F(CapturePanelTest, DeferredButtonsCloseFirstAndActLater) {
    fake.recent = {shot("s1")};
    makeReleased();
    show();
    click(findButton(panel.get(), "Window"));
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(fake.captures.empty());
    loop.advance(0.2);
    EXPECT_EQ(fake.captures, std::vector<CaptureMode>{CaptureMode::window});

    click(findButton(panel.get(), "Record"));
    click(findButton(panel.get(), "Show All"));
    click(thumbnail("s1"));
    EXPECT_EQ(dismissals, 4);
    EXPECT_EQ(fake.setupsStarted + fake.capturePagesOpened + int(fake.opened.size()), 0);
    loop.advance(0.2);
    EXPECT_EQ(fake.setupsStarted, 1);
    EXPECT_EQ(fake.capturePagesOpened, 1);
    EXPECT_EQ(fake.opened, std::vector<QString>{"s1"});
}

TEST_F(CapturePanelTest, ActiveTakeTurnsRecordIntoStop) {
    fake.take = RecordingSession{Phase::countdown, 0};
    makeReleased();
    show();
    EXPECT_FALSE(findButton(panel.get(), "Record"));
    EXPECT_TRUE(panel->state().liveRows.empty()) << "no recording row while counting down";
    click(findButton(panel.get(), "Stop"));
    EXPECT_EQ(fake.stops, 1);
    EXPECT_EQ(dismissals, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(findButton(panel.get(), "Record"));
}

TEST(MenuBarPanelOrigin, UnderTheTrayOrAtTheTopRight) {
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(380, 300);
    struct Case {
        const char* name;
        std::optional<QRect> tray;
        QPoint origin;
    } cases[] = {
        {"centred under a top tray", QRect(1000, 0, 24, 24), QPoint(822, 24)},
        {"kept inside at the right edge", QRect(1900, 0, 20, 24), QPoint(1540, 24)},
        {"kept inside at the left edge", QRect(0, 0, 24, 24), QPoint(0, 24)},
        {"above a bottom tray", QRect(1000, 1056, 24, 24), QPoint(822, 756)},
        {"no tray geometry", std::nullopt, QPoint(1536, 4)},
        {"empty tray geometry", QRect(), QPoint(1536, 4)},
    };
    for (const Case& c : cases) EXPECT_EQ(menuBarPanelOrigin(c.tray, screen, panel), c.origin) << c.name;
}

TEST(MenuBarPanelOrigin, SecondScreenOffset) {
    EXPECT_EQ(menuBarPanelOrigin(std::nullopt, QRect(1920, 0, 1280, 800), QSize(380, 200)), QPoint(2816, 4));
}

} // namespace
} // namespace vantrel
