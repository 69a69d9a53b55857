#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

nlohmann::json mixerAudio() {
    auto section = testing::defaultAudio();
    section["processes"] = {{{"pid", 10}, {"bundleId", "com.apple.Music"}, {"output", true}},
                            {{"pid", 11}, {"bundleId", "com.example.Podcasts"}, {"output", true}}};
    return section;
}

SavedDevice saved(const char* uid, const char* name) { return {QString::fromLatin1(uid), QString::fromLatin1(name), AudioTransport::usb, std::nullopt}; }

// ----- Commands -----

TEST(AudioCommands, QueryTable) {
    StoreRig rig(mixerAudio());
    auto& store = rig.make();
    struct Case {
        const char* query;
        std::vector<QString> titles;
    } cases[] = {
        {"music 40%", {QStringLiteral("Music Volume to 40%")}},
        {"music +40%", {QStringLiteral("Music Volume to 40%")}},
        {"music 250", {}},
        {"music -5", {}},
        {"music", {}},
        {"mute podcasts", {QStringLiteral("Mute Podcasts")}},
        {"unmute mus", {QStringLiteral("Unmute Music")}},
        {"podcasts on desk speakers", {QStringLiteral("Podcasts Through Desk Speakers")}},
        {"music to", {}},
        {"to music", {}},
        {"\t music   through  macbook  ", {QStringLiteral("Music Through MacBook Pro Speakers")}},
    };
    for (const auto& c : cases) {
        std::vector<QString> titles;
        for (const auto& command : store.commands(QString::fromUtf8(c.query))) titles.push_back(command.title);
        EXPECT_EQ(titles, c.titles) << c.query;
    }
    auto run = store.commands(QStringLiteral("podcasts on desk speakers"));
    run.front().run();
    EXPECT_EQ(store.settings().apps.at(QStringLiteral("com.example.Podcasts")).outputUID, QStringLiteral("usb"));
    EXPECT_EQ(store.outputDevice(QString())->uid, QStringLiteral("spk")) << "an empty name matches the first output";
}

TEST(AudioCommands, FixedCommandsFollowTheState) {
    StoreRig rig(mixerAudio());
    auto& store = rig.make();
    auto commands = store.appCommands();
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].id, QStringLiteral("audio.muteApps"));
    EXPECT_EQ(commands[0].title, QStringLiteral("Mute All Apps"));
    EXPECT_FALSE(commands[0].onlyWhenSearched);
    EXPECT_EQ(commands[1].title, QStringLiteral("Turn On Night Mode"));
    EXPECT_EQ(commands[2].id, QStringLiteral("audio.app.com.apple.Music"));
    commands[0].run();
    commands[2].run();
    commands = store.appCommands();
    EXPECT_EQ(commands[0].title, QStringLiteral("Unmute All Apps"));
    EXPECT_EQ(commands[0].symbol, QStringLiteral("speaker.wave.2.fill"));
    EXPECT_EQ(commands[2].title, QStringLiteral("Unmute Music"));
    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    EXPECT_TRUE(store.commands(QStringLiteral("music 40")).empty());
}

// ----- Links -----

TEST(AudioLinks, LinkTable) {
    struct Case {
        const char* link;
        std::function<bool(const AudioSwitcherSettings&)> holds;
    } cases[] = {
        {"vantrel://audio/app?bundle=com.apple.Music&volume=40",
         [](const AudioSwitcherSettings& s) { return s.apps.at(QStringLiteral("com.apple.Music")).volume == 0.4f; }},
        {"vantrel://audio/app?bundle=com.apple.Music&name=podcasts&mute=1",
         [](const AudioSwitcherSettings& s) { return s.apps.at(QStringLiteral("com.apple.Music")).isMuted && !s.apps.contains(QStringLiteral("com.example.Podcasts")); }},
        {"vantrel://audio/app?name=Podc&mute=yes", [](const AudioSwitcherSettings& s) { return s.apps.empty(); }},
        {"vantrel://audio/app?name=music&volume=30&output=Desk%20Speakers",
         [](const AudioSwitcherSettings& s) {
             const auto& m = s.apps.at(QStringLiteral("com.apple.Music"));
             return m.volume == 0.3f && m.outputUID == QStringLiteral("usb");
         }},
        {"vantrel://audio/app?name=music&output", [](const AudioSwitcherSettings& s) { return s.apps.empty(); }},
        {"vantrel://audio/app?bundle=com.apple.Music&reset=1&volume=10", [](const AudioSwitcherSettings& s) { return s.apps.empty(); }},
        {"vantrel://audio/night?on=yes", [](const AudioSwitcherSettings& s) { return s.appOptions.nightMode; }},
        {"vantrel://audio/mute-apps", [](const AudioSwitcherSettings& s) { return s.appOptions.allMuted; }},
        {"vantrel://audio/loudness?on=off", [](const AudioSwitcherSettings& s) { return !s.appOptions.loudnessMatch; }},
        {"vantrel://audio/ducking?on=maybe", [](const AudioSwitcherSettings& s) { return s.appOptions.ducksDuringCalls; }},
        {"vantrel://audio/unknown?on=1", [](const AudioSwitcherSettings& s) { return s == AudioSwitcherSettings{}; }},
    };
    for (const auto& c : cases) {
        StoreRig rig(mixerAudio());
        auto& store = rig.make();
        store.handleLink(QString::fromUtf8(c.link));
        EXPECT_TRUE(c.holds(store.settings())) << c.link;
    }
    StoreRig rig(mixerAudio());
    auto& store = rig.make();
    store.handleLink(QStringLiteral("vantrel://audio/app?bundle=com.apple.Music&output=Desk%20Speakers"));
    store.handleLink(QStringLiteral("vantrel://audio/app?bundle=com.apple.Music&output=Default"));
    EXPECT_FALSE(store.settings().apps.at(QStringLiteral("com.apple.Music")).outputUID);
    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    store.handleLink(QStringLiteral("vantrel://audio/night?on=1"));
    EXPECT_FALSE(store.settings().appOptions.nightMode);
}

// ----- Shortcuts -----

TEST(AudioShortcuts, DefaultsRegisterAsStableIDs) {
    StoreRig rig;
    auto& store = rig.make();
    EXPECT_EQ(store.registeredHotKeyIDs(), (std::vector<std::uint32_t>{2100, 2102}));
    store.unregisterShortcuts();
    EXPECT_TRUE(store.registeredHotKeyIDs().empty());
    store.registerShortcuts();
    rig.hotKeys.dispatch(2100, true);
    rig.settle(0.01);
    EXPECT_EQ(rig.status.toggles, 1);
    EXPECT_TRUE(rig.status.popover);
}

TEST(AudioShortcuts, ClashesAndTakenCombinations) {
    StoreRig rig;
    auto& store = rig.make();
    const KeyCombo muteAll = AudioSwitcherSettings::defaultMuteAllShortcut();
    EXPECT_EQ(*store.shortcutProblem(muteAll, QStringLiteral("muteApps")),
              muteAll.displayString() + QStringLiteral(" is already Vantrel's Audio Control: Mute All Microphones shortcut. Try a different one."));
    EXPECT_FALSE(store.shortcutProblem(muteAll, QStringLiteral("muteAll")));

    const KeyCombo taken{11, 0x1C0000, QStringLiteral("B")};
    rig.hotKeyService.holdByOtherApp(taken.keyCode, taken.modifiers, QStringLiteral("Other"));
    auto s = store.settings();
    AudioPreset setup;
    setup.name = QStringLiteral("Desk");
    setup.shortcut = taken;
    s.presets.push_back(setup);
    store.setSettings(s);
    const QString key = QStringLiteral("preset:") + setup.id.toString(QUuid::WithoutBraces).toUpper();
    ASSERT_TRUE(store.shortcutProblems().contains(key));
    EXPECT_EQ(store.shortcutProblems().at(key), taken.displayString() + QStringLiteral(" is taken by another app, so it doesn't work. Choose another."));
}

TEST(AudioShortcuts, OnlyTheFirstFortySetupsGetHotKeys) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    for (std::uint32_t i = 0; i < 41; ++i) {
        AudioPreset p;
        const std::uint64_t modifiers = 0x100000u | (i >= 10 ? 0x20000u : 0u) | (i >= 20 ? 0x80000u : 0u) | (i >= 30 ? 0x40000u : 0u);
        p.shortcut = KeyCombo{i % 10 + 18, modifiers, QString::number(i)};
        s.presets.push_back(p);
    }
    store.setSettings(s);
    const auto ids = store.registeredHotKeyIDs();
    EXPECT_EQ(ids.back(), 2149u);
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](std::uint32_t id) { return id >= 2110 && id < 2150; }), 40);
}

TEST(AudioShortcuts, RenamingASetupDoesNotRegisterAgain) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    AudioPreset p;
    p.shortcut = KeyCombo{18, 0x100000, QStringLiteral("1")};
    s.presets.push_back(p);
    store.setSettings(s);
    const auto before = rig.hotKeyService.registrations().size();
    const auto refs = rig.hotKeys.nextID();
    s = store.settings();
    s.presets[0].name = QStringLiteral("Renamed");
    store.setSettings(s);
    EXPECT_EQ(rig.hotKeyService.registrations().size(), before);
    EXPECT_EQ(rig.hotKeys.nextID(), refs);
    EXPECT_EQ(shortcutSlots(store.settings())[5].name, QStringLiteral("Audio Control: Renamed"));
}

TEST(AudioShortcuts, MuteAppsShortcutToastsOnlyWithNotes) {
    for (bool notes : {true, false}) {
        StoreRig rig;
        auto& store = rig.make();
        auto s = store.settings();
        s.showsShortcutNotes = notes;
        s.appOptions.muteAllAppsShortcut = KeyCombo{46, 0x180000, QStringLiteral("M")};
        store.setSettings(s);
        rig.hotKeys.dispatch(2103, true);
        rig.settle(0.01);
        EXPECT_TRUE(store.settings().appOptions.allMuted);
        EXPECT_EQ(rig.toastTexts(), notes ? std::vector<QString>{QStringLiteral("All apps muted")} : std::vector<QString>{});
    }
}

TEST(AudioShortcuts, AFavouriteThatIsUnpluggedSaysSo) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    s.favorites.push_back({saved("usbmic", "USB Microphone"), AudioRoute::input, std::nullopt});
    store.setSettings(s);
    store.selectFavorite(QStringLiteral("input:usbmic"));
    EXPECT_EQ(store.notice()->text, QStringLiteral("USB Microphone isn't connected, so the microphone wasn't changed."));
    EXPECT_EQ(rig.toastTexts().back(), store.notice()->text);
}

// ----- Sound setups -----

AudioPreset setupOf(std::optional<SavedDevice> output, std::optional<SavedDevice> input) {
    AudioPreset p;
    p.name = QStringLiteral("Desk");
    p.output = std::move(output);
    p.input = std::move(input);
    return p;
}

TEST(AudioSetups, ACompleteSetupSwitchesAndToastsWhenConfirmed) {
    StoreRig rig;
    auto& store = rig.make();
    store.applySetup(setupOf(saved("usb", "Desk Speakers"), std::nullopt), true);
    EXPECT_TRUE(store.runningPreset());
    EXPECT_FALSE(store.currentSetup()) << "no current setup while one is applied";
    rig.settle(2.0);
    EXPECT_FALSE(store.runningPreset());
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("usb"));
    EXPECT_EQ(rig.toastTexts().back(), QStringLiteral("Desk is set."));
}

TEST(AudioSetups, APartialSetupAsksOnThePageAndOffersAButtonInAToast) {
    StoreRig rig;
    auto& store = rig.make();
    const AudioPreset setup = setupOf(saved("usb", "Desk Speakers"), saved("usbmic", "USB Microphone"));
    store.applySetup(setup, false);
    ASSERT_TRUE(store.partialConfirmation());
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("spk"));

    store.applySetup(setup, true);
    ASSERT_FALSE(rig.toasts.empty());
    const AudioToast toast = rig.toasts.back();
    EXPECT_EQ(toast.actionTitle, QStringLiteral("Apply Output Only"));
    rig.audio.plug(testing::inputDevice("usbmic", "USB Microphone"));
    rig.settle(1.0);
    toast.action();
    EXPECT_FALSE(store.partialConfirmation());
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("usb"));
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::input), QStringLiteral("mic")) << "the skipped route stays skipped";
}

TEST(AudioSetups, EmptySetupAndAppSoundTexts) {
    StoreRig rig;
    auto& store = rig.make();
    store.applySetup(setupOf(std::nullopt, std::nullopt), true);
    EXPECT_EQ(store.notice()->text, QStringLiteral("Desk doesn't change anything yet. Edit it to choose devices."));
    AudioPreset apps = setupOf(std::nullopt, std::nullopt);
    AppAudioSettings quiet;
    quiet.name = QStringLiteral("Music");
    quiet.volume = 0.2f;
    apps.apps = std::map<QString, AppAudioSettings>{{QStringLiteral("com.apple.Music"), quiet}};
    store.applySetup(apps, true);
    EXPECT_EQ(rig.toastTexts().back(), QStringLiteral("Desk: app sound set"));
    EXPECT_EQ(store.settings().apps.at(QStringLiteral("com.apple.Music")).volume, 0.2f);
}

TEST(AudioSetups, TriggersApplyOnNewDevicesAndLaunchedApps) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    AudioPreset onPlug = setupOf(saved("usb", "Desk Speakers"), std::nullopt);
    onPlug.appliesWhenConnected = saved("usb", "Desk Speakers");
    AudioPreset onLaunch = setupOf(saved("spk", "MacBook Pro Speakers"), std::nullopt);
    onLaunch.appliesWhenAppOpens = QStringLiteral("us.zoom.xos");
    s.presets = {onPlug, onLaunch};
    store.setSettings(s);
    rig.settle(1.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("spk")) << "present at start: nothing applied";
    rig.audio.unplug(QStringLiteral("usb"));
    rig.settle(1.0);
    rig.audio.plug(testing::outputDevice("usb", "Desk Speakers"));
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("usb"));
    store.applySetupsForLaunchedApp(QStringLiteral("US.ZOOM.XOS"));
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("usb"));
    store.applySetupsForLaunchedApp(QStringLiteral("us.zoom.xos"));
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("spk"));
}

TEST(AudioSetups, ListOperations) {
    StoreRig rig;
    auto& store = rig.make();
    AudioPreset a = store.newSetup(QStringLiteral("My Setup"));
    EXPECT_EQ(a.output->uid, QStringLiteral("spk"));
    EXPECT_EQ(a.input->uid, QStringLiteral("mic"));
    EXPECT_EQ(a.effects, EffectsChoice::following());
    store.saveSetup(a);
    AudioPreset b = store.newSetup(QStringLiteral("my setup 2"));
    store.saveSetup(b);
    EXPECT_EQ(store.uniqueSetupName(QStringLiteral("My Setup")), QStringLiteral("My Setup 3"));
    EXPECT_EQ(store.uniqueSetupName(QStringLiteral("Work")), QStringLiteral("Work"));
    store.moveSetup(a.id, -1);
    EXPECT_EQ(store.settings().presets.front().id, a.id);
    store.moveSetup(a.id, 1);
    EXPECT_EQ(store.settings().presets.back().id, a.id);
    a.name = QStringLiteral("Edited");
    store.saveSetup(a);
    EXPECT_EQ(store.settings().presets.back().name, QStringLiteral("Edited"));
    store.deleteSetup(b.id);
    ASSERT_EQ(store.settings().presets.size(), 1u);

    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    const AudioPreset unloaded = store.newSetup(QStringLiteral("Setup"));
    EXPECT_FALSE(unloaded.output);
    EXPECT_EQ(unloaded.effects.kind, EffectsChoice::Kind::unchanged);
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

SpeakerGroup groupOf(const char* name, std::vector<const char*> uids) {
    SpeakerGroup g;
    g.name = QString::fromLatin1(name);
    for (const char* uid : uids) g.devices.push_back({QString::fromLatin1(uid), QString::fromLatin1(uid), AudioTransport::usb, std::nullopt});
    return g;
}

TEST(AudioSpeakerGroups, SavingRenamingAndMissingMembers) {
    nlohmann::json section = testing::defaultAudio();
    section["devices"].push_back(testing::outputDevice("tv", "TV", "hdmi"));
    StoreRig rig(section);
    auto& store = rig.make();
    SpeakerGroup room = groupOf("Room", {"gone", "usb", "spk"});
    store.saveSpeakerGroup(room);
    ASSERT_EQ(rig.audio.aggregates().size(), 1u);
    auto made = rig.audio.aggregates().front();
    EXPECT_EQ(made.name, QStringLiteral("Vantrel: Room"));
    EXPECT_EQ(made.uid, store.groupDeviceUID(room.id));
    EXPECT_EQ(made.mainSubDevice, QStringLiteral("usb")) << "the first member present leads";
    EXPECT_EQ(made.subDevices, (std::vector<QString>{QStringLiteral("usb"), QStringLiteral("spk")}));
    EXPECT_TRUE(made.isStacked);
    EXPECT_FALSE(made.isPrivate);

    room.name = QStringLiteral("Living Room");
    store.saveSpeakerGroup(room);
    ASSERT_EQ(rig.audio.aggregates().size(), 1u);
    EXPECT_EQ(rig.audio.aggregates().front().name, QStringLiteral("Vantrel: Living Room"));
    EXPECT_EQ(store.settings().devices.groups.size(), 1u);

    // One of three present: nothing made, nothing said.
    SpeakerGroup lonely = groupOf("Lonely", {"tv", "a", "b"});
    store.saveSpeakerGroup(lonely);
    EXPECT_EQ(rig.audio.aggregates().size(), 1u);
    EXPECT_FALSE(store.notice());
    store.deleteSpeakerGroup(room.id);
    EXPECT_TRUE(rig.audio.aggregates().empty());
}

TEST(AudioSpeakerGroups, AGroupDeletedWhileOffLosesItsDeviceAtStart) {
    StoreRig rig;
    auto& store = rig.make();
    SpeakerGroup kept = groupOf("Kept", {"usb", "spk"});
    SpeakerGroup dropped = groupOf("Dropped", {"spk", "usb"});
    store.saveSpeakerGroup(kept);
    store.saveSpeakerGroup(dropped);
    ASSERT_EQ(rig.audio.aggregates().size(), 2u);
    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    store.deleteSpeakerGroup(dropped.id);
    EXPECT_EQ(rig.audio.aggregates().size(), 2u) << "nothing is destroyed while off";
    s = store.settings();
    s.isOn = true;
    store.setSettings(s);
    ASSERT_EQ(rig.audio.aggregates().size(), 1u);
    EXPECT_EQ(rig.audio.aggregates().front().name, QStringLiteral("Vantrel: Kept"));
}

} // namespace
} // namespace vantrel
