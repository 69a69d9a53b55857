#include "tools/app_hotkeys/core/app_hotkeys_store.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/testing/test_environment.h"
#include "platform/apps/sim_launch_services.h"
#include "platform/core/user_defaults.h"
#include "platform/windows/sim_windows.h"
#include "tools/app_hotkeys/core/app_hotkeys_menu_items.h"
#include "tools/app_hotkeys/core/app_hotkeys_test_support.h"
#include "tools/app_hotkeys/core/app_hotkeys_store_test_support.h"

#include <QDir>
#include <gtest/gtest.h>
#include <set>

namespace vantrel {
namespace {

using namespace vantrel::testing;
using Kind = BindingStatus::Kind;

TEST_F(StoreTest, StatusesFollowPauseScopeAndTheFrontApp) {
    const auto everywhere = binding(QStringLiteral("Notes"), 1);
    const auto onlySafari = binding(QStringLiteral("Maps"), 2, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.Safari"}));
    const auto exceptSafari = binding(QStringLiteral("Music"), 3, kCmd | kOpt, HotkeyScope::exceptIn({"com.apple.Safari"}));
    auto off = binding(QStringLiteral("Books"), 4);
    off.isEnabled = false;
    seed({everywhere, onlySafari, exceptSafari, off});
    make();
    EXPECT_EQ(kindOf(everywhere), Kind::active);
    EXPECT_EQ(kindOf(onlySafari), Kind::active);
    EXPECT_EQ(kindOf(exceptSafari), Kind::waiting);
    EXPECT_EQ(kindOf(off), Kind::off);
    EXPECT_EQ(service.live.size(), 2u);

    ws.activate(11);
    loop.runPending();
    EXPECT_EQ(kindOf(onlySafari), Kind::waiting);
    EXPECT_EQ(kindOf(exceptSafari), Kind::active);
    EXPECT_FALSE(store->hasHotKey(onlySafari.id));
    ws.activate(0); // nothing in front
    loop.runPending();
    EXPECT_EQ(kindOf(onlySafari), Kind::waiting);
    EXPECT_EQ(kindOf(exceptSafari), Kind::active);

    store->togglePause();
    for (const auto& b : {everywhere, onlySafari, exceptSafari, off}) EXPECT_EQ(kindOf(b), Kind::paused);
    EXPECT_TRUE(service.live.empty());
    EXPECT_TRUE(store->usedIDs().empty());
    store->togglePause();
    EXPECT_EQ(kindOf(everywhere), Kind::active);
    EXPECT_EQ(*store->usedIDs().begin(), 1000u);
}

TEST_F(StoreTest, TheFirstOfTwoEqualShortcutsGetsTheKeys) {
    const auto first = binding(QStringLiteral("Notes"), 1);
    auto second = binding(QStringLiteral("Maps"), 1);
    second.shortcut.key = QStringLiteral("other label");
    app(QStringLiteral("Notes"), first.target.bundleID);
    app(QStringLiteral("Maps"), second.target.bundleID);
    seed({first, second});
    make();
    EXPECT_EQ(kindOf(first), Kind::active);
    EXPECT_EQ(store->status(second.id), BindingStatus::failed(QStringLiteral("Same shortcut as Notes.")));
    // The catalogue's issue count reads these.
    EXPECT_EQ(store->problemCount(), 1);
}

TEST_F(StoreTest, RefusedRegistrationsSayWhy) {
    shortcuts.addOwner(QStringLiteral("Keep Awake"), [] { return KeyCombo{9, kCmd | kOpt, QStringLiteral("v")}; });
    service.refusals[{7, carbon(kCmd | kOpt)}] = hotkeystatus::kExists;
    service.refusals[{8, carbon(kCmd | kOpt)}] = hotkeystatus::kParamErr;
    service.refusals[{9, carbon(kCmd | kOpt)}] = hotkeystatus::kParamErr;
    make();
    struct Case {
        std::uint32_t keyCode;
        QString text;
    };
    const std::vector<Case> cases = {
        {7, "⌥⌘X is already in use by another app or by macOS, which doesn't say which. Choose a different shortcut."},
        {8, "macOS didn't accept ⌥⌘X (error -50). Choose a different shortcut."},
        {9, "⌥⌘X is Vantrel's Keep Awake shortcut."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store->registrationProblem(KeyCombo{c.keyCode, kCmd | kOpt, QStringLiteral("X")},
                                             service.refusals[{c.keyCode, carbon(kCmd | kOpt)}]),
                  c.text);
        const auto b = binding(QStringLiteral("App%1").arg(c.keyCode), c.keyCode);
        EXPECT_EQ(store->save(b), c.text);
        EXPECT_TRUE(store->settings().bindings.empty());
    }
    EXPECT_TRUE(store->usedIDs().empty());
}

TEST_F(StoreTest, RunsOutOfNumbersAfterAThousandHotKeys) {
    make();
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(store->nextFreeID());
    EXPECT_FALSE(store->nextFreeID());
    EXPECT_EQ(store->save(binding(QStringLiteral("Notes"), 1)), QStringLiteral("Vantrel has too many shortcuts registered."));
}

TEST_F(StoreTest, SavingChecksClashesAndKeepsScopedTwinsApart) {
    make();
    const auto notes = binding(QStringLiteral("Notes"), 1);
    EXPECT_EQ(store->save(notes), std::nullopt);
    EXPECT_EQ(store->save(binding(QStringLiteral("Maps"), 1)), QStringLiteral("⌥⌘X already opens Notes."));
    EXPECT_EQ(store->problem(notes.shortcut, {}, std::nullopt),
              QStringLiteral("⌥⌘X already opens Notes. Choose a different shortcut, or limit both to different apps."));
    store->beginRecording(); // the recorder's checks run while the store's keys are let go
    EXPECT_EQ(store->problem(notes.shortcut, {}, notes.id), std::nullopt);
    store->endRecording();
    auto off = binding(QStringLiteral("Maps"), 1);
    off.isEnabled = false;
    EXPECT_EQ(store->save(off), std::nullopt); // a binding that is off is never refused
    EXPECT_EQ(store->setEnabled(true, off.id), QStringLiteral("⌥⌘X already opens Notes."));
    EXPECT_FALSE(store->settings().bindings[1].isEnabled);

    const auto inSafari = binding(QStringLiteral("Safari"), 2, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.Safari"}));
    const auto inMail = binding(QStringLiteral("Mail"), 2, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.mail"}));
    EXPECT_EQ(store->save(inSafari), std::nullopt);
    EXPECT_EQ(store->save(inMail), std::nullopt);
    EXPECT_EQ(kindOf(inSafari), Kind::active);
    EXPECT_EQ(kindOf(inMail), Kind::waiting);
    ws.activate(11);
    loop.runPending();
    EXPECT_EQ(kindOf(inSafari), Kind::waiting);
    EXPECT_EQ(kindOf(inMail), Kind::active);

    const int writes = defaults.writes;
    store->remove(QUuid::createUuid());
    EXPECT_EQ(defaults.writes, writes);
    store->remove(notes.id);
    EXPECT_FALSE(store->hasHotKey(notes.id));
    EXPECT_EQ(store->settings().bindings.size(), 3u);
}

TEST_F(StoreTest, AnEditWithUnchangedKeysRegistersNothingNew) {
    make();
    auto notes = binding(QStringLiteral("Notes"), 1);
    ASSERT_EQ(store->save(notes), std::nullopt);
    const auto refs = service.next;
    notes.shortcut.key = QStringLiteral("relabelled");
    notes.behavior = HotkeyBehavior::toggleHide;
    EXPECT_EQ(store->save(notes), std::nullopt);
    EXPECT_EQ(service.next, refs);
    EXPECT_TRUE(store->hasHotKey(notes.id));
}

TEST_F(StoreTest, TwoFailedRegistrationsAtLaunchGiveOneToastAfterTwoSeconds) {
    service.refusals[{1, carbon(kCmd | kOpt)}] = hotkeystatus::kExists;
    service.refusals[{2, carbon(kCmd | kOpt)}] = hotkeystatus::kExists;
    seed({binding(QStringLiteral("Notes"), 1), binding(QStringLiteral("Maps"), 2), binding(QStringLiteral("Books"), 3)});
    make();
    EXPECT_EQ(store->restoreProblems(), 2);
    loop.advance(1.9);
    EXPECT_TRUE(toasts.empty());
    loop.advance(0.2);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, QStringLiteral("2 app shortcuts couldn't be turned back on."));
    EXPECT_EQ(toasts[0].actionTitle, QStringLiteral("Show"));
    toasts[0].action();
    EXPECT_EQ(pagesOpened, 1);
}

TEST_F(StoreTest, RecordingSuspendsAndRestoresTheHotKeys) {
    seed({binding(QStringLiteral("Notes"), 1)});
    make();
    ASSERT_EQ(service.live.size(), 1u);
    store->beginRecording();
    EXPECT_TRUE(service.live.empty());
    store->refresh();
    EXPECT_TRUE(service.live.empty());
    EXPECT_EQ(kindOf(store->settings().bindings[0]), Kind::active);
    store->endRecording();
    EXPECT_EQ(service.live.size(), 1u);
}

TEST_F(StoreTest, PressesRunTheBindingAndRecordTheOutcome) {
    const QString notes = app(QStringLiteral("Notes"), QStringLiteral("com.example.notes"));
    auto b = binding(QStringLiteral("Notes"), 1);
    seed({b});
    make();
    const std::uint32_t id = registry.registered().front().label;
    (void)id;
    registry.dispatch(1000, true);
    loop.runPending();
    loop.advance(1);
    EXPECT_EQ(store->pressCount(), 1);
    ASSERT_TRUE(store->lastRuns().contains(b.id));
    EXPECT_EQ(store->lastRuns().at(b.id).outcome, HotkeyOutcome::of(HotkeyOutcome::Kind::opened));
    EXPECT_TRUE(toasts.empty());
    EXPECT_EQ(store->resolutions().at(b.id), Resolution::found(notes));

    store->togglePause();
    registry.dispatch(1000, true);
    loop.runPending();
    EXPECT_EQ(store->pressCount(), 1); // no hot key while paused
}

TEST_F(StoreTest, FailedRunsToastWithRelinkOrShow) {
    make();
    const auto gone = binding(QStringLiteral("Gone"), 1);
    store->run(gone, true);
    loop.runPending();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, QStringLiteral("Gone can't be found. It may have been moved or deleted."));
    EXPECT_EQ(toasts[0].symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(toasts[0].actionTitle, QStringLiteral("Relink"));
    store->run(gone, false); // from the page: recorded, not announced
    loop.runPending();
    EXPECT_EQ(toasts.size(), 1u);
    EXPECT_EQ(store->lastRuns().at(gone.id).outcome.kind, HotkeyOutcome::Kind::missing);

    app(QStringLiteral("Broken"), QStringLiteral("com.example.broken"));
    ls.setLaunchBehaviour(QStringLiteral("com.example.broken"), {.fails = "The file is damaged."});
    const auto broken = binding(QStringLiteral("Broken"), 2);
    ASSERT_EQ(store->save(broken), std::nullopt);
    store->run(broken, true);
    loop.runPending();
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1].text, QStringLiteral("Broken didn't open: the file is damaged"));
    EXPECT_EQ(toasts[1].actionTitle, QStringLiteral("Show"));
    toasts[1].action();
    EXPECT_EQ(store->highlighted(), broken.id);
    EXPECT_EQ(pagesOpened, 1);
}

TEST_F(StoreTest, RelinkSavesTheChosenCopy) {
    const QString one = app(QStringLiteral("Editor"), QStringLiteral("com.example.editor"));
    QDir().mkpath(root + QStringLiteral("/Applications/Old"));
    const QString two = testing::makeBundle(root + QStringLiteral("/Applications/Old/Editor.app"), QStringLiteral("com.example.editor"));
    auto b = binding(QStringLiteral("Editor"), 1);
    b.target.path = root + QStringLiteral("/nowhere/Editor.app");
    seed({b});
    make();
    EXPECT_EQ(store->resolutions().at(b.id), Resolution::ambiguous({one, two}));
    store->run(b, true);
    loop.runPending();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].actionTitle, QStringLiteral("Relink"));

    chosen = two;
    toasts[0].action();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0].message, QStringLiteral("Choose the copy of “Editor” to open with ⌥⌘X."));
    EXPECT_EQ(panels[0].prompt, QStringLiteral("Use This App"));
    EXPECT_EQ(store->settings().bindings[0].target.path, two);
    EXPECT_TRUE(store->settings().bindings[0].target.bookmark.has_value());
    loop.runPending();
    EXPECT_EQ(store->resolutions().at(b.id), Resolution::found(two));
}

// Mend: settings that cannot be read are set aside before anything writes the key.
TEST_F(StoreTest, UnreadableSettingsAreKeptAsideBeforeTheFirstSave) {
    defaults.setValue(QStringLiteral("appHotkeysSettings"), QByteArray("{\"bindings\": [tr"));
    make();
    EXPECT_TRUE(store->settings().bindings.empty());
    EXPECT_FALSE(defaults.values.contains(QStringLiteral("appHotkeysSettings.unreadable")));
    ASSERT_EQ(store->save(binding(QStringLiteral("Notes"), 1)), std::nullopt);
    EXPECT_EQ(defaults.values.value(QStringLiteral("appHotkeysSettings.unreadable")).toByteArray(), QByteArray("{\"bindings\": [tr"));
    EXPECT_EQ(AppHotkeysSettings::load(defaults).bindings.size(), 1u);
}

TEST_F(StoreTest, OtherToolsSeeTheBindingsThatAreOn) {
    auto off = binding(QStringLiteral("Books"), 2);
    off.isEnabled = false;
    seed({binding(QStringLiteral("Safari"), 1), off});
    make();
    const auto owned = store->ownedShortcuts();
    ASSERT_EQ(owned.size(), 1u);
    EXPECT_EQ(owned[0].label, QStringLiteral("App Shortcuts: Safari"));
    EXPECT_EQ(shortcuts.problem(KeyCombo{1, kCmd | kOpt, QStringLiteral("X")}),
              QStringLiteral("⌥⌘X is already Vantrel's App Shortcuts: Safari shortcut. Try a different one."));
}

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) {
        out << (e.kind == MenuEntry::Kind::divider ? QStringLiteral("-") : e.title);
        for (const QString& child : titles(e.children)) out << QStringLiteral("  ") + child;
    }
    return out;
}

TEST_F(StoreTest, MenuItemsPauseRunAndOpenThePage) {
    make();
    EXPECT_EQ(titles(appHotkeysMenuItems(*store)),
              (QStringList{"App Shortcuts", "  Pause App Shortcuts", "  -", "  Add Shortcut…", "  Edit App Shortcuts…"}));
    auto off = binding(QStringLiteral("Zed"), 2);
    off.isEnabled = false;
    auto first = binding(QStringLiteral("Mail"), 3);
    auto twin = binding(QStringLiteral("Mail"), 1);
    twin.target.path = QStringLiteral("/elsewhere/Mail.app");
    seed({off, first, twin});
    store.reset();
    make();
    store->togglePause();
    const auto items = appHotkeysMenuItems(*store);
    EXPECT_EQ(titles(items), (QStringList{"App Shortcuts", "  Resume App Shortcuts", "  Shortcuts", "    Mail\t⌥⌘X",
                                          "    Mail\t⌥⌘X", "    Zed\t⌥⌘X (off)", "  -", "  Add Shortcut…",
                                          "  Edit App Shortcuts…"}));
    // A binding that is off still runs from the menu, paused or not.
    items[0].children[1].children[2].run();
    loop.runPending();
    EXPECT_TRUE(store->lastRuns().contains(off.id));
    items[0].children.back().run();
    EXPECT_EQ(pagesOpened, 1);
    items[0].children[items[0].children.size() - 2].run();
    EXPECT_TRUE(store->wantsNewBinding());
    EXPECT_EQ(pagesOpened, 2);
}

} // namespace
} // namespace vantrel
