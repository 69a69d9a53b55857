#include "model/shortcuts/global_shortcut.h"

#include "model/shortcuts/shortcut_stores.h"
#include "model/shortcuts/shortcut_test_doubles.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_hot_key_service.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace vantrel::testing;
using modifier::kCommand;
using modifier::kControl;
using modifier::kOption;
using modifier::kShift;
using Kind = FixedStoreKind;

constexpr std::uint64_t kHyper = kControl | kOption | kCommand;

KeyCombo hyper(std::uint32_t code, const char* key) { return KeyCombo{code, kHyper, QString::fromUtf8(key)}; }

struct CatalogueTest : ::testing::Test {
    VirtualMainLoop loop;
    SimInputState state;
    std::unique_ptr<SimHotKeyService> service;
    std::unique_ptr<ShortcutRegistry> registry;
    std::shared_ptr<ShortcutStores> stores;
    std::map<Kind, FakeFixedStore> fixed;
    FakeWindowSnapping snapping;
    FakeScrollingWindows strip;
    FakeAppHotkeys apps;
    FakeDisplayControl display;
    FakeAudioSwitcher audio;
    // False: every provider answers as a store that has gone.
    bool present = true;
    int displays = 1;

    void SetUp() override {
        state.heldHotKeys.push_back({keycode::kX, kHyper, "Another App"});
        service = std::make_unique<SimHotKeyService>(loop, state);
        registry = std::make_unique<ShortcutRegistry>(*service);
        stores = std::make_shared<ShortcutStores>(*registry);
        for (int k = 0; k < kFixedStoreKindCount; ++k) {
            const auto kind = Kind(k);
            stores->setFixed(kind, [this, kind]() -> FixedShortcutStore* { return present ? &fixed[kind] : nullptr; });
        }
        stores->setWindowSnapping([this]() -> WindowSnappingShortcuts* { return present ? &snapping : nullptr; });
        stores->setScrollingWindows([this]() -> ScrollingWindowsShortcuts* { return present ? &strip : nullptr; });
        stores->setAppHotkeys([this]() -> AppHotkeysShortcuts* { return present ? &apps : nullptr; });
        stores->setDisplayControl([this]() -> DisplayControlShortcuts* { return present ? &display : nullptr; });
        stores->setAudioSwitcher([this]() -> AudioSwitcherShortcuts* { return present ? &audio : nullptr; });
        stores->setConnectedDisplayCount([this] { return displays; });
    }

    std::vector<GlobalShortcut> catalogue(ToolID tool) const { return GlobalShortcut::catalogue(tool, stores); }

    GlobalShortcut entry(ToolID tool, const QString& id) const {
        for (auto& e : catalogue(tool))
            if (e.id == id) return e;
        ADD_FAILURE() << "no entry " << id.toStdString();
        return {};
    }

    QStringList ids(ToolID tool) const {
        QStringList out;
        for (const auto& e : catalogue(tool)) out << e.id;
        return out;
    }
};

// The fixed entries are data: they are all there before any store exists.
TEST(GlobalShortcutData, FixedEntriesExistWithoutStores) {
    VirtualMainLoop loop;
    SimHotKeyService service(loop);
    ShortcutRegistry registry(service);
    const auto stores = std::make_shared<ShortcutStores>(registry);

    struct Row {
        ToolID tool;
        const char* id;
        const char* title;
        const char* clashName;
        const char* shownDefault; // nullptr: none
        std::uint32_t keyCode;
        const char* note;
    };
    const std::vector<Row> rows = {
        {ToolID::capture, "capture.bar", "Open the capture bar", "Capture bar", "⌃⌥⌘5", 23, nullptr},
        {ToolID::capture, "screenshots.capture", "Screenshot of an area", "Capture: Area", "⇧⌘2", 19, nullptr},
        {ToolID::capture, "screenRecorder.record", "Record, then stop", "Capture: Record", "⌃⌥⌘R", 15, nullptr},
        {ToolID::capture, "screenRecorder.pause", "Pause or resume recording", "Pause Recording", "⌃⌥⌘P", 35,
         "Only while recording"},
        {ToolID::textFromScreen, "textFromScreen.code", "Scan a QR code or barcode", "Scan Code", nullptr, 0, nullptr},
        {ToolID::colorPicker, "colorPicker.0", "Pick a colour", "Color Picker", "⌃⌥⌘C", 8, nullptr},
        {ToolID::colorPicker, "colorPicker.3", "Show or hide the floating palette", "Color Picker floating palette",
         nullptr, 0, nullptr},
        {ToolID::menuBarOrganizer, "menuBarOrganizer.1", "Search menu bar items", "Menu Bar Organizer search", "⌃⌥⌘O",
         31, nullptr},
        {ToolID::windowSwitcher, "windowSwitcher.switch", "Switch windows (add ⇧ to go back)", "Window Switcher",
         "⌥Tab", 48, nullptr},
        {ToolID::windowSwitcher, "windowSwitcher.search", "Search windows", "Window Switcher search", "⌃⌥Tab", 48,
         nullptr},
        {ToolID::commandBar, "commandBar.open", "Open the Command Bar", "Command Bar", "⌃⌥⌘Space", 49, nullptr},
        {ToolID::clipboardHistory, "clipboard.open", "Open Clipboard History", "Clipboard History", "⌃⌘V", 9, nullptr},
        {ToolID::shortcutCheatSheet, "cheatSheet.open", "Show the cheat sheet window", "Shortcut Cheat Sheet", "⌃⌥⌘/",
         44, nullptr},
        {ToolID::screenShareShield, "shield.hideAgain", "Hide private apps again",
         "Screen Share Shield hide private apps", "⌃⌥⌘E", 14, "Only while the desktop is prepared"},
        {ToolID::keepAwake, "keepAwake.toggle", "Keep Awake on or off", "Keep Awake", nullptr, 0, nullptr},
        {ToolID::displayControl, "display.volumeDown", "Monitor volume down", "Display Control", nullptr, 0, nullptr},
        {ToolID::audioSwitcher, "audio.open", "Show Audio Switcher", "Audio Control", "⌃⌥⌘A", 0, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        std::optional<GlobalShortcut> found;
        for (auto& e : GlobalShortcut::catalogue(row.tool, stores))
            if (e.id == QString::fromUtf8(row.id)) found = e;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->tool, row.tool);
        EXPECT_EQ(found->title, QString::fromUtf8(row.title));
        EXPECT_EQ(found->clashName, QString::fromUtf8(row.clashName));
        EXPECT_FALSE(found->group);
        if (row.shownDefault) {
            ASSERT_TRUE(found->defaultCombo);
            EXPECT_EQ(found->defaultCombo->displayString(), QString::fromUtf8(row.shownDefault));
            EXPECT_EQ(found->defaultCombo->keyCode, row.keyCode);
        } else {
            EXPECT_FALSE(found->defaultCombo);
        }
        EXPECT_EQ(found->note, row.note ? std::optional<QString>(QString::fromUtf8(row.note)) : std::nullopt);
        // With no store behind it an entry reads nothing and does nothing.
        EXPECT_FALSE(found->get());
        EXPECT_FALSE(found->problem());
        if (found->set) found->set(hyper(keycode::kQ, "Q"));
        found->suspend();
        found->resume();
    }

    // How many entries each tool has with no store and one display.
    const std::map<ToolID, int> counts = {
        {ToolID::capture, 4},          {ToolID::textFromScreen, 2},   {ToolID::colorPicker, 4},
        {ToolID::screenRuler, 1},      {ToolID::notchHub, 1},         {ToolID::widgetDock, 1},
        {ToolID::menuBarOrganizer, 3}, {ToolID::menuBarCalendar, 2},  {ToolID::windowSnapping, 24},
        {ToolID::windowSwitcher, 2},   {ToolID::commandBar, 1},       {ToolID::clipboardHistory, 1},
        {ToolID::fileShelf, 1},        {ToolID::textSnippets, 2},     {ToolID::shortcutCheatSheet, 1},
        {ToolID::keyboardSounds, 1},   {ToolID::keyboardCleanMode, 1}, {ToolID::cursorSpotlight, 2},
        {ToolID::displayControl, 6},   {ToolID::audioSwitcher, 4},    {ToolID::screenShareShield, 2},
        {ToolID::keepAwake, 1},
    };
    for (ToolID tool : allTools()) {
        const auto found = counts.find(tool);
        EXPECT_EQ(int(GlobalShortcut::catalogue(tool, stores).size()), found == counts.end() ? 0 : found->second)
            << rawValue(tool).toStdString();
    }
}

TEST_F(CatalogueTest, IdsAreUniqueAcrossTheWholeCatalogue) {
    displays = 2;
    snapping.savedLayouts = {{QUuid::createUuid(), "Desk", std::nullopt}};
    strip.stripActions = {{"focusLeft", "Focus left", {hyper(keycode::kA, "A"), hyper(keycode::kB, "B")}}};
    strip.strips = {{QUuid::createUuid(), "Code", std::nullopt}};
    apps.list = {{QUuid::createUuid(), "Mail", std::nullopt, true, std::nullopt}};
    display.presetList = {{QUuid::createUuid(), "Evening", std::nullopt}};
    audio.setupList = {{QUuid::createUuid(), "Calls", std::nullopt}};
    audio.favoriteList = {{AudioSwitcherShortcuts::Route::input, "usb-mic", "USB Mic", std::nullopt}};
    QSet<QString> seen;
    int total = 0;
    for (ToolID tool : allTools())
        for (const auto& e : catalogue(tool)) {
            ++total;
            EXPECT_FALSE(seen.contains(e.id)) << e.id.toStdString();
            seen.insert(e.id);
            EXPECT_EQ(e.tool, tool);
            EXPECT_FALSE(e.clashName.isEmpty()) << e.id.toStdString();
        }
    EXPECT_EQ(seen.size(), total);
}

// Each fixed entry reads, writes and releases its own slot of its own store.
TEST_F(CatalogueTest, FixedEntriesReachTheirStoreSlot) {
    struct Row {
        ToolID tool;
        const char* id;
        Kind kind;
        int slot;
        QStringList suspendCalls;
        bool reportsProblem = true;
    };
    const QStringList one0{"unregister 0"}, one1{"unregister 1"}, both{"unregister 0", "unregister 1"},
        all{"suspend all"};
    const std::vector<Row> rows = {
        {ToolID::capture, "capture.bar", Kind::capture, 0, one0},
        {ToolID::capture, "screenshots.capture", Kind::screenshots, 0, one0},
        {ToolID::capture, "screenRecorder.record", Kind::screenRecorder, 0, both},
        {ToolID::capture, "screenRecorder.pause", Kind::screenRecorder, 1, both, false},
        {ToolID::textFromScreen, "textFromScreen.text", Kind::textFromScreen, 0, both},
        {ToolID::textFromScreen, "textFromScreen.code", Kind::textFromScreen, 1, both},
        {ToolID::colorPicker, "colorPicker.0", Kind::colorPicker, 0, all},
        {ToolID::colorPicker, "colorPicker.1", Kind::colorPicker, 1, all},
        {ToolID::colorPicker, "colorPicker.2", Kind::colorPicker, 2, all},
        {ToolID::colorPicker, "colorPicker.3", Kind::colorPicker, 3, all},
        {ToolID::screenRuler, "screenRuler.measure", Kind::screenRuler, 0, one0},
        {ToolID::notchHub, "notchHub.open", Kind::notchHub, 0, one0},
        {ToolID::widgetDock, "widgetDock.toggle", Kind::widgetDock, 0, one0},
        {ToolID::menuBarOrganizer, "menuBarOrganizer.0", Kind::menuBarOrganizer, 0, all},
        {ToolID::menuBarOrganizer, "menuBarOrganizer.1", Kind::menuBarOrganizer, 1, all},
        {ToolID::menuBarOrganizer, "menuBarOrganizer.2", Kind::menuBarOrganizer, 2, all},
        {ToolID::menuBarCalendar, "calendar.open", Kind::menuBarCalendar, 0, both},
        {ToolID::menuBarCalendar, "calendar.join", Kind::menuBarCalendar, 1, both},
        {ToolID::windowSwitcher, "windowSwitcher.switch", Kind::windowSwitcher, 0, all},
        {ToolID::windowSwitcher, "windowSwitcher.search", Kind::windowSwitcher, 1, all},
        {ToolID::commandBar, "commandBar.open", Kind::commandBar, 0, one0},
        {ToolID::clipboardHistory, "clipboard.open", Kind::clipboardHistory, 0, one0},
        {ToolID::fileShelf, "fileShelf.show", Kind::fileShelf, 0, one0},
        {ToolID::textSnippets, "snippets.picker", Kind::textSnippets, 0, both},
        {ToolID::textSnippets, "snippets.pause", Kind::textSnippets, 1, both},
        {ToolID::shortcutCheatSheet, "cheatSheet.open", Kind::shortcutCheatSheet, 0, one0},
        {ToolID::keyboardSounds, "keyboardSounds.toggle", Kind::keyboardSounds, 0, one0},
        {ToolID::keyboardCleanMode, "cleanMode.start", Kind::keyboardCleanMode, 0, one0},
        {ToolID::cursorSpotlight, "spotlight.toggle", Kind::cursorSpotlight, 0, both},
        {ToolID::cursorSpotlight, "spotlight.mode", Kind::cursorSpotlight, 1, both},
        {ToolID::screenShareShield, "shield.pause", Kind::screenShareShield, 0, both},
        {ToolID::screenShareShield, "shield.hideAgain", Kind::screenShareShield, 1, both},
        {ToolID::keepAwake, "keepAwake.toggle", Kind::keepAwake, 0, one0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        FakeFixedStore& store = fixed[row.kind];
        store = FakeFixedStore();
        const KeyCombo mine = hyper(keycode::kQ, "Q");
        for (int slot = 0; slot < 4; ++slot) {
            store.shortcuts[slot] = slot == row.slot ? std::optional<KeyCombo>(mine) : std::nullopt;
            store.problems[slot] = QStringLiteral("problem of slot %1").arg(slot);
        }
        const GlobalShortcut e = entry(row.tool, QString::fromUtf8(row.id));
        EXPECT_EQ(e.get(), mine);
        EXPECT_EQ(e.problem(), row.reportsProblem ? std::optional<QString>(QStringLiteral("problem of slot %1").arg(row.slot))
                                                  : std::nullopt);
        e.suspend();
        EXPECT_EQ(store.calls, row.suspendCalls);
        store.calls.clear();
        e.resume();
        EXPECT_EQ(store.calls, QStringList{"register"});
        store.calls.clear();
        ASSERT_TRUE(e.set);
        e.set(hyper(keycode::kW, "W"));
        EXPECT_EQ(store.calls, QStringList{QStringLiteral("set %1").arg(row.slot)});
        EXPECT_EQ(store.shortcut(row.slot), hyper(keycode::kW, "W"));
    }
}

TEST_F(CatalogueTest, ClearedFlagsHideTheShortcutAndFollowEachWrite) {
    for (auto [tool, id, kind] : {std::tuple{ToolID::capture, "capture.bar", Kind::capture},
                                  std::tuple{ToolID::clipboardHistory, "clipboard.open", Kind::clipboardHistory}}) {
        SCOPED_TRACE(id);
        FakeFixedStore& store = fixed[kind];
        store.shortcuts[0] = hyper(keycode::kV, "V");
        store.cleared[0] = true;
        const GlobalShortcut e = entry(tool, QString::fromUtf8(id));
        EXPECT_FALSE(e.get());
        e.set(hyper(keycode::kB, "B"));
        EXPECT_FALSE(store.isShortcutCleared(0));
        EXPECT_EQ(e.get(), hyper(keycode::kB, "B"));
        e.set(std::nullopt);
        EXPECT_TRUE(store.isShortcutCleared(0));
        EXPECT_FALSE(e.get());
    }
    // Settings without such a flag never get it set.
    const GlobalShortcut keepAwake = entry(ToolID::keepAwake, "keepAwake.toggle");
    keepAwake.set(std::nullopt);
    EXPECT_FALSE(fixed[Kind::keepAwake].isShortcutCleared(0));

    // Audio Control's panel shortcut writes its flag but reads the stored value as it is.
    audio.keyed["open"] = hyper(keycode::kA, "A");
    audio.openCleared = true;
    const GlobalShortcut open = entry(ToolID::audioSwitcher, "audio.open");
    EXPECT_EQ(open.get(), hyper(keycode::kA, "A"));
    open.set(std::nullopt);
    EXPECT_TRUE(audio.openCleared);
    open.set(hyper(keycode::kA, "A"));
    EXPECT_FALSE(audio.openCleared);
}

TEST_F(CatalogueTest, ClashProblems) {
    registerShortcutOwners(*registry, stores);
    fixed[Kind::screenRecorder].shortcuts[0] = hyper(keycode::kR, "R");
    fixed[Kind::screenRecorder].shortcuts[1] = hyper(keycode::kP, "P");
    fixed[Kind::capture].shortcuts[0] = hyper(keycode::k5, "5");
    fixed[Kind::keepAwake].shortcuts[0] = hyper(keycode::kK, "K");
    fixed[Kind::commandBar].shortcuts[0] = hyper(keycode::kSpace, "Space");

    struct Case {
        const char* name;
        ToolID tool;
        const char* id;
        KeyCombo candidate;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"a sibling of the same tool, unregistered", ToolID::capture, "capture.bar", hyper(keycode::kR, "R"),
         QStringLiteral("⌃⌥⌘R is already Capture's “Record, then stop” shortcut. Try a different one.")},
        {"labels are not compared", ToolID::capture, "capture.bar", hyper(keycode::kP, "p"),
         QStringLiteral("⌃⌥⌘p is already Capture's “Pause or resume recording” shortcut. Try a different one.")},
        {"the entry's own shortcut", ToolID::capture, "capture.bar", hyper(keycode::k5, "5"), std::nullopt},
        {"the entry's own owner is left out", ToolID::keepAwake, "keepAwake.toggle", hyper(keycode::kK, "K"),
         std::nullopt},
        {"another tool's registered owner", ToolID::commandBar, "commandBar.open", hyper(keycode::kK, "K"),
         QStringLiteral("⌃⌥⌘K is already Vantrel's Keep Awake shortcut. Try a different one.")},
        {"held by another app", ToolID::commandBar, "commandBar.open", hyper(keycode::kX, "X"),
         QStringLiteral("⌃⌥⌘X is already used by another app. Try a different one.")},
        {"typing would break", ToolID::commandBar, "commandBar.open", KeyCombo{keycode::kTab, kCommand, "Tab"},
         QStringLiteral("⌘Tab switches between apps in macOS. Try a different one.")},
        {"free", ToolID::commandBar, "commandBar.open", hyper(keycode::kZ, "Z"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlobalShortcut::clashProblem(c.candidate, entry(c.tool, QString::fromUtf8(c.id)), stores), c.expected);
    }

    // A missing combination is never the same as a present one.
    fixed[Kind::screenRecorder].shortcuts[0] = std::nullopt;
    EXPECT_FALSE(GlobalShortcut::clashProblem(hyper(keycode::kR, "R"), entry(ToolID::capture, "capture.bar"), stores));
}

TEST_F(CatalogueTest, AnEntrysOwnCheckReplacesTheStandardOne) {
    fixed[Kind::keepAwake].shortcuts[0] = hyper(keycode::kK, "K");
    registerShortcutOwners(*registry, stores);
    display.keyed["mute"] = hyper(keycode::kK, "K");
    const GlobalShortcut brightness = entry(ToolID::displayControl, "display.brightnessUp");
    EXPECT_EQ(GlobalShortcut::clashProblem(hyper(keycode::kK, "K"), brightness, stores),
              QStringLiteral("⌃⌥⌘K refused for brightnessUp"));
    const QUuid setup = QUuid::createUuid();
    audio.setupList = {{setup, "Calls", std::nullopt}};
    const GlobalShortcut calls =
        entry(ToolID::audioSwitcher, QStringLiteral("audio.preset:") + setup.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(GlobalShortcut::clashProblem(hyper(keycode::kK, "K"), calls, stores),
              QString(QStringLiteral("⌃⌥⌘K refused for preset:") + setup.toString(QUuid::WithoutBraces).toUpper()));
}

TEST_F(CatalogueTest, WindowSwitcherChecksTheBackwardCombinationToo) {
    FakeFixedStore& switcher = fixed[Kind::windowSwitcher];
    const KeyCombo optionTab{keycode::kTab, kOption, "Tab"};
    switcher.shortcuts[0] = optionTab;
    fixed[Kind::keepAwake].shortcuts[0] = KeyCombo{keycode::kJ, kControl | kOption | kShift, "J"};
    registerShortcutOwners(*registry, stores);
    service->holdByOtherApp(keycode::kY, kControl | kOption | kShift, "Another App");

    struct Case {
        const char* name;
        std::optional<KeyCombo> picker;
        KeyCombo candidate;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"free both ways", KeyCombo{keycode::kTab, kControl | kOption, "Tab"}, optionTab, std::nullopt},
        {"the search shortcut", KeyCombo{keycode::kG, kControl | kOption, "G"},
         KeyCombo{keycode::kG, kControl | kOption, "G"},
         QStringLiteral("⌃⌥G is already Window Switcher's search shortcut. Try a different one.")},
        {"backwards is the search shortcut", KeyCombo{keycode::kG, kControl | kOption | kShift, "G"},
         KeyCombo{keycode::kG, kControl | kOption, "G"},
         QStringLiteral("Going backwards uses ⌃⌥⇧G: ⌃⌥⇧G is already Window Switcher's search shortcut. Try a "
                        "different one.")},
        {"backwards is another owner's", std::nullopt, KeyCombo{keycode::kJ, kControl | kOption, "J"},
         QStringLiteral("Going backwards uses ⌃⌥⇧J: ⌃⌥⇧J is already Vantrel's Keep Awake shortcut. Try a different "
                        "one.")},
        {"backwards is held by another app", std::nullopt, KeyCombo{keycode::kY, kControl | kOption, "Y"},
         QStringLiteral("Going backwards uses ⌃⌥⇧Y: ⌃⌥⇧Y is already used by another app. Try a different one.")},
        {"with ⇧ only itself is tested", std::nullopt, KeyCombo{keycode::kJ, kControl | kOption | kShift, "J"},
         QStringLiteral("⌃⌥⇧J is already Vantrel's Keep Awake shortcut. Try a different one.")},
        {"a problem of the candidate itself is unchanged", std::nullopt, KeyCombo{keycode::kTab, kCommand, "Tab"},
         QStringLiteral("⌘Tab switches between apps in macOS. Try a different one.")},
    };
    const GlobalShortcut e = entry(ToolID::windowSwitcher, "windowSwitcher.switch");
    ASSERT_TRUE(e.validate);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        switcher.shortcuts[1] = c.picker;
        EXPECT_EQ(GlobalShortcut::clashProblem(c.candidate, e, stores), c.expected);
    }
    // Only the switch entry has its own check.
    EXPECT_FALSE(entry(ToolID::windowSwitcher, "windowSwitcher.search").validate);

    // With the stores gone the check answers nothing.
    const auto held = e;
    stores.reset();
    EXPECT_FALSE(held.validate(KeyCombo{keycode::kJ, kControl | kOption, "J"}));
}

TEST_F(CatalogueTest, RestoreDefaults) {
    // Capture: one entry at its default, one changed, one cleared, one missing.
    FakeFixedStore& capture = fixed[Kind::capture];
    FakeFixedStore& shots = fixed[Kind::screenshots];
    FakeFixedStore& recorder = fixed[Kind::screenRecorder];
    capture.shortcuts[0] = hyper(keycode::k5, "5");
    capture.cleared[0] = true;
    shots.shortcuts[0] = KeyCombo{keycode::k2, kShift | kCommand, "@"}; // default keys under another label
    recorder.shortcuts[0] = hyper(keycode::kQ, "Q");
    GlobalShortcut::restoreDefaults(ToolID::capture, stores);
    EXPECT_EQ(capture.calls, QStringList{"set 0"});
    EXPECT_FALSE(capture.isShortcutCleared(0));
    EXPECT_TRUE(shots.calls.isEmpty());
    EXPECT_EQ(recorder.calls, (QStringList{"set 0", "set 1"}));
    EXPECT_EQ(recorder.shortcut(0), hyper(keycode::kR, "R"));
    EXPECT_EQ(recorder.shortcut(1), hyper(keycode::kP, "P"));

    // All at their defaults: nothing is written.
    for (auto* store : {&capture, &shots, &recorder}) store->calls.clear();
    GlobalShortcut::restoreDefaults(ToolID::capture, stores);
    EXPECT_TRUE(capture.calls.isEmpty() && shots.calls.isEmpty() && recorder.calls.isEmpty());

    // No defaults: every shortcut that is set is cleared; unset ones are left alone.
    fixed[Kind::textFromScreen].shortcuts[1] = hyper(keycode::kQ, "Q");
    GlobalShortcut::restoreDefaults(ToolID::textFromScreen, stores);
    EXPECT_EQ(fixed[Kind::textFromScreen].calls, (QStringList{"set 0", "set 1"}));
    EXPECT_FALSE(fixed[Kind::textFromScreen].shortcut(1));
    fixed[Kind::keepAwake].shortcuts[0] = hyper(keycode::kK, "K");
    GlobalShortcut::restoreDefaults(ToolID::keepAwake, stores);
    EXPECT_FALSE(fixed[Kind::keepAwake].shortcut(0));
    fixed[Kind::widgetDock].calls.clear();
    GlobalShortcut::restoreDefaults(ToolID::widgetDock, stores);
    EXPECT_TRUE(fixed[Kind::widgetDock].calls.isEmpty());

    // App shortcuts have no `set` and are left as they are; a tool without entries does nothing.
    apps.list = {{QUuid::createUuid(), "Mail", hyper(keycode::kM, "M"), true, std::nullopt}};
    GlobalShortcut::restoreDefaults(ToolID::appHotkeys, stores);
    EXPECT_EQ(apps.list.front().shortcut, hyper(keycode::kM, "M"));
    GlobalShortcut::restoreDefaults(ToolID::diskCleanup, stores);

    // Lists: a changed snap action goes back, a layout shortcut is cleared.
    // The store falls back to the same built-in defaults the entries carry.
    const QUuid desk = QUuid::createUuid();
    for (const auto& e : catalogue(ToolID::windowSnapping))
        snapping.defaults.insert(e.id.mid(QStringLiteral("snap.").size()), e.defaultCombo);
    snapping.user.insert("leftHalf", hyper(keycode::kL, "L"));
    snapping.savedLayouts = {{desk, "Desk", hyper(keycode::kD, "D")}};
    GlobalShortcut::restoreDefaults(ToolID::windowSnapping, stores);
    EXPECT_EQ(snapping.shortcut("leftHalf"), (KeyCombo{keycode::kLeftArrow, kControl | kOption, "←"}));
    EXPECT_FALSE(snapping.savedLayouts.front().shortcut);
    EXPECT_TRUE(snapping.calls.contains("set leftHalf"));
    EXPECT_FALSE(snapping.calls.contains("set rightHalf"));
}

TEST_F(CatalogueTest, WindowSnappingEntries) {
    QStringList actions;
    for (const auto& e : catalogue(ToolID::windowSnapping))
        if (!e.id.startsWith("snap.layout.") && e.id != "snap.focusDim") actions << e.id;
    EXPECT_EQ(actions.size(), 23);
    EXPECT_FALSE(actions.contains("snap.previousDisplay"));
    EXPECT_FALSE(actions.contains("snap.nextDisplay"));
    displays = 2;
    const auto entries = catalogue(ToolID::windowSnapping);
    ASSERT_EQ(entries.size(), 26u);

    struct Row {
        std::size_t index;
        const char* id;
        const char* title;
        const char* group;
        const char* shownDefault;
    };
    const std::vector<Row> rows = {
        {0, "snap.leftHalf", "Left half", "Halves", "⌃⌥←"},
        {7, "snap.bottomRight", "Bottom right", "Quarters", "⌃⌥K"},
        {9, "snap.centerThird", "Centre third", "Thirds", "⌃⌥F"},
        {14, "snap.topCenterSixth", "Top centre sixth", "Sixths", nullptr},
        {19, "snap.maximize", "Maximise", "Whole screen", "⌃⌥↩"},
        {22, "snap.restore", "Restore", "Whole screen", "⌃⌥⌫"},
        {24, "snap.nextDisplay", "Next display", "Displays", "⌃⌥⌘→"},
        {25, "snap.focusDim", "Turn Focus Dim on or off", "Focus Dim", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto& e = entries[row.index];
        EXPECT_EQ(e.id, QString::fromUtf8(row.id));
        EXPECT_EQ(e.title, QString::fromUtf8(row.title));
        EXPECT_EQ(e.group, QString::fromUtf8(row.group));
        EXPECT_EQ(e.defaultCombo ? e.defaultCombo->displayString() : QString(),
                  row.shownDefault ? QString::fromUtf8(row.shownDefault) : QString());
        EXPECT_EQ(e.clashName, e.id == "snap.focusDim" ? "Focus Dim" : "Window Snapping");
    }

    // Layouts sit between the actions and Focus Dim and are found again by id.
    const QUuid desk = QUuid::createUuid(), empty = QUuid::createUuid();
    snapping.savedLayouts = {{desk, "Desk", hyper(keycode::kD, "D")}, {empty, "", std::nullopt}};
    snapping.takenLayouts = {desk};
    const auto withLayouts = catalogue(ToolID::windowSnapping);
    ASSERT_EQ(withLayouts.size(), 28u);
    const GlobalShortcut& layout = withLayouts[25];
    EXPECT_EQ(layout.id, QStringLiteral("snap.layout.") + desk.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(layout.title, "Desk");
    EXPECT_EQ(layout.group, "App Layouts");
    EXPECT_FALSE(layout.defaultCombo);
    EXPECT_EQ(layout.get(), hyper(keycode::kD, "D"));
    EXPECT_EQ(layout.problem(), "Another app has these keys");
    EXPECT_EQ(withLayouts[26].title, "");
    EXPECT_FALSE(withLayouts[26].problem());

    // Taken actions and Focus Dim.
    snapping.taken = {"leftHalf"};
    snapping.focusDimTaken = true;
    EXPECT_EQ(withLayouts[0].problem(), "Another app has these keys");
    EXPECT_FALSE(withLayouts[1].problem());
    EXPECT_EQ(withLayouts.back().problem(), "Another app has these keys");

    // Suspending sets the store's flag and re-registers; resuming clears it.
    withLayouts[3].suspend();
    EXPECT_TRUE(snapping.suspended);
    withLayouts.back().resume();
    EXPECT_FALSE(snapping.suspended);
    EXPECT_EQ(snapping.calls, (QStringList{"suspended", "register", "not suspended", "register"}));

    // A layout removed after the entry was built: nothing to read, nothing written.
    snapping.calls.clear();
    snapping.savedLayouts.erase(snapping.savedLayouts.begin());
    EXPECT_FALSE(layout.get());
    layout.set(hyper(keycode::kE, "E"));
    EXPECT_TRUE(snapping.calls.isEmpty());
}

TEST_F(CatalogueTest, ScrollingWindowsEntries) {
    EXPECT_TRUE(catalogue(ToolID::scrollingWindows).empty() == strip.stripActions.empty());
    const KeyCombo a = hyper(keycode::kA, "A"), b = hyper(keycode::kB, "B"), c = hyper(keycode::kC, "C");
    strip.stripActions = {
        {"focusLeft", "Focus left", {a, b}},
        {"focus9", "Focus column 9", {}},
        {"moveToNextDisplay", "Move to next display", {c}},
        {"width75", "Width 75%", {c}},
        {"equalizeHeights", "Equal heights", {}},
        {"toggleFloat", "Float", {}},
        {"togglePause", "Pause the strip", {}},
    };
    // The user's list for focusLeft holds one combination while its defaults hold two.
    strip.user.insert("focusLeft", {c});
    strip.user.insert("width75", {a, b});
    struct Row {
        const char* id;
        const char* title;
        const char* group;
        std::optional<KeyCombo> defaultCombo;
        std::optional<KeyCombo> current;
    };
    const std::vector<Row> rows = {
        {"strip.focusLeft.0", "Focus left", "Move focus", a, c},
        {"strip.focus9.0", "Focus column 9", "Move focus", std::nullopt, std::nullopt},
        {"strip.width75.0", "Width 75%", "Widths", c, a},
        {"strip.width75.1", "Width 75% (second)", "Widths", std::nullopt, b},
        {"strip.equalizeHeights.0", "Equal heights", "Fill the screen", std::nullopt, std::nullopt},
        {"strip.toggleFloat.0", "Float", "Stacks, tabs and pins", std::nullopt, std::nullopt},
        {"strip.togglePause.0", "Pause the strip", "The strip", std::nullopt, std::nullopt},
    };
    const auto entries = catalogue(ToolID::scrollingWindows);
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(entries[i].id, QString::fromUtf8(rows[i].id));
        EXPECT_EQ(entries[i].title, QString::fromUtf8(rows[i].title));
        EXPECT_EQ(entries[i].group, QString::fromUtf8(rows[i].group));
        EXPECT_EQ(entries[i].clashName, "Scrolling Windows");
        EXPECT_EQ(entries[i].defaultCombo, rows[i].defaultCombo);
        EXPECT_EQ(entries[i].get(), rows[i].current);
    }
    entries[3].set(c);
    EXPECT_EQ(strip.calls, QStringList{"set width75 1"});

    displays = 2;
    EXPECT_TRUE(ids(ToolID::scrollingWindows).contains("strip.moveToNextDisplay.0"));

    const QUuid code = QUuid::createUuid();
    const QString codeText = code.toString(QUuid::WithoutBraces).toUpper();
    strip.strips = {{code, "Code", b}};
    strip.taken = {"focusLeft", codeText};
    const auto withStrips = catalogue(ToolID::scrollingWindows);
    const GlobalShortcut& saved = withStrips.back();
    EXPECT_EQ(saved.id, QStringLiteral("strip.saved.") + codeText);
    EXPECT_EQ(saved.group, "Saved Strips");
    EXPECT_EQ(saved.get(), b);
    EXPECT_EQ(saved.problem(), "Another app has these keys");
    EXPECT_EQ(withStrips.front().problem(), "Another app has these keys");
    EXPECT_FALSE(withStrips[1].problem());
    strip.calls.clear();
    saved.suspend();
    saved.resume();
    EXPECT_EQ(strip.calls, (QStringList{"suspended", "register", "not suspended", "register"}));
    strip.strips.clear();
    strip.calls.clear();
    EXPECT_FALSE(saved.get());
    saved.set(a);
    EXPECT_TRUE(strip.calls.isEmpty());
}

TEST_F(CatalogueTest, AppShortcutEntriesAreReadOnly) {
    const QUuid mail = QUuid::createUuid(), notes = QUuid::createUuid();
    apps.list = {{mail, "Mail", hyper(keycode::kM, "M"), false, std::nullopt},
                 {notes, "Notes", hyper(keycode::kN, "N"), true, QStringLiteral("⌃⌥⌘N is taken")}};
    const auto entries = catalogue(ToolID::appHotkeys);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, QStringLiteral("appHotkeys.") + mail.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(entries[0].title, "Open Mail");
    EXPECT_EQ(entries[0].clashName, "App Shortcuts");
    EXPECT_FALSE(entries[0].set);
    EXPECT_FALSE(entries[0].defaultCombo);
    // Turned off, it keeps its combination and says so.
    EXPECT_EQ(entries[0].get(), hyper(keycode::kM, "M"));
    EXPECT_EQ(entries[0].note, "Turned off");
    EXPECT_FALSE(entries[0].problem());
    EXPECT_FALSE(entries[1].note);
    EXPECT_EQ(entries[1].problem(), "⌃⌥⌘N is taken");
    entries[1].suspend();
    entries[1].resume();
}

TEST_F(CatalogueTest, DisplayControlEntries) {
    const QUuid evening = QUuid::createUuid();
    const QString eveningText = evening.toString(QUuid::WithoutBraces).toUpper();
    display.presetList = {{evening, "Evening", hyper(keycode::kE, "E")}};
    display.problems.insert("brightnessDown", "taken");
    display.problems.insert("preset:" + eveningText, "preset taken");
    display.keyed.insert("volumeUp", hyper(keycode::kU, "U"));
    EXPECT_EQ(ids(ToolID::displayControl),
              (QStringList{"display.panel", "display.brightnessUp", "display.brightnessDown", "display.volumeUp",
                           "display.volumeDown", "display.mute", "display.preset:" + eveningText}));
    const auto entries = catalogue(ToolID::displayControl);
    EXPECT_EQ(entries[0].title, "Show display controls");
    EXPECT_EQ(entries[5].title, "Mute monitor speakers");
    EXPECT_EQ(entries[3].get(), hyper(keycode::kU, "U"));
    EXPECT_EQ(entries[2].problem(), "taken");
    EXPECT_FALSE(entries[1].problem());
    EXPECT_FALSE(entries[0].group);
    const GlobalShortcut& preset = entries[6];
    EXPECT_EQ(preset.title, "Evening");
    EXPECT_EQ(preset.group, "Presets");
    EXPECT_EQ(preset.clashName, "Display Control");
    EXPECT_EQ(preset.get(), hyper(keycode::kE, "E"));
    EXPECT_EQ(preset.problem(), "preset taken");
    preset.validate(hyper(keycode::kQ, "Q"));
    EXPECT_EQ(display.checkedKey, "preset:" + eveningText);
    entries[4].set(hyper(keycode::kD, "D"));
    preset.set(std::nullopt);
    preset.suspend();
    entries[0].resume();
    EXPECT_EQ(display.calls, (QStringList{"set volumeDown", "set preset", "suspend all", "resume all"}));
    EXPECT_FALSE(display.presetList.front().shortcut);
}

TEST_F(CatalogueTest, AudioControlEntries) {
    const QUuid calls = QUuid::createUuid();
    const QString callsText = calls.toString(QUuid::WithoutBraces).toUpper();
    audio.setupList = {{calls, "", hyper(keycode::kC, "C")}};
    audio.favoriteList = {
        {AudioSwitcherShortcuts::Route::output, "speakers", "Studio Speakers", std::nullopt},
        {AudioSwitcherShortcuts::Route::input, "usb-mic", "USB Mic (saved)", hyper(keycode::kM, "M")},
        {AudioSwitcherShortcuts::Route::effects, "speakers", "Studio Speakers", std::nullopt},
    };
    audio.problems.insert("favorite:input:usb-mic", "mic taken");
    const auto entries = catalogue(ToolID::audioSwitcher);
    EXPECT_EQ(ids(ToolID::audioSwitcher),
              (QStringList{"audio.open", "audio.previous", "audio.muteApps", "audio.night", "audio.preset:" + callsText,
                           "audio.favorite:output:speakers", "audio.favorite:input:usb-mic",
                           "audio.favorite:effects:speakers"}));
    QStringList titles;
    for (const auto& e : entries) titles << e.title;
    EXPECT_EQ(titles, (QStringList{"Show Audio Switcher", "Switch to previous output", "Mute all apps", "Night mode",
                                   "", "Studio Speakers (Output)", "USB Mic (saved) (Microphone)",
                                   "Studio Speakers (Sound Effects)"}));
    EXPECT_EQ(entries[4].group, "Setups");
    EXPECT_EQ(entries[5].group, "Favorites");
    EXPECT_FALSE(entries[1].defaultCombo);
    EXPECT_EQ(entries[4].get(), hyper(keycode::kC, "C"));
    EXPECT_EQ(entries[6].get(), hyper(keycode::kM, "M"));
    EXPECT_EQ(entries[6].problem(), "mic taken");
    EXPECT_FALSE(entries[5].problem());
    EXPECT_EQ(entries[7].validate(hyper(keycode::kQ, "Q")), "⌃⌥⌘Q refused for favorite:effects:speakers");
    entries[7].set(hyper(keycode::kS, "S"));
    EXPECT_EQ(audio.favoriteList[2].shortcut, hyper(keycode::kS, "S"));
    EXPECT_FALSE(audio.favoriteList[0].shortcut);
    entries[2].suspend();
    entries[2].resume();
    EXPECT_EQ(audio.calls, (QStringList{"set favorite effects:speakers", "suspend all", "resume all"}));

    // A removed setup: nothing read, nothing written.
    audio.setupList.clear();
    audio.calls.clear();
    EXPECT_FALSE(entries[4].get());
    entries[4].set(hyper(keycode::kZ, "Z"));
    EXPECT_TRUE(audio.calls.isEmpty());
}

// Entries and owners ask their provider every time: once a store is gone
// nothing reaches it, and every operation falls back.
TEST_F(CatalogueTest, NothingCallsIntoAStoreThatIsGone) {
    displays = 2;
    snapping.savedLayouts = {{QUuid::createUuid(), "Desk", hyper(keycode::kD, "D")}};
    strip.stripActions = {{"focusLeft", "Focus left", {hyper(keycode::kA, "A")}}};
    strip.strips = {{QUuid::createUuid(), "Code", std::nullopt}};
    apps.list = {{QUuid::createUuid(), "Mail", hyper(keycode::kM, "M"), true, QStringLiteral("failed")}};
    display.presetList = {{QUuid::createUuid(), "Evening", std::nullopt}};
    audio.setupList = {{QUuid::createUuid(), "Calls", std::nullopt}};
    audio.favoriteList = {{AudioSwitcherShortcuts::Route::output, "speakers", "Speakers", std::nullopt}};
    for (int k = 0; k < kFixedStoreKindCount; ++k) fixed[Kind(k)].shortcuts[0] = hyper(keycode::kQ, "Q");
    registerShortcutOwners(*registry, stores);

    std::vector<GlobalShortcut> all;
    for (ToolID tool : allTools())
        for (auto& e : catalogue(tool)) all.push_back(std::move(e));

    const auto snapshot = [this] {
        QStringList out;
        int reads = 0;
        for (const auto& [kind, store] : fixed) {
            out << store.calls;
            reads += store.reads;
        }
        for (const CallLog* log : std::initializer_list<const CallLog*>{&snapping, &strip, &apps, &display, &audio}) {
            out << log->calls;
            reads += log->reads;
        }
        return std::pair{out, reads};
    };
    const auto exercise = [&all, this] {
        for (const auto& e : all) {
            SCOPED_TRACE(e.id.toStdString());
            EXPECT_FALSE(e.get());
            EXPECT_FALSE(e.problem());
            if (e.set) e.set(hyper(keycode::kW, "W"));
            if (e.validate) {
                EXPECT_FALSE(e.validate(hyper(keycode::kW, "W")));
            }
            e.suspend();
            e.resume();
        }
        // The owners registered for other tools' checks answer nothing either.
        EXPECT_FALSE(registry->problem(hyper(keycode::kQ, "Q")));
    };

    const auto before = snapshot();
    present = false;
    exercise();
    EXPECT_EQ(snapshot(), before);
    // Rebuilding now lists no list items.
    EXPECT_TRUE(catalogue(ToolID::scrollingWindows).empty());
    EXPECT_TRUE(catalogue(ToolID::appHotkeys).empty());

    // The same once the stores object itself has gone.
    present = true;
    stores.reset();
    exercise();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CatalogueTest, RegisteredOwnersReadTheirStores) {
    registerShortcutOwners(*registry, stores);
    struct Case {
        Kind kind;
        int slot;
        const char* owner;
    };
    const std::vector<Case> cases = {
        {Kind::screenshots, 0, "Capture: Area"},       {Kind::keyboardSounds, 0, "Keyboard Sounds"},
        {Kind::keyboardCleanMode, 0, "Keyboard Clean Mode"}, {Kind::keepAwake, 0, "Keep Awake"},
        {Kind::fileShelf, 0, "File Shelf"},            {Kind::textFromScreen, 0, "Text from Screen"},
        {Kind::textFromScreen, 1, "Scan Code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        const KeyCombo combo = hyper(keycode::kJ, "J");
        fixed[c.kind].shortcuts[c.slot] = combo;
        EXPECT_EQ(registry->problem(combo),
                  QString(QStringLiteral("⌃⌥⌘J is already Vantrel's ") + QString::fromUtf8(c.owner) +
                          QStringLiteral(" shortcut. Try a different one.")));
        fixed[c.kind].shortcuts[c.slot] = std::nullopt;
    }
    snapping.labelled = {{"Window Snapping Left half", hyper(keycode::kL, "L")}};
    strip.labelled = {{"Code strip", hyper(keycode::kC, "C")}};
    EXPECT_EQ(registry->problem(hyper(keycode::kL, "L")),
              "⌃⌥⌘L is already Vantrel's Window Snapping Left half shortcut. Try a different one.");
    EXPECT_EQ(registry->problem(hyper(keycode::kC, "C")),
              "⌃⌥⌘C is already Vantrel's Code strip shortcut. Try a different one.");
    EXPECT_FALSE(registry->problem(hyper(keycode::kL, "L"), {}, QStringLiteral("Window Snapping")));
}

TEST_F(CatalogueTest, HeldBackToolsNeverBlockOtherShortcuts) {
    const QSet<QString> expected = {
        "Capture bar",
        "Capture: Area",
        "Capture: Record",
        "Pause Recording",
        "Text from Screen",
        "Scan Code",
        "Color Picker",
        "Color Picker (add to palette)",
        "Color Picker (several colours)",
        "Color Picker floating palette",
        "Screen Ruler",
        "Menu Bar Organizer (show hidden items)",
        "Menu Bar Organizer search",
        "Menu Bar Organizer (show all)",
        "Menu Bar Calendar",
        "Join Next Meeting",
    };
    EXPECT_EQ(heldBackOwnerNames(stores), expected);
    // The names are data: they are the same before any store exists.
    present = false;
    EXPECT_EQ(heldBackOwnerNames(stores), expected);
    present = true;

    registerShortcutOwners(*registry, stores);
    ignoreHeldBackOwners(*registry, stores);
    const KeyCombo area{keycode::k2, kShift | kCommand, "2"};
    fixed[Kind::screenshots].shortcuts[0] = area;
    fixed[Kind::textFromScreen].shortcuts[0] = hyper(keycode::k1, "1");
    fixed[Kind::textFromScreen].shortcuts[1] = hyper(keycode::kY, "Y");
    fixed[Kind::keepAwake].shortcuts[0] = hyper(keycode::kK, "K");
    const GlobalShortcut commandBar = entry(ToolID::commandBar, "commandBar.open");
    EXPECT_FALSE(GlobalShortcut::clashProblem(area, commandBar, stores));
    EXPECT_FALSE(GlobalShortcut::clashProblem(hyper(keycode::k1, "1"), commandBar, stores));
    EXPECT_FALSE(GlobalShortcut::clashProblem(hyper(keycode::kY, "Y"), commandBar, stores));
    // Offered tools still block.
    EXPECT_TRUE(GlobalShortcut::clashProblem(hyper(keycode::kK, "K"), commandBar, stores));
    // Inside a held-back tool the siblings are still compared.
    EXPECT_EQ(GlobalShortcut::clashProblem(hyper(keycode::kY, "Y"),
                                           entry(ToolID::textFromScreen, "textFromScreen.text"), stores),
              "⌃⌥⌘Y is already Text from Screen's “Scan a QR code or barcode” shortcut. Try a different one.");
}

} // namespace
} // namespace vantrel
