#include "menubar/vantrel_menu.h"

#include "menubar/menubar_test_support.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QCoreApplication>

namespace vantrel {
namespace {

using T = ToolID;
using Kind = MenuEntry::Kind;

TEST(MenuKeySequence, OnlyCombosWithAKeyEquivalent) {
    constexpr std::uint64_t cmd = 0x100000, shift = 0x20000, opt = 0x80000, ctrl = 0x40000;
    struct Case {
        std::optional<KeyCombo> combo;
        const char* keys; // none: no shortcut
    } cases[] = {
        {std::nullopt, nullptr},
        {KeyCombo{0, cmd | shift, "A"}, "Ctrl+Shift+A"},
        {KeyCombo{36, cmd, "↩"}, "Ctrl+Return"},
        {KeyCombo{49, opt, "Space"}, "Alt+Space"},
        {KeyCombo{123, ctrl, "←"}, "Meta+Left"},
        {KeyCombo{126, cmd | opt, "↑"}, "Ctrl+Alt+Up"},
        {KeyCombo{51, cmd, "⌫"}, "Ctrl+Backspace"},
        {KeyCombo{96, cmd, "F5"}, nullptr},
        {KeyCombo{43, cmd, ","}, "Ctrl+,"},
    };
    for (const Case& c : cases) {
        auto keys = menuKeySequence(c.combo);
        if (!c.keys) {
            EXPECT_FALSE(keys) << (c.combo ? c.combo->key.toStdString() : "none");
            continue;
        }
        ASSERT_TRUE(keys) << c.keys;
        EXPECT_EQ(keys->toString(QKeySequence::PortableText), QString::fromUtf8(c.keys));
    }
}

struct MenuTest : testing::MenuBarFixture {
    MenuAppActions actions;
    int windowsOpened = 0, activations = 0, terminations = 0;

    void SetUp() override {
        MenuBarFixture::SetUp();
        actions.openMainWindow = [this] { ++windowsOpened; };
        actions.activateApp = [this] { ++activations; };
        actions.terminate = [this] { ++terminations; };
    }
    // Each tool's items are one button named after the tool.
    void giveItems(std::initializer_list<ToolID> tools) {
        for (ToolID tool : tools)
            sources.toolItems[tool] = [tool] { return std::vector<MenuEntry>{MenuEntry::button(rawValue(tool), {})}; };
    }
    std::vector<MenuEntry> entries(bool footer = false) {
        return vantrelMenuEntries(*directory, appSettings->settings(), sources, actions, footer);
    }
    // "-" for a divider, the title otherwise.
    QStringList shape(bool footer = false) {
        QStringList out;
        for (const MenuEntry& e : entries(footer)) out << (e.kind == Kind::divider ? QStringLiteral("-") : e.title);
        return out;
    }
};

TEST_F(MenuTest, NoStoreLeavesOnlyTheFooter) {
    EXPECT_TRUE(entries(false).empty());
    EXPECT_EQ(shape(true), (QStringList{"-", "Open Vantrel", QString::fromUtf8("Vantrel Settings…"), "-", "Quit Vantrel"}));
}

TEST_F(MenuTest, FrameOrderWithEveryToolListed) {
    addEveryTool();
    trackpad = true;
    giveItems({T::batteryCare, T::commandBar, T::textFromScreen, T::windowSwitcher, T::screenRuler, T::keyboardSounds,
               T::cursorSpotlight, T::hyperKey, T::gestures, T::middleClick, T::keyboardCleanMode, T::mouseFixes,
               T::windowSnapping, T::scrollingWindows, T::autoQuit, T::screenShareShield, T::keepAwake,
               T::fileShelf, T::notchHub, T::widgetDock, T::appHotkeys, T::clipboardHistory, T::textSnippets,
               T::audioSwitcher, T::displayControl, T::shortcutCheatSheet, T::windowManager, T::menuBarCalendar});
    // Held-back tools (text from screen, the ruler …) are never listed.
    EXPECT_EQ(shape(), (QStringList{"batteryCare", "-",
                                    "-", "commandBar", "windowSwitcher",
                                    "-", "keyboardSounds", "cursorSpotlight", "hyperKey",
                                    "-", "gestures", "middleClick",
                                    "-", "keyboardCleanMode", "mouseFixes",
                                    "-", "windowSnapping", "scrollingWindows", "autoQuit",
                                    "-", "screenShareShield", "keepAwake",
                                    "-", "Scan Disk", QString::fromUtf8("Convert Files…"),
                                    "-", "fileShelf", "notchHub", "widgetDock", "appHotkeys",
                                    "-", "clipboardHistory", "textSnippets",
                                    "-", "audioSwitcher", "displayControl", "shortcutCheatSheet"}));
}

TEST_F(MenuTest, GroupDividerFollowsItsListedTools) {
    addEveryTool();
    giveItems({T::clipboardHistory, T::textSnippets});
    auto count = [this] { return shape().filter("-").size(); };
    const auto all = count();
    updateSettings([](AppSettings& s) { s.hiddenMenuTools.insert(T::clipboardHistory); });
    EXPECT_EQ(count(), all) << "one of two hidden keeps the divider";
    EXPECT_TRUE(shape().contains("textSnippets"));
    updateSettings([](AppSettings& s) { s.hiddenMenuTools.insert(T::textSnippets); });
    EXPECT_EQ(count(), all - 1);
    EXPECT_FALSE(shape().contains("textSnippets"));
}

TEST_F(MenuTest, NoTrackpadNoBatteryShowNothingOfTheirGroups) {
    battery = false;
    addEveryTool();
    giveItems({T::batteryCare, T::gestures, T::middleClick, T::keyboardCleanMode});
    EXPECT_EQ(shape(), (QStringList{"-", "-", "-", "keyboardCleanMode", "-", "-", "-", "Scan Disk",
                                    QString::fromUtf8("Convert Files…"), "-", "-", "-"}));
}

TEST_F(MenuTest, ScreenRecorderItemsOnlyWhileRecording) {
    sources.recorderItems = [] { return std::vector<MenuEntry>{MenuEntry::button("Stop Recording", {})}; };
    EXPECT_FALSE(shape().contains("Stop Recording"));
    fake.take = RecordingSession{RecordingSession::Phase::countdown, 0};
    EXPECT_FALSE(shape().contains("Stop Recording"));
    fake.take = RecordingSession{RecordingSession::Phase::paused, 3};
    EXPECT_EQ(shape(), QStringList{"Stop Recording"});
}

TEST_F(MenuTest, ScanDiskGreysOutWhileScanningAndOpensThePage) {
    addWithoutSwitch(T::diskCleanup);
    auto find = [this] {
        for (MenuEntry& e : entries())
            if (e.title == "Scan Disk") return e;
        return MenuEntry{};
    };
    EXPECT_TRUE(find().enabled);
    fake.scanning = true;
    EXPECT_FALSE(find().enabled);
    fake.scanning = false;
    find().run();
    EXPECT_EQ(navigator.request(), SidebarItem::tool(T::diskCleanup));
    EXPECT_EQ(fake.scans, 1);
}

TEST_F(MenuTest, FooterActions) {
    auto items = entries(true);
    auto run = [&](const QString& title) {
        for (MenuEntry& e : items)
            if (e.title == title) return e.run();
        FAIL() << title.toStdString();
    };
    run("Open Vantrel");
    EXPECT_EQ(windowsOpened, 1);
    EXPECT_EQ(activations, 1);
    run(QString::fromUtf8("Vantrel Settings…"));
    EXPECT_EQ(navigator.request(), SidebarItem::general());
    run("Quit Vantrel");
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(menuKeySequence(items.back().shortcut), QKeySequence(Qt::CTRL | Qt::Key_Q));
}

TEST(CaptureItem, NameFallsBackToTheFileName) {
    CaptureItem shot = testing::captureItem("1", "Screenshot", false, "/tmp/Screen Shot 2026.12.17.png", std::nullopt);
    EXPECT_EQ(captureItemLabel(shot), QString::fromUtf8("Screenshot · Screen Shot 2026.12.17"));
    shot.title = "Invoice";
    EXPECT_EQ(captureItemLabel(shot), QString::fromUtf8("Screenshot · Invoice"));
    CaptureItem video = testing::captureItem("2", "Video", true, "/tmp/rec", QString("Demo"));
    EXPECT_EQ(captureItemLabel(video), QString::fromUtf8("Video · Demo"));
}

struct QtMenuTest : MenuTest {};

TEST_F(QtMenuTest, PickersAreOneChoiceAndSubmenusAreNot) {
    QMenu menu;
    std::vector<MenuEntry> entries = {
        MenuEntry::picker("Charge To", {MenuEntry::toggleItem("80%", true, {}), MenuEntry::toggleItem("90%", false, {})}),
        MenuEntry::submenu("Watch", {MenuEntry::toggleItem("a", true, {}), MenuEntry::toggleItem("b", false, {})}),
        MenuEntry::section("Recent Captures", {MenuEntry::button("Video · Tom & Jerry", {})})};
    entries[2].children[0].id = "r1";
    fillMenu(&menu, entries);
    QMenu* picker = menu.actions()[0]->menu();
    picker->actions()[1]->trigger();
    EXPECT_FALSE(picker->actions()[0]->isChecked());
    QMenu* watch = menu.actions()[1]->menu();
    watch->actions()[1]->trigger();
    EXPECT_TRUE(watch->actions()[0]->isChecked());
    EXPECT_TRUE(menu.actions()[2]->isSeparator()) << "a section starts with its header";
    EXPECT_EQ(menu.actions()[2]->text(), "Recent Captures");
    EXPECT_EQ(menu.actions()[3]->objectName(), "r1");
    EXPECT_EQ(menu.actions()[3]->iconText(), QString::fromUtf8("Video · Tom & Jerry")) << "an ampersand is no mnemonic";
}

TEST_F(QtMenuTest, EntriesWithAnIconShowItOnTheirItem) {
    QMenu menu;
    QPixmap red(14, 14);
    red.fill(Qt::red);
    std::vector<MenuEntry> entries = {MenuEntry::button("#FF0000", {}), MenuEntry::submenu("#FF0000 …", {}),
                                      MenuEntry::button("Plain", {})};
    entries[0].icon = [red] { return QIcon(red); };
    entries[1].icon = [red] { return QIcon(red); };
    fillMenu(&menu, entries);
    EXPECT_FALSE(menu.actions()[0]->icon().isNull());
    EXPECT_FALSE(menu.actions()[1]->icon().isNull());
    EXPECT_TRUE(menu.actions()[2]->icon().isNull());
}

TEST_F(QtMenuTest, BuildsActionsAndRebuildsAfterAChange) {
    add(T::keepAwake);
    int toggled = 0;
    sources.toolItems[T::keepAwake] = [&] {
        return std::vector<MenuEntry>{
            MenuEntry::toggleItem("Keep Awake", stores[T::keepAwake]->on, [&](bool) { ++toggled; },
                                  KeyCombo{40, 0x100000 | 0x80000, "K"}),
            MenuEntry::submenu("Keep Awake For", {MenuEntry::button("15 Minutes", {}), MenuEntry::button("1 Hour", {})}),
            MenuEntry::textLine("Until 17:00")};
    };
    VantrelMenu menu(*directory, *appSettings, sources, loop, actions, false);
    QStringList titles;
    for (QAction* a : menu.actions()) titles << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(titles, (QStringList{"-", "Keep Awake", "Keep Awake For", "Until 17:00"}));
    QAction* toggle = menu.actions()[1];
    EXPECT_TRUE(toggle->isCheckable());
    EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    EXPECT_FALSE(menu.actions()[3]->isEnabled());
    ASSERT_NE(menu.actions()[2]->menu(), nullptr);
    EXPECT_EQ(menu.actions()[2]->menu()->actions().size(), 2);
    toggle->trigger();
    EXPECT_EQ(toggled, 1);

    // Hiding the tool rebuilds the menu once the action that led here has returned.
    updateSettings([](AppSettings& s) { s.hiddenMenuTools.insert(T::keepAwake); });
    EXPECT_FALSE(menu.actions().isEmpty());
    loop.runPending();
    EXPECT_TRUE(menu.actions().isEmpty());
}

} // namespace
} // namespace vantrel
