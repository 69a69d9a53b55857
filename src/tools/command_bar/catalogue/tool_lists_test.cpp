#include "tools/command_bar/catalogue/catalogue_test_support.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::CatalogueDirectory;
using testing::findCommand;
using testing::ids;
using testing::titles;

struct Lists : ::testing::Test {
    CatalogueDirectory directory;
    CommandSources sources;
    QStringList calls;
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

    void SetUp() override {
        sources.directory = &directory;
        sources.now = [this] { return now; };
    }
    std::function<void()> note(const QString& what) {
        return [this, what] { calls << what; };
    }
};

TEST_F(Lists, PanelsFollowTheAvailableSectionsWhileTheHubIsOn) {
    bool hubOn = true;
    NotchHubCommandPort hub;
    hub.isOn = [&hubOn] { return hubOn; };
    hub.availableSections = [] { return std::vector<HubSection>{HubSection::music, HubSection::battery}; };
    hub.open = [this](HubSection s) { calls << rawValue(s); };
    sources.notchHub = hub;
    const auto panels = CommandCatalogue::notchPanelCommands(sources);
    EXPECT_EQ(ids(panels), (QStringList{"panel.music", "panel.battery"}));
    EXPECT_EQ(panels[0].subtitle, QString("Show in the notch"));
    EXPECT_EQ(panels[1].notchPanel, HubSection::battery);
    panels[1].run();
    EXPECT_EQ(calls, QStringList{"battery"});

    hub.availableSections = [] { return std::vector<HubSection>{HubSection::calendar}; };
    sources.notchHub = hub;
    const auto calendar = CommandCatalogue::notchPanelCommands(sources);
    for (const char* q : {"today", "agenda", "notch"})
        EXPECT_TRUE(CommandCatalogue::matchScore(calendar[0].title, calendar[0].keywords, q, 0)) << q;

    hubOn = false;
    EXPECT_TRUE(CommandCatalogue::notchPanelCommands(sources).empty());
    // Timers don't depend on the hub's switch.
    EXPECT_EQ(ids(CommandCatalogue::timerCommands(sources)),
              (QStringList{"timer.pomodoro", "timer.stopwatch", "timer.hydration"}));
}

TEST_F(Lists, TimerRowsFollowTheRunningTimer) {
    NotchHubCommandPort hub;
    bool hydration = false;
    hub.hydration = [&hydration] { return hydration; };
    hub.setHydration = [&hydration](bool on) { hydration = on; };
    hub.running = [] { return std::optional<NotchHubCommandPort::Running>({"Short Break", true}); };
    hub.stopwatchIsRunning = [] { return true; };
    sources.notchHub = hub;
    const auto timers = CommandCatalogue::timerCommands(sources);
    EXPECT_EQ(titles(timers), (QStringList{"Start Pomodoro", "Pause Stopwatch", "Remind Me to Drink Water",
                                           "Resume Timer", "Stop Timer"}));
    EXPECT_EQ(timers[3].symbol, "play.fill");
    EXPECT_EQ(timers[3].subtitle, QString("Short Break"));
    timers[2].run();
    CommandCatalogue::timerCommands(sources)[2].run();
    EXPECT_FALSE(hydration);
}

TEST_F(Lists, CaptureIsHeldBack) {
    CaptureCommandPort capture;
    capture.captureWindow = note("window");
    sources.capture = capture;
    EXPECT_TRUE(CommandCatalogue::captureCommands(sources).empty());
}

TEST_F(Lists, KeepAwakeOffersStopsByHoldAndStartsWhileOff) {
    bool on = true;
    std::vector<KeepAwakeSource::Hold> holds{KeepAwakeSource::Hold::manual};
    KeepAwakeSource keep;
    keep.isOn = [&on] { return on; };
    keep.activeHolds = [&holds] { return holds; };
    keep.holdSummary = [] { return std::optional<QString>("Until 3:00 PM"); };
    keep.turnOff = note("off");
    keep.startManual = [this](std::optional<int> m) { calls << (m ? QString::number(*m) : QString("forever")); };
    keep.defaultMinutes = [] { return std::optional<int>(); };
    sources.keepAwake = keep;

    auto one = CommandCatalogue::keepAwakeCommands(sources);
    EXPECT_EQ(ids(one), QStringList{"awake.stop"});
    EXPECT_EQ(one[0].subtitle, QString("Until 3:00 PM"));
    holds = {KeepAwakeSource::Hold::ai, KeepAwakeSource::Hold::manual};
    EXPECT_EQ(ids(CommandCatalogue::keepAwakeCommands(sources)),
              (QStringList{"awake.stop", "awake.stopManual", "awake.stopAI"}));
    on = false;
    const auto off = CommandCatalogue::keepAwakeCommands(sources);
    EXPECT_EQ(ids(off), (QStringList{"awake.on", "awake.30", "awake.60", "awake.120"}));
    EXPECT_EQ(off[3].title, "Keep Awake for 2 Hours");
    EXPECT_TRUE(off[3].onlyWhenSearched);
    off[0].run();
    off[2].run();
    EXPECT_EQ(calls, (QStringList{"forever", "60"}));

    // With Keep Awake on, "turn off" finds the toggle and the list's own row once.
    directory.on[ToolID::keepAwake] = true;
    on = true;
    const auto found = CommandCatalogue::search("turn off", sources, {}, 27, {});
    EXPECT_EQ(titles(found).count("Turn Off Keep Awake"), 1);
}

TEST_F(Lists, AudioSkipsTheDefaultDeviceAndLabelsDuplicates) {
    AudioCommandPort audio;
    bool on = true;
    audio.isOn = [&on] { return on; };
    audio.micsAreMuted = [] { return true; };
    audio.muteAllShortcut = [] { return std::optional<KeyCombo>(KeyCombo{46, 0x1C0000, "M"}); };
    using Route = AudioCommandPort::Route;
    audio.devices = [](Route r) {
        if (r == Route::output)
            return std::vector<AudioCommandPort::Device>{{"a", "AirPods"}, {"b", "AirPods"}, {"c", "Speakers"}};
        return std::vector<AudioCommandPort::Device>{{"m", "Mic"}};
    };
    audio.defaultUID = [](Route r) { return r == Route::output ? std::optional<QString>("c") : std::nullopt; };
    audio.duplicateLabel = [](const QString& uid) {
        return uid == "a" ? std::optional<QString>("Bluetooth") : uid == "b" ? std::optional<QString>("USB") : std::nullopt;
    };
    const QUuid preset = QUuid::createUuid();
    audio.presets = [preset] { return std::vector<AudioCommandPort::Preset>{{preset, "Desk"}}; };
    sources.audio = audio;
    const auto list = CommandCatalogue::audioCommands(sources);
    EXPECT_EQ(titles(list), (QStringList{"Unmute Microphones", "Output: AirPods \u00B7 Bluetooth",
                                         "Output: AirPods \u00B7 USB", "Microphone: Mic", "Sound Setup: Desk"}));
    EXPECT_EQ(list[0].symbol, "mic.fill");
    EXPECT_TRUE(list[0].shortcut.has_value());
    EXPECT_EQ(list[1].id, "audio.output.a");
    EXPECT_EQ(list[4].id, "audio.setup." + preset.toString(QUuid::WithoutBraces).toUpper());
    on = false;
    EXPECT_TRUE(CommandCatalogue::audioCommands(sources).empty());
}

TEST_F(Lists, ClipboardTakesTheFirstFortyAndCutsTitlesAtSixty) {
    std::vector<ClipboardCommandPort::Item> items;
    for (int i = 0; i < 100; ++i) items.push_back({QUuid::createUuid(), QString("clip %1").arg(i)});
    items[0].preview = QString(61, u'x');
    ClipboardCommandPort clipboard;
    clipboard.isOn = [] { return true; };
    clipboard.items = [&items](int) { return items; };
    sources.clipboard = clipboard;
    const auto list = CommandCatalogue::clipboardCommands(sources);
    ASSERT_EQ(list.size(), 40u);
    EXPECT_EQ(list[0].title, "Copy: " + QString(60, u'x'));
    EXPECT_EQ(list[1].title, "Copy: clip 1");
    EXPECT_EQ(list[39].title, "Copy: clip 39");
    EXPECT_TRUE(list[0].id.startsWith("clip."));
}

TEST_F(Lists, SnippetsSkipDisabledAndFallBackToTheAbbreviation) {
    SnippetCommandPort port;
    port.snippets = [] {
        return std::vector<SnippetCommandPort::Snippet>{
            {QUuid::createUuid(), "  ", ";addr", QString(60, u'a') + " hidden", "Home", true},
            {QUuid::createUuid(), "Off", ";off", "x", "", false},
        };
    };
    sources.snippets = port;
    const auto list = CommandCatalogue::snippetCommands(sources);
    EXPECT_EQ(titles(list), QStringList{"Copy Snippet: ;addr"});
    EXPECT_FALSE(CommandCatalogue::matchScore(list[0].title, list[0].keywords, "hidden", 0));
    EXPECT_TRUE(list[0].onlyWhenSearched);
}

TEST_F(Lists, CopyingASnippetWithFieldsShowsThePicker) {
    SnippetCommandPort port;
    QStringList written;
    port.needsPicker = [](const SnippetCommandPort::Snippet& s) { return s.body.contains("{field}"); };
    port.openPicker = note("picker");
    port.render = [](const SnippetCommandPort::Snippet& s, const std::optional<QString>&) {
        return SnippetCommandPort::Rendered{s.body, {}, {}};
    };
    port.write = [&written](const SnippetCommandPort::Rendered& r) { written << r.plain; };
    port.markUsed = [this](const QUuid&) { calls << "used"; };
    CommandCatalogue::copySnippetToClipboard({QUuid::createUuid(), "A", "a", "Hi {field}", "", true}, port);
    CommandCatalogue::copySnippetToClipboard({QUuid::createUuid(), "B", "b", "Hello", "", true}, port);
    EXPECT_EQ(calls, (QStringList{"picker", "used"}));
    EXPECT_EQ(written, QStringList{"Hello"});
}

TEST_F(Lists, BatteryDisplayWindowAndMenuBar) {
    bool topUp = true;
    BatteryCommandPort battery;
    battery.topUpSet = [&topUp] { return topUp; };
    battery.cancelTopUp = [&topUp] { topUp = false; };
    sources.battery = battery;
    sources.display = DisplayCommandPort{note("identify")};
    ShieldCommandPort shield;
    shield.setSection = [this](const QString& s) { calls << s; };
    sources.shield = shield;
    WindowSnappingCommandPort snapping;
    snapping.isOn = [] { return true; };
    snapping.hasAccess = [] { return true; };
    snapping.focusDimOn = [] { return true; };
    snapping.focusDimShortcut = [] { return std::optional<KeyCombo>(KeyCombo{2, 0x1C0000, "D"}); };
    snapping.layouts = [] {
        return std::vector<WindowSnappingCommandPort::Layout>{{QUuid::createUuid(), "Work"}, {QUuid::createUuid(), "Home"}};
    };
    sources.windowSnapping = snapping;
    MenuBarOrganizerCommandPort organizer;
    organizer.isOn = [] { return true; };
    sources.menuBarOrganizer = organizer;

    auto list = CommandCatalogue::batteryDisplayWindowCommands(sources);
    EXPECT_EQ(titles(list), (QStringList{"Stop Topping Up", "Identify Displays", "Choose Windows to Share",
                                         "Prepare Desktop for Sharing", "Turn Off Focus Dim", "Apply Layout: Work",
                                         "Apply Layout: Home"}));
    EXPECT_TRUE(list[4].shortcut.has_value());
    EXPECT_TRUE(list[5].onlyWhenSearched);
    list[0].run();
    EXPECT_EQ(CommandCatalogue::batteryDisplayWindowCommands(sources)[0].id, "battery.topUp");
    list[3].run();
    EXPECT_EQ(calls, QStringList{"prepareDesktop"});
    ASSERT_EQ(directory.opened.size(), 1u);
    EXPECT_EQ(directory.opened[0], SidebarItem::tool(ToolID::screenShareShield));

    directory.battery = false;
    EXPECT_EQ(ids(CommandCatalogue::batteryDisplayWindowCommands(sources)).first(), "display.identify");
}

TEST_F(Lists, TogglesNameTheOppositeStateAndSwitchToIt) {
    directory.on[ToolID::keepAwake] = true;
    directory.on[ToolID::windowSnapping] = false;
    const auto toggles = CommandCatalogue::toggleCommands(sources);
    const VantrelCommand* keep = findCommand(toggles, "toggle.keepAwake");
    const VantrelCommand* snap = findCommand(toggles, "toggle.windowSnapping");
    ASSERT_TRUE(keep && snap);
    EXPECT_EQ(keep->title, "Turn Off Keep Awake");
    EXPECT_EQ(snap->title, "Turn On Window Snapping");
    EXPECT_EQ(snap->subtitle, QString("Window Manager"));
    EXPECT_FALSE(findCommand(toggles, "toggle.diskCleanup"));
    EXPECT_FALSE(findCommand(toggles, "toggle.colorPicker")); // held back
    directory.on[ToolID::windowSnapping] = true; // changed in between: the title's state wins
    snap->run();
    EXPECT_EQ(directory.switched, (std::vector<std::pair<ToolID, bool>>{{ToolID::windowSnapping, true}}));

    // "disable" matches the toggles of tools that are on only.
    std::vector<VantrelCommand> matched;
    for (const auto& c : toggles)
        if (CommandCatalogue::matchScore(c.title, c.keywords, "disable", 0)) matched.push_back(c);
    EXPECT_EQ(ids(matched), QStringList{"toggle.keepAwake"});
    EXPECT_TRUE(keep->onlyWhenSearched);

    directory.trackpad = false;
    const auto noTrackpad = ids(CommandCatalogue::toggleCommands(sources));
    EXPECT_FALSE(noTrackpad.contains("toggle.middleClick"));
    EXPECT_FALSE(noTrackpad.contains("toggle.gestures"));
}

TEST_F(Lists, ActionsWithEveryOptionalToolOffAndTheirEdges) {
    sources.diskCleanup = DiskCleanupCommandPort{note("scan")};
    sources.fileConverter = FileConverterCommandPort{note("choose")};
    WindowSnappingCommandPort snapping;
    snapping.showDisplaysSection = note("displays");
    sources.windowSnapping = snapping;
    MouseFixesCommandPort mouse;
    bool mouseOn = false;
    std::optional<QDateTime> mousePause;
    mouse.isOn = [&mouseOn] { return mouseOn; };
    mouse.pausedUntil = [&mousePause] { return mousePause; };
    mouse.showScrollingSection = note("scrolling");
    sources.mouseFixes = mouse;
    sources.cheatSheet = CheatSheetCommandPort{note("sheet")};
    WidgetDockCommandPort dock;
    bool dockOn = false;
    dock.isOn = [&dockOn] { return dockOn; };
    dock.shortcut = [] { return std::optional<KeyCombo>(KeyCombo{2, 0x1C0000, "D"}); };
    dock.widgets = [] { return QStringList{"notes"}; };
    sources.widgetDock = dock;
    AppHotkeysCommandPort apps;
    const QUuid enabledID = QUuid::createUuid();
    apps.bindings = [enabledID] {
        return std::vector<AppHotkeysCommandPort::Binding>{
            {enabledID, "Mail", KeyCombo{46, 0x1C0000, "M"}, true}, {QUuid::createUuid(), "Notes", {}, false}};
    };
    apps.perform = [this](const QUuid&) { calls << "perform"; };
    sources.appHotkeys = apps;
    MiddleClickCommandPort middle;
    middle.isOn = [] { return true; };
    sources.middleClick = middle;
    // A Mac without a trackpad never gets the Middle Click rows, even with the tool on.
    directory.trackpad = false;

    QStringList expected{"disk.scan", "converter.choose", "windowManager.displays", "mouseAndCursor.test",
                         "cheatsheet.open", "dock.show", "appshortcut." + enabledID.toString(QUuid::WithoutBraces).toUpper()};
    const auto list = CommandCatalogue::toolActionCommands(sources);
    EXPECT_EQ(ids(list), expected);
    EXPECT_FALSE(list[5].shortcut.has_value());
    EXPECT_TRUE(list[6].shortcut.has_value());
    EXPECT_EQ(list[6].title, "Open Mail");
    list[0].run();
    EXPECT_EQ(calls, QStringList{"scan"});
    EXPECT_EQ(directory.opened.back(), SidebarItem::tool(ToolID::diskCleanup));

    dockOn = true;
    const auto dockOnList = ids(CommandCatalogue::toolActionCommands(sources));
    EXPECT_TRUE(dockOnList.contains("dock.note"));
    EXPECT_FALSE(dockOnList.contains("dock.break"));

    mouseOn = true;
    mousePause = now.addSecs(-3600);
    const auto expired = CommandCatalogue::toolActionCommands(sources);
    const VantrelCommand* pause = findCommand(expired, "mouse.pause");
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->title, "Pause Mouse Fixes for 1 Hour");
    EXPECT_TRUE(pause->onlyWhenSearched);
    mousePause = now.addSecs(600);
    EXPECT_TRUE(findCommand(CommandCatalogue::toolActionCommands(sources), "mouse.resume"));

    directory.trackpad = true;
    EXPECT_TRUE(findCommand(CommandCatalogue::toolActionCommands(sources), "middle.pause"));

    // Tools that are not built give nothing, "always" rows included.
    directory.unbuilt = {ToolID::diskCleanup, ToolID::fileConverter, ToolID::shortcutCheatSheet, ToolID::widgetDock,
                         ToolID::appHotkeys};
    const auto unbuilt = ids(CommandCatalogue::toolActionCommands(sources));
    EXPECT_FALSE(unbuilt.contains("disk.scan"));
    EXPECT_FALSE(unbuilt.contains("dock.show"));
    EXPECT_FALSE(unbuilt.contains("cheatsheet.open"));
}

TEST_F(Lists, AutoQuitCountsAsPausedWheneverAnEndIsStored) {
    bool paused = true;
    AutoQuitCommandPort autoQuit;
    autoQuit.isOn = [] { return true; };
    autoQuit.isPaused = [&paused] { return paused; };
    autoQuit.pause = [this](int m) { calls << QString::number(m); };
    autoQuit.resume = note("resume");
    sources.autoQuit = autoQuit;
    auto list = CommandCatalogue::toolActionCommands(sources);
    EXPECT_TRUE(findCommand(list, "autoquit.resume"));
    paused = false;
    list = CommandCatalogue::toolActionCommands(sources);
    findCommand(list, "autoquit.pause")->run();
    EXPECT_EQ(calls, QStringList{"60"});
}

TEST_F(Lists, ToolCommandsComeInCatalogueOrder) {
    directory.actions = {QuickAction{"clipboard", "Clipboard History", "doc.on.clipboard", ToolID::clipboardHistory,
                                     std::nullopt, [] {}}};
    KeepAwakeSource keep;
    keep.isOn = [] { return false; };
    sources.keepAwake = keep;
    const QStringList all = ids(CommandCatalogue::toolCommands(sources));
    const auto at = [&all](const QString& id) { return all.indexOf(id); };
    EXPECT_LT(at("quick.clipboard"), at("awake.on"));
    EXPECT_LT(at("awake.on"), at("toggle.keepAwake"));
    EXPECT_LT(at("toggle.keepAwake"), at("settings.keepAwake"));
    const auto settings = CommandCatalogue::settingsCommands(sources);
    const VantrelCommand* audio = findCommand(settings, "settings.audioSwitcher");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->title, "Audio Control Settings");
    EXPECT_TRUE(audio->keywords.contains("Audio Switcher"));
    EXPECT_EQ(audio->subtitle, QString("Open in Vantrel"));
}

} // namespace
} // namespace vantrel
