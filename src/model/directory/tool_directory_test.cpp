#include "model/directory/tool_directory.h"

#include "model/directory/test_store.h"
#include "model/navigation/app_navigator.h"
#include "model/permissions/permission_center.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/permissions/sim_system_permissions.h"

#include <QSignalSpy>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

namespace vantrel {

void PrintTo(const ToolStatus& status, std::ostream* os) {
    *os << int(status.kind) << " \"" << status.text.toStdString() << '"';
}

namespace {

using testing::TestStore;
using Kind = SimSystemPermissions::Kind;
using SK = ToolStatus::Kind;

KeyCombo combo(std::uint32_t code, std::uint64_t modifiers, const char* key) { return {code, modifiers, key}; }
constexpr std::uint64_t kCmd = 0x100000, kShift = 0x20000, kCtrl = 0x40000, kOpt = 0x80000;

struct DirectoryTest : ::testing::Test {
    VirtualMainLoop loop{QDateTime(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC)};
    SimSystemPermissions system;
    bool fullDiskAccess = true;
    std::unique_ptr<PermissionCenter> center;
    AppNavigator navigator;
    bool trackpad = false;
    bool battery = true;
    int batteryReads = 0;
    std::map<ToolID, std::unique_ptr<TestStore>> stores;
    std::map<ToolID, std::vector<ToolShortcutEntry>> entries;
    std::unique_ptr<ToolDirectory> directory;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        system.setAllowed(Kind::accessibility, true);
        system.setAllowed(Kind::screenRecording, true);
        system.setAllowed(Kind::inputMonitoring, true);
        system.relaunch();
        PermissionCenter::Services services{&system, &loop, nullptr, [this] { return fullDiskAccess; },
                                            [](std::function<void()> job) { job(); }};
        center = std::make_unique<PermissionCenter>(services);
        ToolDirectory::Members members;
        members.navigator = &navigator;
        members.permissions = center.get();
        members.clock = &loop.clock();
        members.machine.hasTrackpad = [this] { return trackpad; };
        members.machine.readsBattery = [this] {
            ++batteryReads;
            return battery;
        };
        directory = std::make_unique<ToolDirectory>(members);
        directory->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        directory->setShortcutEntries([this](ToolID tool) { return entries[tool]; });
    }

    TestStore& add(ToolID tool, const std::function<void(ToolHooks&)>& extra = {}) {
        auto& store = stores[tool];
        store = std::make_unique<TestStore>();
        ToolHooks hooks = store->switchable();
        if (extra) extra(hooks);
        directory->registerTool(tool, hooks, store.get());
        return *store;
    }
    void addEveryTool() {
        for (ToolID tool : allTools())
            if (parts(tool).empty()) add(tool);
    }
    void setPermission(Kind kind, bool allowed) {
        system.setAllowed(kind, allowed);
        system.relaunch();
        center->refresh();
    }
};

// ---- visibility ----

TEST_F(DirectoryTest, HeldBackAndUnbuiltToolsAreOfferedNowhere) {
    add(ToolID::keepAwake);
    auto& picker = add(ToolID::colorPicker);
    picker.on = true;
    EXPECT_EQ(directory->visibleTools(), std::vector<ToolID>{ToolID::keepAwake});
    for (ToolID tool : {ToolID::colorPicker, ToolID::capture, ToolID::autoQuit, ToolID::windowManager}) {
        EXPECT_FALSE(directory->isAvailable(tool)) << rawValue(tool).toStdString();
        EXPECT_TRUE(directory->issues(tool).empty());
    }
    EXPECT_TRUE(directory->toolsOn().empty());
    EXPECT_FALSE(directory->isOn(ToolID::autoQuit).value());
    directory->setOn(true, ToolID::autoQuit); // nothing to switch, no crash

    for (ToolID tool : {ToolID::colorPicker, ToolID::autoQuit}) {
        directory->open(SidebarItem::tool(tool));
        EXPECT_EQ(navigator.takeRequest(), SidebarItem::overview());
    }
    directory->open(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(navigator.takeRequest(), SidebarItem::tool(ToolID::keepAwake));
}

TEST_F(DirectoryTest, EveryBuiltToolButTheHeldBackOnesIsVisible) {
    trackpad = true;
    addEveryTool();
    std::vector<ToolID> expected;
    for (ToolID tool : allTools())
        if (!isUnreleased(tool)) expected.push_back(tool);
    EXPECT_EQ(directory->visibleTools(), expected);
}

TEST_F(DirectoryTest, TrackpadToolsFollowTheConnectedTrackpads) {
    addEveryTool();
    auto has = [&](ToolID tool) {
        auto visible = directory->visibleTools();
        return std::find(visible.begin(), visible.end(), tool) != visible.end();
    };
    EXPECT_FALSE(has(ToolID::middleClick));
    EXPECT_FALSE(has(ToolID::gestures));
    EXPECT_FALSE(directory->isAvailable(ToolID::gestures));

    QSignalSpy spy(directory.get(), &ToolDirectory::changed);
    trackpad = true;
    directory->trackpadsChanged();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(has(ToolID::middleClick));
    EXPECT_TRUE(has(ToolID::gestures));

    trackpad = false;
    directory->trackpadsChanged();
    EXPECT_FALSE(directory->isAvailable(ToolID::middleClick));
}

TEST_F(DirectoryTest, BatteryCareOnlyWhenABatteryWasReadAtFirstAsking) {
    battery = false;
    add(ToolID::batteryCare);
    EXPECT_FALSE(directory->isAvailable(ToolID::batteryCare));
    battery = true; // a battery-powered accessory later changes nothing
    EXPECT_FALSE(directory->isAvailable(ToolID::batteryCare));
    EXPECT_TRUE(directory->visibleTools().empty());
    EXPECT_EQ(batteryReads, 1);
}

TEST_F(DirectoryTest, BatteryCareOfferedWithABattery) {
    add(ToolID::batteryCare);
    EXPECT_EQ(directory->visibleTools(), std::vector<ToolID>{ToolID::batteryCare});
    directory->visibleTools();
    EXPECT_EQ(batteryReads, 1);
}

TEST_F(DirectoryTest, ParentIsOfferedWhileOneOfItsPartsIs) {
    add(ToolID::scrollingWindows);
    EXPECT_TRUE(directory->isAvailable(ToolID::windowManager));
    EXPECT_FALSE(directory->isAvailable(ToolID::mouseAndCursor));
    EXPECT_EQ(directory->visibleTools(), (std::vector<ToolID>{ToolID::windowManager, ToolID::scrollingWindows}));
}

TEST_F(DirectoryTest, StoresJoinLeaveAndAnnounceChanges) {
    QSignalSpy spy(directory.get(), &ToolDirectory::changed);
    auto& store = add(ToolID::fileShelf);
    EXPECT_EQ(spy.count(), 1);
    Q_EMIT store.changed();
    EXPECT_EQ(spy.count(), 2);
    stores.erase(ToolID::fileShelf); // the store goes away
    EXPECT_FALSE(directory->isRegistered(ToolID::fileShelf));
    EXPECT_FALSE(directory->isAvailable(ToolID::fileShelf));
    EXPECT_EQ(spy.count(), 3);
}

// ---- switching ----

TEST_F(DirectoryTest, SwitchingActsOnlyOnAChange) {
    auto& awake = add(ToolID::keepAwake);
    awake.on = true;
    directory->setOn(true, ToolID::keepAwake);
    EXPECT_EQ(awake.switchedOn, 0);
    directory->setOn(false, ToolID::keepAwake);
    EXPECT_EQ(awake.switchedOff, 1);
    directory->setOn(true, ToolID::keepAwake);
    EXPECT_EQ(awake.switchedOn, 1);
    EXPECT_EQ(directory->toolsOn(), std::vector<ToolID>{ToolID::keepAwake});
}

TEST_F(DirectoryTest, ToolsWithoutASwitchIgnoreSetOn) {
    auto& care = add(ToolID::batteryCare);
    auto& snapping = add(ToolID::windowSnapping);
    for (ToolID tool : {ToolID::batteryCare, ToolID::windowManager, ToolID::diskCleanup}) {
        EXPECT_FALSE(directory->isOn(tool).has_value());
        directory->setOn(true, tool);
    }
    EXPECT_EQ(care.switchedOn, 0);
    EXPECT_EQ(snapping.switchedOn, 0); // a parent's parts are switched one by one
}

TEST_F(DirectoryTest, ToolsOnAreVisibleAndOn) {
    trackpad = false;
    add(ToolID::clipboardHistory).on = true;
    add(ToolID::middleClick).on = true; // no trackpad: not visible
    add(ToolID::fileShelf).on = false;
    add(ToolID::diskCleanup);
    add(ToolID::autoQuit).on = true;
    EXPECT_EQ(directory->toolsOn(), (std::vector<ToolID>{ToolID::clipboardHistory, ToolID::autoQuit}));
}

TEST_F(DirectoryTest, SettingsSwitchAssignsTheRecord) {
    struct Settings {
        bool isOn = false;
        int other = 7;
    };
    struct Store {
        Settings stored;
        int assignments = 0;
        const Settings& settings() const { return stored; }
        void setSettings(const Settings& s) {
            stored = s;
            ++assignments;
        }
    } store;
    ToolHooks hooks;
    switchBySettings(hooks, &store);
    directory->registerTool(ToolID::fileShelf, hooks);
    directory->setOn(true, ToolID::fileShelf);
    EXPECT_TRUE(store.stored.isOn);
    EXPECT_EQ(store.stored.other, 7);
    EXPECT_EQ(directory->isOn(ToolID::fileShelf), true);
    directory->setOn(true, ToolID::fileShelf);
    EXPECT_EQ(store.assignments, 1);
}

// ---- status ----

struct StatusCase {
    const char* name;
    ToolID tool;
    std::function<void(DirectoryTest&)> arrange;
    ToolStatus expected;
};

TEST_F(DirectoryTest, StatusLinesForATableOfToolStates) {
    const std::vector<StatusCase> cases{
        {"clipboard on", ToolID::clipboardHistory, [](DirectoryTest& t) { t.add(ToolID::clipboardHistory).on = true; },
         {SK::on, "On"}},
        {"clipboard off", ToolID::clipboardHistory, [](DirectoryTest& t) { t.add(ToolID::clipboardHistory); },
         {SK::off, "Off"}},
        {"clipboard on with Accessibility denied (optional)", ToolID::clipboardHistory,
         [](DirectoryTest& t) {
             t.setPermission(Kind::accessibility, false);
             t.add(ToolID::clipboardHistory).on = true;
         },
         {SK::on, "On"}},
        {"clipboard shortcut as activity", ToolID::clipboardHistory,
         [](DirectoryTest& t) {
             t.add(ToolID::clipboardHistory).on = true;
             t.entries[ToolID::clipboardHistory] = {
                 {"Picker note", true, [] { return combo(1, kCmd, "X"); }, nullptr},
                 {"Open", false, [] { return std::nullopt; }, nullptr},
                 {"Picker", false, [] { return combo(9, kCmd | kShift | kOpt | kCtrl, "V"); }, nullptr},
             };
         },
         {SK::on, "On · ⌃⌥⇧⌘V"}},
        {"snippets with Accessibility denied", ToolID::textSnippets,
         [](DirectoryTest& t) {
             t.setPermission(Kind::accessibility, false);
             t.add(ToolID::textSnippets).on = true;
         },
         {SK::attention, "Needs Accessibility"}},
        {"snippets switched off with Accessibility denied", ToolID::textSnippets,
         [](DirectoryTest& t) {
             t.setPermission(Kind::accessibility, false);
             t.add(ToolID::textSnippets);
         },
         {SK::off, "Off"}},
        {"app shortcuts paused", ToolID::appHotkeys, [](DirectoryTest& t) { t.add(ToolID::appHotkeys).on = false; },
         {SK::off, "Off"}},
        {"disk cleanup without Full Disk Access", ToolID::diskCleanup,
         [](DirectoryTest& t) {
             t.fullDiskAccess = false;
             t.center->refresh();
             t.add(ToolID::diskCleanup);
         },
         {SK::attention, "Needs Full Disk Access"}},
        {"disk cleanup ready", ToolID::diskCleanup, [](DirectoryTest& t) { t.add(ToolID::diskCleanup); },
         {SK::ready, "Ready"}},
        {"keyboard sounds without Input Monitoring", ToolID::keyboardSounds,
         [](DirectoryTest& t) {
             t.setPermission(Kind::inputMonitoring, false);
             t.add(ToolID::keyboardSounds).on = true;
         },
         {SK::attention, "Needs Input Monitoring"}},
        {"keep awake until turned off", ToolID::keepAwake,
         [](DirectoryTest& t) {
             t.add(ToolID::keepAwake, [](ToolHooks& h) {
                  h.holdSummary = [] { return QString("Until you turn it off"); };
              }).on = true;
         },
         {SK::on, "On · until you turn it off"}},
        {"keep awake while apps are open", ToolID::keepAwake,
         [](DirectoryTest& t) {
             t.add(ToolID::keepAwake, [](ToolHooks& h) {
                  h.holdSummary = [] { return QString("While Xcode is open"); };
              }).on = true;
         },
         {SK::on, "On · While Xcode is open"}},
        {"window manager with both parts on", ToolID::windowManager,
         [](DirectoryTest& t) {
             t.add(ToolID::windowSnapping).on = true;
             t.add(ToolID::scrollingWindows).on = true;
         },
         {SK::on, "On · Snapping and Scrolling"}},
        {"window manager with one part on", ToolID::windowManager,
         [](DirectoryTest& t) {
             t.add(ToolID::windowSnapping);
             t.add(ToolID::scrollingWindows).on = true;
         },
         {SK::on, "On · Scrolling"}},
        {"window manager with neither on", ToolID::windowManager,
         [](DirectoryTest& t) {
             t.add(ToolID::windowSnapping);
             t.add(ToolID::scrollingWindows);
         },
         {SK::off, "Off"}},
        {"mouse and cursor names parts by their names", ToolID::mouseAndCursor,
         [](DirectoryTest& t) {
             t.add(ToolID::mouseFixes).on = true;
             t.add(ToolID::cursorSpotlight).on = true;
         },
         {SK::on, "On · " + info(ToolID::mouseFixes).name + " and " + info(ToolID::cursorSpotlight).name}},
        {"window manager with a part needing Accessibility", ToolID::windowManager,
         [](DirectoryTest& t) {
             t.setPermission(Kind::accessibility, false);
             t.add(ToolID::windowSnapping);
             t.add(ToolID::scrollingWindows).on = true;
         },
         {SK::attention, "Needs Accessibility"}},
        {"focus dim", ToolID::windowSnapping,
         [](DirectoryTest& t) {
             t.add(ToolID::windowSnapping, [](ToolHooks& h) {
                  h.hasAccessibility = [] { return true; };
                  h.focusDimOn = [] { return true; };
              }).on = true;
         },
         {SK::on, "On · Focus Dim on"}},
        {"focus dim without access says nothing", ToolID::windowSnapping,
         [](DirectoryTest& t) {
             t.add(ToolID::windowSnapping, [](ToolHooks& h) {
                  h.hasAccessibility = [] { return false; };
                  h.focusDimOn = [] { return true; };
              }).on = true;
         },
         {SK::on, "On"}},
        {"microphones muted", ToolID::audioSwitcher,
         [](DirectoryTest& t) {
             t.add(ToolID::audioSwitcher, [](ToolHooks& h) {
                  h.micStatusText = [] { return QString("Microphones muted"); };
                  h.allAppsMuted = [] { return true; };
              }).on = true;
         },
         {SK::on, "On · Microphones muted"}},
        {"apps muted before night mode", ToolID::audioSwitcher,
         [](DirectoryTest& t) {
             t.add(ToolID::audioSwitcher, [](ToolHooks& h) {
                  h.allAppsMuted = [] { return true; };
                  h.nightMode = [] { return true; };
              }).on = true;
         },
         {SK::on, "On · Apps muted"}},
        {"night mode", ToolID::audioSwitcher,
         [](DirectoryTest& t) {
             t.add(ToolID::audioSwitcher, [](ToolHooks& h) { h.nightMode = [] { return true; }; }).on = true;
         },
         {SK::on, "On · Night mode"}},
        {"timer running in the hub", ToolID::notchHub,
         [](DirectoryTest& t) {
             t.add(ToolID::notchHub, [](ToolHooks& h) {
                  h.runningTimerTitle = [] { return QString("Short Break"); };
              }).on = true;
         },
         {SK::on, "On · Short Break running"}},
        {"cleaning", ToolID::keyboardCleanMode,
         [](DirectoryTest& t) {
             t.add(ToolID::keyboardCleanMode, [](ToolHooks& h) { h.isCleaning = [] { return true; }; });
         },
         {SK::ready, "Cleaning"}},
        {"hyper key paused for cleaning", ToolID::hyperKey,
         [](DirectoryTest& t) {
             t.add(ToolID::hyperKey, [](ToolHooks& h) {
                  h.remapCondition = [] { return RemapCondition{RemapCondition::State::pausedForCleaning, {}}; };
              }).on = true;
         },
         {SK::on, "Paused while the keyboard is being cleaned"}},
        {"hyper key that cannot remap", ToolID::hyperKey,
         [](DirectoryTest& t) {
             t.add(ToolID::hyperKey, [](ToolHooks& h) {
                  h.remapCondition = [] {
                      return RemapCondition{RemapCondition::State::on,
                                            {RemapCondition::Problem::cantRemap,
                                             RemapCondition::Problem::hyperNeedsAccess}};
                  };
              }).on = true;
         },
         {SK::attention, "Can't remap keys on this macOS"}},
        {"cursor keys need Input Monitoring", ToolID::cursorSpotlight,
         [](DirectoryTest& t) {
             t.add(ToolID::cursorSpotlight, [](ToolHooks& h) {
                  h.showsKeystrokes = [] { return true; };
                  h.keysNeedPermission = [] { return true; };
              }).on = true;
         },
         {SK::attention, "Showing keys needs Input Monitoring"}},
        {"cursor keys off", ToolID::cursorSpotlight,
         [](DirectoryTest& t) {
             t.add(ToolID::cursorSpotlight, [](ToolHooks& h) {
                  h.showsKeystrokes = [] { return false; };
                  h.keysNeedPermission = [] { return true; };
              }).on = true;
         },
         {SK::on, "On"}},
        {"shield not sharing without Screen Recording", ToolID::screenShareShield,
         [](DirectoryTest& t) {
             t.setPermission(Kind::screenRecording, false);
             t.add(ToolID::screenShareShield, [](ToolHooks& h) { h.isSharing = [] { return false; }; });
         },
         {SK::ready, "Ready"}},
        {"shield sharing without Screen Recording", ToolID::screenShareShield,
         [](DirectoryTest& t) {
             t.setPermission(Kind::screenRecording, false);
             t.add(ToolID::screenShareShield, [](ToolHooks& h) { h.isSharing = [] { return true; }; });
         },
         {SK::attention, "Share Window needs Screen & System Audio Recording"}},
        {"helper not installed", ToolID::batteryCare, [](DirectoryTest& t) { t.add(ToolID::batteryCare); },
         {SK::attention, "Install the helper to limit charging"}},
        {"helper awaiting approval", ToolID::batteryCare,
         [](DirectoryTest& t) {
             t.add(ToolID::batteryCare, [](ToolHooks& h) {
                 h.helperState = [] { return BatteryHelperInstallState::needsApproval; };
             });
         },
         {SK::attention, "Allow the charging helper in Login Items"}},
        {"helper needs update", ToolID::batteryCare,
         [](DirectoryTest& t) {
             t.add(ToolID::batteryCare, [](ToolHooks& h) {
                 h.helperState = [] { return BatteryHelperInstallState::needsUpdate; };
                 h.hasLegacyHelper = [] { return true; };
             });
         },
         {SK::attention, "Replace the old charging helper"}},
        {"old helper still installed", ToolID::batteryCare,
         [](DirectoryTest& t) {
             t.add(ToolID::batteryCare, [](ToolHooks& h) {
                 h.helperState = [] { return BatteryHelperInstallState::installed; };
                 h.hasLegacyHelper = [] { return true; };
             });
         },
         {SK::attention, "Remove the old charging helper"}},
        {"battery reading", ToolID::batteryCare,
         [](DirectoryTest& t) {
             t.add(ToolID::batteryCare, [](ToolHooks& h) {
                 h.helperState = [] { return BatteryHelperInstallState::installed; };
                 h.batteryPercent = [] { return std::optional<int>(80); };
                 h.batteryStatusLine = [] { return QString("Plugged in, not charging"); };
             });
         },
         {SK::ready, "80% · Plugged in, not charging"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stores.clear();
        entries.clear();
        fullDiskAccess = true;
        SetUp();
        c.arrange(*this);
        center->refresh(); // the helper state is read through the centre
        EXPECT_EQ(directory->summary(c.tool), c.expected);
    }
}

TEST_F(DirectoryTest, PausedToolShowsItsPauseLine) {
    auto& clipboard = add(ToolID::clipboardHistory);
    clipboard.on = true;
    QDateTime now = loop.clock().now();
    clipboard.pausedUntil = now.addSecs(3600);
    EXPECT_EQ(directory->summary(ToolID::clipboardHistory), (ToolStatus{SK::on, "Paused until 1:00 PM"}));
    clipboard.pausedUntil = now.addSecs(-60);
    EXPECT_EQ(directory->summary(ToolID::clipboardHistory), (ToolStatus{SK::on, "On"}));
}

TEST(PauseLine, TableOfDates) {
    setenv("TZ", "UTC", 1);
    tzset();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0), Qt::UTC); // a Thursday
    const std::vector<std::pair<std::optional<QDateTime>, std::optional<QString>>> cases{
        {std::nullopt, std::nullopt},
        {now, std::nullopt},
        {now.addSecs(-1), std::nullopt},
        {now.addSecs(3600), QString("Paused until 1:00 PM")},
        {now.addDays(1), QString("Paused until Fri 12:00 PM")},
        {now.addSecs(31'535'999), QString("Paused until Fri 11:59 AM")},
        {now.addSecs(31'536'000), QString("Paused")},
        {now.addYears(3), QString("Paused")},
    };
    for (const auto& [until, expected] : cases)
        EXPECT_EQ(ToolDirectory::pauseLine(until, now, us), expected)
            << (until ? until->toString(Qt::ISODate).toStdString() : "none");
}

TEST_F(DirectoryTest, PauseLinesOnlyForToolsThatPause) {
    QDateTime later = loop.clock().now().addSecs(600);
    for (ToolID tool : {ToolID::clipboardHistory, ToolID::textSnippets, ToolID::mouseFixes, ToolID::middleClick,
                        ToolID::autoQuit, ToolID::keepAwake, ToolID::fileShelf})
        add(tool).pausedUntil = later;
    for (ToolID tool : {ToolID::clipboardHistory, ToolID::textSnippets, ToolID::mouseFixes, ToolID::middleClick,
                        ToolID::autoQuit})
        EXPECT_TRUE(directory->pausedNote(tool)) << rawValue(tool).toStdString();
    EXPECT_FALSE(directory->pausedNote(ToolID::keepAwake));
    EXPECT_FALSE(directory->pausedNote(ToolID::fileShelf));
}

// ---- issues ----

TEST_F(DirectoryTest, ShortcutIssueCountsUnusableEntries) {
    add(ToolID::keepAwake).on = true;
    auto problem = [] { return std::optional<QString>("taken"); };
    auto fine = [] { return std::optional<QString>(); };
    entries[ToolID::keepAwake] = {{"Keep Awake", false, nullptr, problem}, {"Other", false, nullptr, fine}};
    auto one = directory->issues(ToolID::keepAwake);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].text, "“Keep Awake” shortcut can't be used");
    EXPECT_EQ(one[0].kind, ToolIssue::Kind::shortcuts());
    EXPECT_EQ(one[0].id(), "keepAwake.shortcuts");

    entries[ToolID::keepAwake].push_back({"Third", false, nullptr, problem});
    auto two = directory->issues(ToolID::keepAwake);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].text, "2 shortcuts can't be used");
}

TEST_F(DirectoryTest, IssuesKeepTheirOrder) {
    setPermission(Kind::accessibility, false);
    add(ToolID::hyperKey, [](ToolHooks& h) {
        h.remapCondition = [] {
            return RemapCondition{RemapCondition::State::on,
                                  {RemapCondition::Problem::remapsRefused, RemapCondition::Problem::hyperNeedsAccess}};
        };
    }).on = true;
    entries[ToolID::hyperKey] = {{"Hyper", false, nullptr, [] { return std::optional<QString>("x"); }}};
    auto found = directory->issues(ToolID::hyperKey);
    std::vector<QString> texts;
    for (const auto& i : found) texts.push_back(i.text);
    // The Accessibility need is optional for Hyper Key, so no "Needs Accessibility".
    EXPECT_EQ(texts, (std::vector<QString>{"Remaps not accepted by macOS", "Hyper needs Accessibility",
                                           "“Hyper” shortcut can't be used"}));
    EXPECT_EQ(found[0].kind, ToolIssue::Kind::problem());
    EXPECT_EQ(found[1].kind, ToolIssue::Kind::permission(AppPermission::accessibility));
}

TEST_F(DirectoryTest, ParentIssuesAreItsPartsAndAreListedOnce) {
    setPermission(Kind::accessibility, false);
    add(ToolID::windowSnapping).on = true;
    add(ToolID::scrollingWindows).on = true;
    add(ToolID::textSnippets).on = true;
    add(ToolID::clipboardHistory).on = true;
    auto parent = directory->issues(ToolID::windowManager);
    ASSERT_EQ(parent.size(), 2u);
    EXPECT_EQ(parent[0].tool, ToolID::windowSnapping);
    EXPECT_EQ(parent[1].tool, ToolID::scrollingWindows);

    std::vector<QString> ids;
    for (const auto& issue : directory->allIssues()) ids.push_back(issue.id());
    EXPECT_EQ(ids, (std::vector<QString>{"windowSnapping.accessibility", "scrollingWindows.accessibility",
                                         "textSnippets.accessibility"}));
}

TEST_F(DirectoryTest, UnreadPermissionCountsAsMissing) {
    // A centre that has not read Full Disk Access yet still reports the need.
    fullDiskAccess = false;
    center->refresh();
    add(ToolID::diskCleanup);
    EXPECT_EQ(directory->summary(ToolID::diskCleanup).kind, SK::attention);
}

// ---- quick actions ----

TEST_F(DirectoryTest, ShippedQuickActionsAreAtMostTheseFour) {
    addEveryTool();
    for (auto& [tool, store] : stores) store->on = true;
    std::vector<QString> ids;
    for (const auto& a : directory->quickActions()) ids.push_back(a.id);
    // Stores without quick-action hooks offer none, except Keep Awake's own switch.
    EXPECT_EQ(ids, std::vector<QString>{"awake"});

    for (auto tool : {ToolID::clipboardHistory, ToolID::fileShelf, ToolID::keyboardCleanMode, ToolID::colorPicker,
                      ToolID::capture, ToolID::textFromScreen, ToolID::screenRuler}) {
        const char* id = tool == ToolID::clipboardHistory ? "clipboard"
                         : tool == ToolID::fileShelf      ? "shelf"
                         : tool == ToolID::colorPicker    ? "colour"
                         : tool == ToolID::capture        ? "capture"
                         : tool == ToolID::textFromScreen ? "text"
                         : tool == ToolID::screenRuler    ? "ruler"
                                                          : "clean";
        add(tool, [&](ToolHooks& h) {
            h.quickActions[id] = {};
            h.quickActions["record"] = {};
        }).on = true;
    }
    ids.clear();
    for (const auto& a : directory->quickActions()) ids.push_back(a.id);
    EXPECT_EQ(ids, (std::vector<QString>{"clipboard", "shelf", "awake", "clean"}));
}

TEST_F(DirectoryTest, QuickActionTextsFollowTheirState) {
    bool pickerShown = false, panelShown = false, cleared = false;
    int shows = 0, closes = 0, cleans = 0;
    auto& clipboard = add(ToolID::clipboardHistory, [&](ToolHooks& h) {
        h.quickActions["clipboard"] = {[] { return combo(9, kCmd | kShift, "V"); }, [&] { return cleared; },
                                       [&] { return pickerShown; }, [&] { ++shows; }, [&] { ++closes; }};
    });
    clipboard.on = true;
    add(ToolID::fileShelf, [&](ToolHooks& h) {
        h.quickActions["shelf"] = {nullptr, nullptr, [&] { return panelShown; }, nullptr, nullptr};
    }).on = true;
    auto& awake = add(ToolID::keepAwake, [&](ToolHooks& h) {
        h.quickActions["awake"] = {[] { return combo(0, kCtrl | kOpt, "A"); }};
    });
    add(ToolID::keyboardCleanMode, [&](ToolHooks& h) { h.quickActions["clean"] = {nullptr, nullptr, nullptr, [&] { ++cleans; }}; });

    auto actions = directory->quickActions();
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].title, "Clipboard History");
    EXPECT_EQ(actions[0].symbol, "doc.on.clipboard");
    EXPECT_EQ(actions[0].shortcut, combo(9, kCmd | kShift, "V"));
    EXPECT_EQ(actions[1].title, "Show File Shelf");
    EXPECT_EQ(actions[1].symbol, "tray.full");
    EXPECT_EQ(actions[2].title, "Keep Awake");
    EXPECT_EQ(actions[2].symbol, "cup.and.saucer");
    EXPECT_EQ(actions[2].shortcut, combo(0, kCtrl | kOpt, "A"));
    EXPECT_EQ(actions[3].title, "Clean Keyboard");
    EXPECT_EQ(actions[3].symbol, "sparkles");
    EXPECT_EQ(actions[3].tool, ToolID::keyboardCleanMode);

    actions[0].run();
    pickerShown = true;
    actions[0].run();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(closes, 1);
    actions[2].run();
    EXPECT_EQ(awake.switchedOn, 1);
    actions[3].run();
    EXPECT_EQ(cleans, 1);

    panelShown = true;
    cleared = true;
    actions = directory->quickActions();
    EXPECT_EQ(actions[0].shortcut, std::nullopt); // the user removed it
    EXPECT_EQ(actions[1].title, "Hide File Shelf");
    EXPECT_EQ(actions[2].title, "Turn Off Keep Awake");
    EXPECT_EQ(actions[2].symbol, "cup.and.saucer.fill");
    actions[2].run();
    EXPECT_EQ(awake.switchedOff, 1);

    // Switched off in the meantime: the clipboard action does nothing.
    clipboard.on = false;
    actions[0].run();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(directory->quickActions().size(), 3u);
}

TEST_F(DirectoryTest, QuickActionOutlivingTheDirectoryDoesNothing) {
    int cleans = 0;
    add(ToolID::keyboardCleanMode, [&](ToolHooks& h) { h.quickActions["clean"] = {nullptr, nullptr, nullptr, [&] { ++cleans; }}; });
    auto actions = directory->quickActions();
    directory.reset();
    for (auto& a : actions) a.run();
    EXPECT_EQ(cleans, 0);
}

// ---- page opening and the permission centre ----

TEST_F(DirectoryTest, OpenPostsTheRequestAndOpensTheWindow) {
    int opened = 0;
    navigator.setOpenMainWindow([&] { ++opened; });
    add(ToolID::keepAwake);
    directory->open(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(navigator.request(), SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(opened, 1);
    directory->open(SidebarItem::permissions());
    EXPECT_EQ(navigator.request(), SidebarItem::permissions());
}

TEST_F(DirectoryTest, PermissionCentreOpensBatteryCareAndReadsItsHelper) {
    add(ToolID::batteryCare, [](ToolHooks& h) { h.helperState = [] { return BatteryHelperInstallState::installed; }; });
    center->refresh();
    EXPECT_EQ(center->state(AppPermission::batteryHelper), PermissionState::allowed);
    center->request(AppPermission::batteryHelper);
    EXPECT_EQ(navigator.request(), SidebarItem::tool(ToolID::batteryCare));

    // Without the store the system's own reading answers.
    stores.erase(ToolID::batteryCare);
    system.setBatteryHelperInstallState(BatteryHelperInstallState::installed);
    center->refresh();
    EXPECT_EQ(center->state(AppPermission::batteryHelper), PermissionState::allowed);
    system.setBatteryHelperInstallState(BatteryHelperInstallState::needsApproval);
    center->refresh();
    EXPECT_EQ(center->state(AppPermission::batteryHelper), PermissionState::notAsked);
}

TEST_F(DirectoryTest, PermissionChangesAreAnnounced) {
    QSignalSpy spy(directory.get(), &ToolDirectory::changed);
    setPermission(Kind::accessibility, false);
    EXPECT_GE(spy.count(), 1);
}

} // namespace
} // namespace vantrel
