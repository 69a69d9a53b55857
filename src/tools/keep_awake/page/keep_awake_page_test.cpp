#include "tools/keep_awake/page/keep_awake_page.h"

#include "kit/ui/notices.h"
#include "kit/ui/shell_cards.h"
#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/keep_awake/engine/keep_awake_test_support.h"
#include "tools/keep_awake/engine/sleep_countdown.h"
#include "tools/keep_awake/page/keep_awake_page_state.h"
#include "tools/keep_awake/page/sleep_countdown_panel.h"

#include "kit/ui/tool_cards.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

using namespace vantrel;
using namespace vantrel::testing;
using nlohmann::json;

namespace {

json agent(int pid, const char* path, const char* cwd, int start) {
    return json{{"pid", pid}, {"ppid", 1}, {"path", path}, {"cwd", cwd}, {"start", start}};
}

SimWindows::AppSpec app(int pid, const char* bundleID, const char* name) {
    SimWindows::AppSpec spec;
    spec.pid = pid;
    spec.bundleIdentifier = bundleID;
    spec.name = name;
    return spec;
}

// Lays the page out so that its section gets `sectionWidth` points, tall enough to show it whole.
void showPage(KeepAwakePage& page, int sectionWidth, const QString& name) {
    page.setPalette(makePalette(ColorScheme::light));
    page.setAutoFillBackground(true);
    page.resize(sectionWidth + 48, 2400);
    page.show();
    for (int i = 0; i < 4; ++i) {
        page.rebuild();
        QApplication::processEvents();
        if (page.layout()) page.layout()->activate();
        QApplication::processEvents();
    }
    const int height = page.content() ? page.content()->sizeHint().height() + 160 : 800;
    page.resize(sectionWidth + 48, std::min(2400, std::max(400, height)));
    QApplication::processEvents();
    QApplication::processEvents();
    saveScreenshot(&page, name);
}

bool wideSection(const KeepAwakePage& page) {
    for (auto* w : page.content()->findChildren<WidthSwitch*>())
        if (w->objectName().isEmpty() && w->isVisible()) return w->isWide();
    return false;
}

QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisible()) out << label->text();
    for (auto* b : root->findChildren<QAbstractButton*>())
        if (b->isVisible()) out << b->text();
    return out;
}

struct PageTest : ::testing::Test {
    void SetUp() override { KeepAwakePageState::shared().setSection(KeepAwakePageSection::overview); }
};

} // namespace

TEST_F(PageTest, OverviewSwitchesLayoutAt640WithAndWithoutABattery) {
    for (bool battery : {false, true}) {
        KeepAwakeMac mac;
        if (battery) mac.power.setBattery(batteryAt(64, true));
        auto store = mac.makeStore();
        KeepAwakeSettings s = store->settings();
        s.whileAppsOpen = {"com.apple.dt.Xcode"};
        store->setSettings(s);
        mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
        mac.loop.runPending();
        store->startManual(30);
        KeepAwakePage page(*store);
        const QString suffix = battery ? "battery" : "desktop";
        showPage(page, 639, "KeepAwake_overview_639_" + suffix);
        EXPECT_FALSE(wideSection(page));
        showPage(page, 640, "KeepAwake_overview_640_" + suffix);
        EXPECT_TRUE(wideSection(page));
        const QStringList shown = texts(&page);
        EXPECT_TRUE(shown.contains("Session running"));
        EXPECT_TRUE(shown.contains("Turn Off Keep Awake")); // two holds
        EXPECT_TRUE(page.addHourButton()->isVisible());
        EXPECT_EQ(page.statusLabel()->text(), "On · until " + KeepAwakeStore::shortTime(store->manual()->endsAt.value()) +
                                                  " · while Xcode is open");
    }
}

TEST_F(PageTest, HoldsCardWithNothingHoldingAndTheBatteryNotice) {
    KeepAwakeMac mac;
    mac.power.setBattery(batteryAt(12, false));
    auto store = mac.makeStore();
    store->startManual(std::nullopt);
    KeepAwakePage page(*store);
    showPage(page, 700, "KeepAwake_battery_notice");
    auto notices = page.content()->findChildren<ToolNotice*>();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0]->kind(), ToolNotice::Kind::warning);
    EXPECT_EQ(notices[0]->titleLabel()->text(), "Battery protection is keeping Keep Awake off");
    EXPECT_TRUE(texts(&page).contains("Battery protection is on: the battery is at 12%, so Keep Awake stays off."));
    EXPECT_FALSE(page.addHourButton()->isVisible());
    notices[0]->dismissButton()->click();
    EXPECT_EQ(store->lastStop(), std::nullopt);
    QApplication::processEvents();
    EXPECT_TRUE(page.content()->findChildren<ToolNotice*>().isEmpty());
    EXPECT_EQ(page.statusLabel()->text(), "Off");

    KeepAwakeMac quiet;
    auto idle = quiet.makeStore();
    KeepAwakePage nothing(*idle);
    showPage(nothing, 640, "KeepAwake_holds_nothing");
    EXPECT_TRUE(texts(&nothing).contains(
        "Nothing in Keep Awake is keeping your Mac awake. It sleeps on its usual schedule."));
    EXPECT_FALSE(texts(&nothing).contains("Turn Off Keep Awake"));
}

TEST_F(PageTest, AISessionsSwitchLayoutAt760AndFoldIdleSessions) {
    json processes = json::array({agent(200, "/usr/local/bin/claude", "/work/site", 300),
                                  agent(201, "/usr/local/bin/codex", "/work/site", 200),
                                  agent(202, "/usr/local/bin/aider", "/work/site", 100),
                                  agent(300, "/usr/local/bin/claude", "/work/blog", 50)});
    KeepAwakeMac mac{json{{"processes", processes}}};
    mac.writeHomeFile(".claude/sessions/200.json", R"({"status":"busy","name":"refactor"})");
    mac.writeHomeFile(".claude/sessions/300.json", R"({"status":"waiting","waitingFor":"permission"})");
    auto store = mac.makeStore();
    KeepAwakePageState::shared().setSection(KeepAwakePageSection::aiSessions);
    KeepAwakePage page(*store);
    for (bool battery : {false, true}) {
        if (battery) mac.power.setBattery(batteryAt(80, true));
        const QString suffix = battery ? "battery" : "desktop";
        showPage(page, 759, "KeepAwake_sessions_759_" + suffix);
        EXPECT_FALSE(wideSection(page));
        showPage(page, 760, "KeepAwake_sessions_760_" + suffix);
        EXPECT_TRUE(wideSection(page));
    }
    KitButton* more = findButton<KitButton>(&page, "Show 2 Idle Sessions");
    ASSERT_TRUE(more);
    more->click();
    QApplication::processEvents();
    showPage(page, 760, "KeepAwake_sessions_idle_shown");
    EXPECT_TRUE(findButton<KitButton>(&page, "Hide Idle Sessions"));
    // A group's header shows its summary; blog needs the user, so it comes first.
    const QStringList shown = texts(&page);
    EXPECT_TRUE(shown.contains("1 session · 1 needs you"));
    EXPECT_TRUE(shown.contains("3 sessions · 1 working"));
}

TEST_F(PageTest, AutomationWithAndWithoutABattery) {
    for (bool battery : {false, true}) {
        KeepAwakeMac mac;
        if (battery) mac.power.setBattery(batteryAt(55, false));
        auto store = mac.makeStore();
        KeepAwakeSettings s = store->settings();
        s.whileAppsOpen = {"com.apple.dt.Xcode", "com.example.Render"};
        store->setSettings(s);
        mac.windows.launchApp(app(700, "com.apple.dt.Xcode", "Xcode"));
        mac.loop.runPending();
        store->dismissApps();
        KeepAwakePageState::shared().setSection(KeepAwakePageSection::automation);
        KeepAwakePage page(*store, KeepAwakePageServices{[] { return QStringList{"com.example.Render", "com.new.App"}; }});
        showPage(page, 820, QStringLiteral("KeepAwake_automation_") + (battery ? "battery" : "desktop"));
        const QStringList shown = texts(&page);
        EXPECT_EQ(shown.contains("Battery Protection"), battery);
        EXPECT_TRUE(shown.contains(
            "Keep Awake was turned off while Xcode was open, so these apps don’t keep your Mac awake until it has quit."));
        findButton<KitButton>(&page, "Add App…")->click();
        EXPECT_EQ(store->settings().whileAppsOpen, QStringList({"com.apple.dt.Xcode", "com.example.Render", "com.new.App"}));
    }
}

TEST_F(PageTest, LidProblemRowsPerInstallState) {
    using S = BatteryHelperInstallState;
    const std::vector<std::pair<S, std::optional<QString>>> cases = {
        {S::notInstalled, "Install Helper"}, {S::needsApproval, "Open System Settings"},
        {S::installed, std::nullopt}, {S::needsUpdate, "Install Helper"}};
    for (const auto& [state, button] : cases) {
        KeepAwakeMac mac;
        mac.power.setBattery(batteryAt(80, true));
        mac.lid.state = state;
        mac.lid.ok = false;
        auto store = mac.makeStore();
        KeepAwakeSettings s = store->settings();
        s.keepsRunningWithLidClosed = true;
        store->setSettings(s);
        store->startManual(std::nullopt);
        ASSERT_TRUE(store->lidProblem());
        KeepAwakePageState::shared().setSection(KeepAwakePageSection::settings);
        KeepAwakePage page(*store);
        showPage(page, 820, "KeepAwake_settings_lid_" + QString::number(int(state)));
        QWidget* lid = page.content()->findChild<QWidget*>("Lid Behaviour");
        ASSERT_TRUE(lid);
        const QStringList shown = texts(lid);
        EXPECT_TRUE(shown.contains(*store->lidProblem()));
        EXPECT_EQ(shown.contains("Install Helper") || shown.contains("Open System Settings"), button.has_value());
        if (button) {
            EXPECT_TRUE(shown.contains(*button));
        }
        EXPECT_TRUE(shown.contains("Turn off when the lid opens again"));
    }
    KeepAwakeMac desktop;
    auto store = desktop.makeStore();
    KeepAwakePage page(*store);
    showPage(page, 820, "KeepAwake_settings_desktop");
    EXPECT_FALSE(texts(&page).contains("Lid Behaviour"));
    EXPECT_TRUE(texts(&page).contains("Your Mac still sleeps when you choose Sleep."));
}

TEST_F(PageTest, ThePageCountsItselfWhileShownAndTheTabsFollowTheSharedState) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    {
        KeepAwakePage page(*store);
        page.show();
        EXPECT_EQ(store->pagesShowing(), 1);
        page.hide();
        EXPECT_EQ(store->pagesShowing(), 0);
        page.hide();
        EXPECT_EQ(store->pagesShowing(), 0);
        page.show();
    }
    EXPECT_EQ(store->pagesShowing(), 0);

    MemoryUserDefaults defaults;
    KeepAwakePageState::shared().setDefaults(&defaults);
    EXPECT_EQ(KeepAwakePageState::shared().section(), KeepAwakePageSection::overview);
    KeepAwakePageState::shared().setSection(KeepAwakePageSection::overview);
    EXPECT_FALSE(defaults.value(KeepAwakePageState::kKey).isValid()); // the tab already shown writes nothing
    KeepAwakePageState::shared().setSection(KeepAwakePageSection::automation);
    EXPECT_EQ(defaults.value(KeepAwakePageState::kKey).toString(), "automation");
    defaults.setValue(KeepAwakePageState::kKey, "nonsense");
    KeepAwakePageState::shared().setDefaults(&defaults);
    EXPECT_EQ(KeepAwakePageState::shared().section(), KeepAwakePageSection::overview);
    KeepAwakePageState::shared().setDefaults(nullptr);
}

TEST_F(PageTest, TheCountdownPanel) {
    VirtualMainLoop loop;
    SleepCountdown countdown(loop);
    int slept = 0;
    countdown.start("Claude Code in site ended its turn", 60, [&] { ++slept; }, {});
    SleepCountdownPanel panel(countdown);
    panel.setPalette(makePalette(ColorScheme::light));
    loop.advance(18);
    panel.refresh();
    panel.adjustSize();
    panel.show();
    QApplication::processEvents();
    saveScreenshot(&panel, "KeepAwake_countdown_panel");
    EXPECT_EQ(panel.secondsLabel()->text(), "Your Mac will sleep in 42 seconds.");
    panel.sleepNowButton()->click();
    EXPECT_EQ(slept, 1);
    panel.cancelButton()->click(); // an ended countdown ignores its old buttons
    EXPECT_EQ(slept, 1);
}

TEST_F(PageTest, TheCountdownPanelFadesInAndOutUnlessMotionIsReduced) {
    for (bool reduce : {false, true}) {
        VirtualMainLoop loop;
        SimWindows windows(loop);
        SleepCountdown countdown(loop);
        SleepCountdownPanel::attach(countdown, {&loop, [reduce] { return reduce; }, &windows});
        auto shownPanels = [] {
            std::vector<SleepCountdownPanel*> out;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<SleepCountdownPanel*>(w); p && p->isVisible()) out.push_back(p);
            return out;
        };
        countdown.start("Codex in api ended its turn", 60, [] {}, [] {});
        ASSERT_EQ(shownPanels().size(), 1u);
        SleepCountdownPanel* panel = shownPanels().front();
        EXPECT_EQ(windows.captureExclusions(), QStringList{"Sleep Countdown"});
        if (reduce) {
            EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
        } else {
            EXPECT_LT(panel->windowOpacity(), 0.05);
            loop.advance(0.12);
            EXPECT_GT(panel->windowOpacity(), 0.2);
            EXPECT_LT(panel->windowOpacity(), 0.8);
            loop.advance(0.2);
            EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0);
        }
        if (!reduce) {
            panel->setPalette(makePalette(ColorScheme::light));
            saveScreenshot(panel, "KeepAwake_countdown_panel_shown");
        }
        countdown.close();
        if (reduce) {
            EXPECT_TRUE(shownPanels().empty());
        } else {
            loop.advance(0.1);
            ASSERT_EQ(shownPanels().size(), 1u); // still fading out
            EXPECT_LT(panel->windowOpacity(), 0.8);
            loop.advance(0.15);
            EXPECT_TRUE(shownPanels().empty());
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PageTest, ASecondStartFadesTheFirstPanelOutAndItsButtonsDoNothing) {
    VirtualMainLoop loop;
    SleepCountdown countdown(loop);
    SleepCountdownPanel::attach(countdown, {&loop, {}, nullptr});
    int firstSlept = 0, secondSlept = 0;
    countdown.start("First", 60, [&] { ++firstSlept; }, {});
    loop.advance(0.3);
    SleepCountdownPanel* first = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<SleepCountdownPanel*>(w); p && p->isVisible()) first = p;
    ASSERT_TRUE(first);
    countdown.start("Second", 60, [&] { ++secondSlept; }, {});
    first->sleepNowButton()->click();
    EXPECT_EQ(firstSlept + secondSlept, 0);
    EXPECT_TRUE(first->isFading());
    loop.advance(0.3);
    EXPECT_FALSE(first->isVisible());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    countdown.close();
    loop.advance(1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PageTest, TheHeaderCarriesTheFavouriteStar) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    std::set<ToolID> favourites;
    KeepAwakePageServices services;
    services.environment.appSettings = FavouritesAccess{[&](ToolID t) { return favourites.contains(t); },
                                                        [&](ToolID t) {
                                                            if (!favourites.erase(t)) favourites.insert(t);
                                                        },
                                                        nullptr};
    KeepAwakePage page(*store, services);
    auto* title = page.findChild<ToolTitle*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->nameLabel()->text(), "Keep Awake");
    ASSERT_TRUE(title->favouriteButton());
    title->favouriteButton()->click();
    EXPECT_EQ(favourites, std::set<ToolID>{ToolID::keepAwake});
    EXPECT_EQ(title->favouriteButton()->accessibleName(), "Remove Keep Awake from Favourites");
    showPage(page, 940, "KeepAwake_header_favourite");
    // Outside the main window (no app settings) there is no star.
    KeepAwakePage bare(*store);
    EXPECT_FALSE(bare.findChild<ToolTitle*>()->favouriteButton());
}

TEST_F(PageTest, TheRunningSessionLineIsRedrawnEveryThirtySeconds) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    store->startManual(60);
    mac.loop.advance(20);
    KeepAwakePage page(*store); // its line ticks at 50 s, 80 s … of the session
    auto* hint = page.content()->findChild<TextLabel*>("manualHint");
    ASSERT_TRUE(hint);
    const QString until = "Until " + KeepAwakeStore::shortTime(*store->manual()->endsAt) + " · ";
    struct Step {
        double advance;
        const char* shown;
    };
    // Whole minutes rounded up; 59 minutes are left from 60 s on, shown from the tick at 80 s.
    const std::vector<Step> steps = {{0, "1 hour left"}, {45, "1 hour left"}, {15, "59 minutes left"},
                                     {29, "59 minutes left"}, {31, "58 minutes left"}};
    for (const Step& step : steps) {
        mac.loop.advance(step.advance);
        EXPECT_EQ(hint->text(), until + step.shown) << step.advance;
    }
}

TEST_F(PageTest, DurationChoicesTintUnderThePointer) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    KeepAwakePage page(*store);
    showPage(page, 639, "KeepAwake_overview_durations");
    auto* hour = page.content()->findChild<QAbstractButton*>("duration:1 hour");
    ASSERT_TRUE(hour);
    const QImage before = hour->grab().toImage();
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(hour, &enter);
    const QImage hovered = hour->grab().toImage();
    EXPECT_NE(before, hovered);
    saveScreenshot(hour->parentWidget(), "KeepAwake_duration_hovered");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hour, &leave);
    EXPECT_EQ(hour->grab().toImage(), before);
    hour->click();
    EXPECT_EQ(store->settings().defaultMinutes, 60);
}

TEST_F(PageTest, SettingsButtonsReachTheirServices) {
    KeepAwakeMac mac;
    mac.power.setBattery(batteryAt(80, true));
    mac.lid.state = BatteryHelperInstallState::needsApproval;
    mac.lid.ok = false;
    auto store = mac.makeStore();
    KeepAwakeSettings s = store->settings();
    s.keepsRunningWithLidClosed = true;
    store->setSettings(s);
    store->startManual(std::nullopt);
    ASSERT_TRUE(store->lidProblem());
    QStringList calls;
    KeepAwakePageServices services;
    services.openBatteryCare = [&] { calls << "battery care"; };
    services.openLoginItems = [&] { calls << "login items"; };
    services.openAccessibilitySettings = [&] { calls << "accessibility"; };
    services.openNotificationSettings = [&] { calls << "notifications"; };
    services.accessibilityAllowed = [] { return false; };
    services.notificationsAllowed = [] { return std::optional<bool>(false); };
    KeepAwakePageState::shared().setSection(KeepAwakePageSection::settings);
    KeepAwakePage page(*store, services);
    showPage(page, 820, "KeepAwake_settings_buttons");
    struct Case {
        const char* group;
        const char* button;
        const char* call;
    };
    const std::vector<Case> cases = {{"Lid Behaviour", "Open System Settings", "login items"},
                                     {"Lid Behaviour", "Open Battery Care", "battery care"},
                                     {"Permissions", "Open System Settings", "accessibility"}};
    for (const Case& c : cases) {
        calls.clear();
        QWidget* group = page.content()->findChild<QWidget*>(c.group);
        ASSERT_TRUE(group) << c.group;
        QAbstractButton* found = nullptr;
        for (auto* b : group->findChildren<QAbstractButton*>())
            if (b->text() == c.button && !found) found = b;
        ASSERT_TRUE(found) << c.button;
        found->click();
        EXPECT_EQ(calls, QStringList{c.call}) << c.group << " " << c.button;
    }
    // The second "Open System Settings" of the permissions is the notifications row's.
    calls.clear();
    QWidget* permissions = page.content()->findChild<QWidget*>("Permissions");
    QList<QAbstractButton*> settings;
    for (auto* b : permissions->findChildren<QAbstractButton*>())
        if (b->text() == "Open System Settings") settings << b;
    ASSERT_EQ(settings.size(), 2);
    settings[1]->click();
    EXPECT_EQ(calls, QStringList{"notifications"});
}

TEST_F(PageTest, PermissionRowsFollowTheirSource) {
    KeepAwakeMac mac;
    auto store = mac.makeStore();
    KeepAwakePageState source;
    bool allowed = false;
    KeepAwakePageServices services;
    services.accessibilityAllowed = [&] { return allowed; };
    services.permissionSource = &source;
    KeepAwakePageState::shared().setSection(KeepAwakePageSection::settings);
    KeepAwakePage page(*store, services);
    EXPECT_FALSE(texts(page.content()).contains("Used only by Show, to raise the very window a session runs in."));
    allowed = true;
    source.setSection(KeepAwakePageSection::automation);
    QApplication::processEvents();
    page.show();
    QApplication::processEvents();
    EXPECT_TRUE(texts(page.content()).contains("Used only by Show, to raise the very window a session runs in."));
}

TEST_F(PageTest, EscapeCancelsOnlyOnceThePanelWasClicked) {
    VirtualMainLoop loop;
    SleepCountdown countdown(loop);
    int cancelled = 0;
    countdown.start("Claude Code in site ended its turn", 60, [] {}, [&] { ++cancelled; });
    SleepCountdownPanel panel(countdown);
    panel.show();
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 0);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(countdown.isRunning());
}
