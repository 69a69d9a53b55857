#include "automation/consent/agent_access_store.h"
#include "kit/ui/settings_rows.h"
#include "model/directory/test_store.h"
#include "model/directory/tool_directory.h"
#include "model/navigation/app_navigator.h"
#include "shell/pages/about_page.h"
#include "shell/pages/agents_page.h"
#include "shell/pages/overview_page.h"
#include "shell/pages/permissions_page.h"
#include "shell/pages/shortcuts_page.h"
#include "shell/pages/tool_list_pages.h"
#include "shell/pages/welcome_view.h"
#include "shell/shell_view_test_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace vantrel::testing;
using P = AppPermission;
using Kind = SimSystemPermissions::Kind;

template <class Page>
std::unique_ptr<Page> showPage(ShellFixture& f, const ShellEnvironment& env, int height = 1400) {
    auto page = std::make_unique<Page>(env);
    page->resize(900, height);
    page->setPalette(makePalette(ColorScheme::light));
    page->setAutoFillBackground(true);
    page->show();
    f.settle();
    return page;
}

TEST(OverviewPageTest, AttentionSectionAndItsButtons) {
    ShellFixture f;
    f.directory.addIssue(permissionIssue(ToolID::keyboardSounds, P::inputMonitoring));
    f.directory.addIssue(shortcutIssue(ToolID::keepAwake));
    auto page = showPage<AppOverviewView>(f, f.environment());
    EXPECT_EQ(f.permissions->watchers(), 1);
    // Two issues: cards at once, no header.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("attentionHeader")), nullptr);
    click(button(page.get(), QStringLiteral("Review Shortcuts")));
    EXPECT_EQ(f.opened.back(), SidebarItem::shortcuts());
    click(button(page.get(), QStringLiteral("Open Keep Awake")));
    EXPECT_EQ(f.opened.back(), SidebarItem::tool(ToolID::keepAwake));

    // A denied input-monitoring permission offers settings and a relaunch.
    f.system.setAllowed(Kind::inputMonitoring, false);
    f.permissions->refresh();
    f.settle();
    ASSERT_EQ(f.permissions->state(P::inputMonitoring), PermissionState::denied);
    ASSERT_NE(button(page.get(), QStringLiteral("Quit & Reopen")), nullptr);
    EXPECT_EQ(button(page.get(), QStringLiteral("Quit & Reopen"))->toolTip(),
              QStringLiteral("macOS applies Input Monitoring after Vantrel starts again"));
    f.newCopyStarts = false;
    click(button(page.get(), QStringLiteral("Quit & Reopen")));
    EXPECT_EQ(f.newCopies, 1);
    EXPECT_EQ(f.quits, 0); // the app stays when the new copy can't start, and says so
    ASSERT_EQ(f.alerts.size(), 1u);
    EXPECT_EQ(f.alerts[0].second, QString::fromUtf8(kReopenFailedText));
    f.newCopyStarts = true;
    click(button(page.get(), QStringLiteral("Quit & Reopen")));
    EXPECT_EQ(f.quits, 1);

    // Three issues of one tool: one tool counted, cards hidden until Review.
    f.directory.addIssue(problemIssue(ToolID::keepAwake, QStringLiteral("Something is off.")));
    f.settle();
    auto* header = page->findChild<QAbstractButton*>(QStringLiteral("attentionHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("2 tools need your attention")));
    EXPECT_EQ(button(page.get(), QStringLiteral("Review Shortcuts")), nullptr);
    click(header);
    f.settle();
    EXPECT_TRUE(page->attentionOpen());
    EXPECT_NE(button(page.get(), QStringLiteral("Review Shortcuts")), nullptr);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Hide")));
    saveScreenshot(page.get(), QStringLiteral("overview-attention"));

    // Quick actions stay away while only Keep Awake would be left.
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("quickActions")), nullptr);
    page->hide();
    EXPECT_EQ(f.permissions->watchers(), 0);
}

// The shell reads the app's own tool directory: its issues, their ids as the
// cards' names, and a tool switched off through its store leaves the list.
TEST(OverviewPageTest, AttentionCardsFollowTheToolDirectory) {
    ShellFixture f;
    f.system.setAllowed(Kind::inputMonitoring, false);
    f.permissions->refresh();
    AppNavigator navigator;
    ToolDirectory::Members members;
    members.navigator = &navigator;
    members.permissions = f.permissions.get();
    members.appSettings = &f.appSettings;
    members.clock = &f.loop.clock();
    ToolDirectory directory(members);
    TestStore sounds;
    sounds.on = true;
    directory.registerTool(ToolID::keyboardSounds, sounds.switchable(), &sounds);
    ShellEnvironment env = f.environment();
    env.directory = &directory;

    auto page = showPage<AppOverviewView>(f, env);
    auto* card = page->findChild<QWidget*>(QStringLiteral("attentionCard.keyboardSounds.inputMonitoring"));
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(showsText(card, QStringLiteral("Needs Input Monitoring")));
    EXPECT_NE(findButton(card, QStringLiteral("Open System Settings")), nullptr);

    directory.setOn(false, ToolID::keyboardSounds);
    f.settle();
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("attentionCard.keyboardSounds.inputMonitoring")), nullptr);
    EXPECT_FALSE(showsText(page.get(), QStringLiteral("Needs Input Monitoring")));
}

TEST(OverviewPageTest, FavouritesAndExplore) {
    ShellFixture f;
    AppSettings s;
    s.favouriteTools = std::vector<ToolID>{ToolID::colorPicker};
    f.appSettings.setSettings(s);
    auto page = showPage<AppOverviewView>(f, f.environment());
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Star a tool to keep it here.")));
    click(button(page.get(), QStringLiteral("Browse tools")));
    EXPECT_EQ(f.opened.back(), SidebarItem::allTools());
    click(button(page.get(), QStringLiteral("View all")));
    EXPECT_EQ(f.opened.back(), SidebarItem::favourites());

    auto rows = page->findChildren<ExploreCategoryRow*>();
    EXPECT_EQ(rows.size(), 7);
    // Everything fits: no scroll bar; squeezed, the bar comes back.
    EXPECT_FALSE(page->scrollArea()->verticalScrollBar()->isVisible());
    page->resize(900, 240);
    f.settle();
    EXPECT_TRUE(page->scrollArea()->verticalScrollBar()->isVisible());
    page->resize(900, 1400);
    f.settle();
    auto* windows = page->findChild<ExploreCategoryRow*>(QStringLiteral("explore.windows"));
    ASSERT_NE(windows, nullptr);
    EXPECT_EQ(windows->accessibleName(), QStringLiteral("Windows tools"));
    click(windows);
    EXPECT_EQ(f.shellForDefaults.allToolsAnchor(), ToolCategory::windows);
    EXPECT_EQ(f.opened.back(), SidebarItem::allTools());
}

TEST(OverviewPageTest, QuickActionsRowCallsTheTools) {
    ShellFixture f;
    ShellEnvironment env = f.environment();
    bool awake = false;
    std::vector<std::optional<int>> holds;
    int turnedOff = 0;
    env.quick.keepAwakeIsOn = [&] { return awake; };
    env.quick.keepAwakeFor = [&](std::optional<int> m) { holds.push_back(m); };
    env.quick.turnOffKeepAwake = [&] { ++turnedOff; };
    QuickActionsRow row(env);
    row.show();
    auto* card = row.findChild<QAbstractButton*>(QStringLiteral("quickAction.Keep Mac awake"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->accessibleName(), QStringLiteral("Keep Mac awake, Choose duration"));
    click(card);
    EXPECT_TRUE(row.choosesDuration());
    EXPECT_TRUE(holds.empty());
    click(button(row.durationList(), QStringLiteral("2 Hours")));
    f.settle();
    EXPECT_FALSE(row.choosesDuration());
    EXPECT_EQ(holds, (std::vector<std::optional<int>>{120}));
    awake = true;
    QuickActionsRow on(env);
    on.show();
    click(on.findChild<QAbstractButton*>(QStringLiteral("quickAction.Turn off Keep Awake")));
    EXPECT_EQ(turnedOff, 1);
}

TEST(ToolListPagesTest, AllToolsConsumesItsAnchor) {
    ShellFixture f;
    f.directory.trackpad = false;
    f.directory.battery = false;
    f.shellForDefaults.setAllToolsAnchor(ToolCategory::privacyAndPower);
    auto page = showPage<AllToolsPage>(f, f.environment(), 500);
    EXPECT_EQ(page->section(ToolCategory::capture), nullptr);
    EXPECT_EQ(page->scrolledTo(), ToolCategory::privacyAndPower);
    EXPECT_EQ(f.shellForDefaults.allToolsAnchor(), std::nullopt);
    EXPECT_GT(page->scrollArea()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("toolCard.batteryCare")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("toolCard.middleClick")), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("toolCard.hyperKey")), nullptr);

    // An anchor with no section is cleared and the page stays at its top.
    f.shellForDefaults.setAllToolsAnchor(ToolCategory::capture);
    auto second = showPage<AllToolsPage>(f, f.environment(), 500);
    EXPECT_EQ(f.shellForDefaults.allToolsAnchor(), std::nullopt);
    EXPECT_EQ(second->scrolledTo(), std::nullopt);
}

TEST(ToolListPagesTest, FavouritesFollowTheStars) {
    ShellFixture f;
    auto page = showPage<FavouritesPage>(f, f.environment());
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("toolCard.notchHub")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("toolCard.capture")), nullptr);
    f.appSettings.toggleFavourite(ToolID::notchHub);
    f.appSettings.toggleFavourite(ToolID::windowManager);
    f.appSettings.toggleFavourite(ToolID::clipboardHistory);
    f.settle();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("No favourites yet. Star a tool to keep it here.")));
    click(button(page.get(), QStringLiteral("Browse tools")));
    EXPECT_EQ(f.opened.back(), SidebarItem::allTools());
}

TEST(PermissionsPageTest, RowsBadgesAndActions) {
    ShellFixture f;
    f.directory.battery = false;
    f.system.setAllowed(Kind::accessibility, true);
    f.permissions->refresh();
    auto page = showPage<PermissionsView>(f, f.environment(), 2600);
    EXPECT_EQ(f.permissions->watchers(), 1);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("permission.batteryHelper")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("permission.camera")), nullptr);
    QWidget* accessibility = page->findChild<QWidget*>(QStringLiteral("permission.accessibility"));
    ASSERT_NE(accessibility, nullptr);
    EXPECT_TRUE(showsText(accessibility, QStringLiteral("Allowed")));
    EXPECT_EQ(button(accessibility, QStringLiteral("Allow…")), nullptr);
    QWidget* recording = page->findChild<QWidget*>(QStringLiteral("permission.screenRecording"));
    ASSERT_NE(recording, nullptr);
    EXPECT_NE(button(recording, QStringLiteral("Quit & Reopen")), nullptr);
    auto* chip = recording->findChild<QAbstractButton*>(QStringLiteral("chip.screenShareShield"));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(showsText(chip, QStringLiteral("Share Window only")));
    click(chip);
    EXPECT_EQ(f.opened.back(), SidebarItem::tool(ToolID::screenShareShield));
    click(button(recording, QStringLiteral("Quit & Reopen")));
    EXPECT_EQ(f.quits, 1);
    // Every action row uses the small control size, the automation row too.
    QWidget* automation = page->findChild<QWidget*>(QStringLiteral("permission.automation"));
    ASSERT_NE(automation, nullptr);
    ASSERT_NE(button(automation, QStringLiteral("Open System Settings")), nullptr);
    EXPECT_EQ(button(automation, QStringLiteral("Open System Settings"))->height(),
              button(recording, QStringLiteral("Open System Settings"))->height());
    saveScreenshot(page.get(), QStringLiteral("permissions-rows"));
    page.reset();
    EXPECT_EQ(f.permissions->watchers(), 0);
}

ShortcutEntry entry(ToolID tool, const QString& id, const QString& title, std::optional<KeyCombo> combo,
                    std::optional<KeyCombo> defaultCombo = std::nullopt) {
    ShortcutEntry e;
    e.id = id;
    e.tool = tool;
    e.title = title;
    auto value = std::make_shared<std::optional<KeyCombo>>(combo);
    e.get = [value] { return *value; };
    e.set = [value](std::optional<KeyCombo> c) { *value = c; };
    e.defaultCombo = defaultCombo;
    return e;
}

TEST(ShortcutsPageTest, SearchFilterCollapseAndRestore) {
    ShellFixture f;
    const KeyCombo cmdK{40, 0x100000, QStringLiteral("K")};
    std::vector<ShortcutEntry> snapping;
    for (int i = 0; i < 11; ++i)
        snapping.push_back(entry(ToolID::windowSnapping, QStringLiteral("s%1").arg(i), QStringLiteral("Layout %1").arg(i),
                                 std::nullopt, i == 0 ? std::optional<KeyCombo>(cmdK) : std::nullopt));
    std::vector<ShortcutEntry> awake{entry(ToolID::keepAwake, QStringLiteral("k"), QStringLiteral("Toggle"), cmdK)};
    awake[0].problem = [] { return std::optional<QString>(QStringLiteral("⌘K is already used by macOS. Try a different one.")); };
    ShellEnvironment env = f.environment();
    env.shortcuts.catalogue = [&](ToolID tool) {
        if (tool == ToolID::windowSnapping) return snapping;
        if (tool == ToolID::keepAwake) return awake;
        return std::vector<ShortcutEntry>{};
    };
    auto page = showPage<ShortcutsView>(f, env, 1600);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("1 shortcuts set. 1 can't be used: macOS or another app has the keys.")));
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("11 shortcuts")));
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("shortcutRow.s0")), nullptr);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Tool is off")));
    saveScreenshot(page.get(), QStringLiteral("shortcuts-page"));

    page->setSearch(QStringLiteral("layout"));
    f.settle();
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("shortcutRow.s0")), nullptr);
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("shortcutBlock.keepAwake")), nullptr);
    page->setSearch(QString());
    page->setProblemsOnly(true);
    f.settle();
    EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("shortcutBlock.windowSnapping")), nullptr);
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("shortcutRow.k")), nullptr);
    page->setProblemsOnly(false);
    f.settle();

    // Restore puts a cleared default back, after asking.
    click(button(page.get(), QStringLiteral("Restore Defaults…")));
    f.settle();
    EXPECT_EQ(f.asked.back().title, QStringLiteral("Restore Window Snapping's shortcuts?"));
    EXPECT_EQ(snapping[0].get(), cmdK);
    snapping[0].set(std::nullopt);
    click(button(page.get(), QStringLiteral("Restore All Defaults…")));
    EXPECT_EQ(f.asked.back().title, QStringLiteral("Restore every Vantrel shortcut?"));
    EXPECT_EQ(snapping[0].get(), cmdK);
    EXPECT_EQ(awake[0].get(), std::nullopt); // no default: the shortcut the user added is cleared
}

TEST(ShortcutsPageTest, EmptyStates) {
    ShellFixture f;
    ShellEnvironment env = f.environment();
    env.shortcuts.catalogue = [](ToolID) { return std::vector<ShortcutEntry>{}; };
    auto page = showPage<ShortcutsView>(f, env);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("No matching shortcuts")));
    page->setProblemsOnly(true);
    f.settle();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Every shortcut works")));
}

TEST(AgentsPageTest, ConnectInstallCopySwitchesAndLog) {
    ShellFixture f;
    AgentAccessStore access(f.defaults, f.loop.clock());
    ShellEnvironment env = f.environment();
    std::vector<std::function<void()>> background;
    env.agents.access = &access;
    env.agents.runInBackground = [&](std::function<void()> job) { background.push_back(std::move(job)); };
    env.agents.installMCP = [](MCPInstaller::Client client, const QString&) {
        if (client == MCPInstaller::Client::claude) return MCPInstaller::Outcome{true, QStringLiteral("added with `claude mcp add` (every project).")};
        return MCPInstaller::Outcome{false, QStringLiteral("couldn't write its settings.")};
    };
    bool installed = false;
    env.agents.commandIsInstalled = [&] { return installed; };
    env.agents.installCommand = [&]() -> std::optional<QString> {
        installed = true;
        return std::nullopt;
    };
    QString copied;
    env.agents.copyText = [&](const QString& text) { copied = text; };
    std::vector<AgentAction> log;
    for (int i = 0; i < 200; ++i)
        log.push_back({f.loop.clock().now().addSecs(-3600 * i), QStringLiteral("claude"), QStringLiteral("timer.start"), i % 2 == 0});
    env.agents.agentLog = [&] { return log; };
    env.agents.clearLog = [&] { log.clear(); };
    auto page = showPage<AgentsPage>(f, env, 1800);

    click(page->findChild<QAbstractButton*>(QStringLiteral("connect.Codex")));
    f.settle();
    EXPECT_EQ(page->installing(), MCPInstaller::Client::codex);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Connecting…")));
    EXPECT_FALSE(page->findChild<QAbstractButton*>(QStringLiteral("connect.Claude Code"))->isEnabled());
    ASSERT_EQ(background.size(), 1u);
    background[0]();
    f.settle();
    EXPECT_EQ(page->installing(), std::nullopt);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("couldn't write its settings.")));
    click(page->findChild<QAbstractButton*>(QStringLiteral("connect.Claude Code")));
    background[1]();
    f.settle();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Connected: added with `claude mcp add` (every project).")));

    click(button(page.get(), QStringLiteral("Install")));
    f.settle();
    EXPECT_NE(page->findChild<QWidget*>(QStringLiteral("commandInstalled")), nullptr);

    click(page->findChild<QAbstractButton*>(QStringLiteral("copy.vantrel run ai_usage days=30")));
    EXPECT_EQ(copied, QStringLiteral("vantrel run ai_usage days=30"));

    auto* destructive = page->findChild<SettingsToggleRow*>();
    ASSERT_NE(destructive, nullptr);
    for (SettingsToggleRow* r : page->findChildren<SettingsToggleRow*>())
        if (r->titleLabel()->text() == AgentAccessSettings::allowsDestructiveTitle()) click(r->toggle());
    EXPECT_TRUE(access.settings().allowsDestructive);
    EXPECT_FALSE(access.settings().allowsActions);

    EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("logEntry")).size(), 10);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("200 entries")));
    saveScreenshot(page.get(), QStringLiteral("agents-page"));
    click(button(page.get(), QStringLiteral("Clear")));
    f.settle();
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Nothing yet")));
}

TEST(AboutPageTest, VersionCreditsAndWelcome) {
    ShellFixture f;
    ShellEnvironment env = f.environment();
    int welcomes = 0;
    env.showWelcome = [&] { ++welcomes; };
    auto page = showPage<AboutView>(f, env, 2400);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Version 1.1 (42)")));
    // The hero's summary is shown whole, at any page width.
    for (int width : {900, 560}) {
        page->resize(width, 2400);
        f.settle();
        TextLabel* summary = nullptr;
        for (auto* label : page->findChildren<TextLabel*>())
            if (label->text().startsWith(QStringLiteral("Vantrel sees, moves"))) summary = label;
        ASSERT_NE(summary, nullptr);
        EXPECT_LE(summary->width(), 520);
        EXPECT_GE(summary->height(), summary->heightForWidth(summary->width())) << width;
        EXPECT_GE(summary->height(), 2 * summary->fontMetrics().lineSpacing()) << width;
    }
    page->resize(900, 2400);
    f.settle();
    saveScreenshot(page.get(), QStringLiteral("about-page-full"));
    // Without an icon from the app, the kit's drawn one fills the frame.
    auto* icon = page->findChild<QLabel*>(QStringLiteral("appIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    const QImage drawnIcon = icon->pixmap().toImage();
    int opaque = 0;
    for (int y = 0; y < drawnIcon.height(); ++y)
        for (int x = 0; x < drawnIcon.width(); ++x) opaque += qAlpha(drawnIcon.pixel(x, y)) == 255;
    EXPECT_GT(opaque, drawnIcon.width() * drawnIcon.height() / 2);
    EXPECT_TRUE(showsText(page.get(), QStringLiteral("Everything runs on your Mac. Clipboard history, copied screenshots, "
                                                     "snippets and text read from pictures stay in your folders.")));
    click(button(page.get(), QStringLiteral("Notices…")));
    ASSERT_NE(page->creditsSheet(), nullptr);
    EXPECT_EQ(page->creditsSheet()->windowTitle(), QStringLiteral("Open Source Notices"));
    EXPECT_TRUE(page->creditsSheet()->shownText().contains(QStringLiteral("nlohmann::json")));
    EXPECT_FALSE(page->creditsSheet()->shownText().contains(QStringLiteral("**")));
    saveScreenshot(page->creditsSheet(), QStringLiteral("about-credits"));
    click(button(page->creditsSheet(), QStringLiteral("Done")));
    f.settle();
    EXPECT_EQ(page->creditsSheet(), nullptr);
    click(button(page.get(), QStringLiteral("Show Welcome")));
    EXPECT_EQ(welcomes, 1);

    // The copies built into the app, when no folder is given.
    env.resourcesDir.clear();
    AboutView builtIn(env);
    builtIn.showCredits(CreditsKind::keyboardSounds);
    ASSERT_NE(builtIn.creditsSheet(), nullptr);
    EXPECT_EQ(builtIn.creditsSheet()->windowTitle(), QStringLiteral("Keyboard Sound Credits"));
    EXPECT_TRUE(builtIn.creditsSheet()->shownText().startsWith(QStringLiteral("# Keyboard Sound Credits")));
}

TEST(WelcomeViewTest, TicksApplyOnContinueOnly) {
    ShellFixture f;
    f.directory.on = {{ToolID::keepAwake, true}};
    int dismissed = 0;
    WelcomeView tour(f.environment(), [&] { ++dismissed; });
    tour.resize(640, 580);
    tour.show();
    f.settle();
    EXPECT_EQ(tour.chosen(), (std::set<ToolID>{ToolID::keepAwake}));
    EXPECT_EQ(f.permissions->watchers(), 1);
    EXPECT_EQ(tour.findChild<QWidget*>(QStringLiteral("welcomeGroup.sees")), nullptr);
    // The tool list fits the sheet's width: nothing scrolls sideways.
    for (auto* area : tour.findChildren<QScrollArea*>()) {
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
        for (auto* choice : area->widget()->findChildren<QAbstractButton*>())
            EXPECT_LE(choice->mapTo(area->viewport(), QPoint(choice->width(), 0)).x(), area->viewport()->width())
                << choice->objectName().toStdString();
    }
    // The footer's buttons keep the default gap between them.
    EXPECT_GE(tour.forwardButton()->geometry().left() - tour.skipButton()->geometry().right(), 8);

    tour.toggle(ToolID::keepAwake);
    tour.toggle(ToolID::fileShelf);
    tour.forward(); // nothing required: straight to the start-up step
    EXPECT_EQ(tour.step(), WelcomeStep::startup);
    EXPECT_EQ(f.directory.on[ToolID::keepAwake], false);
    EXPECT_EQ(f.directory.on[ToolID::fileShelf], true);
    EXPECT_EQ(tour.forwardButton()->text(), QStringLiteral("Done"));
    tour.back();
    EXPECT_EQ(tour.step(), WelcomeStep::permissions);
    EXPECT_EQ(tour.findChild<QWidget*>(QStringLiteral("restartNote")), nullptr);
    tour.back();
    tour.toggle(ToolID::keyboardSounds);
    tour.forward();
    EXPECT_EQ(tour.step(), WelcomeStep::permissions);
    f.settle();
    EXPECT_NE(tour.findChild<QWidget*>(QStringLiteral("welcomePermission.inputMonitoring")), nullptr);
    EXPECT_NE(tour.findChild<QWidget*>(QStringLiteral("restartNote")), nullptr);
    EXPECT_EQ(tour.stepDots()->accessibleName(), QStringLiteral("Step 2 of 3"));
    click(tour.skipButton());
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(f.appSettings.settings().welcomeShown);
}

TEST(WelcomeViewTest, SkipLeavesToolsAsTheyWere) {
    ShellFixture f;
    f.directory.on = {{ToolID::keepAwake, true}};
    WelcomeView tour(f.environment(), [] {});
    tour.show();
    f.settle();
    tour.toggle(ToolID::keepAwake);
    tour.finish();
    EXPECT_TRUE(f.directory.switched.empty());
    EXPECT_TRUE(f.appSettings.settings().welcomeShown);
}

} // namespace
} // namespace vantrel
