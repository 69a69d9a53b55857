#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;
using testing::inputDevice;
using testing::outputDevice;

SavedDevice saved(const char* uid, const char* name, AudioTransport transport = AudioTransport::usb) {
    return {QString::fromLatin1(uid), QString::fromLatin1(name), transport, std::nullopt};
}

QVariantMap storedSettings(const AudioSwitcherSettings& s) { return {{AudioSwitcherSettings::defaultsKey, s.encode()}}; }


// ----- State, settings and lifecycle -----

TEST(AudioControlStore, StartsFromStoredSettingsAndTakesTheFirstSnapshot) {
    StoreRig rig;
    auto& store = rig.make();
    EXPECT_TRUE(store.isRunning());
    EXPECT_TRUE(store.snapshot().isLoaded);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("spk"));
    EXPECT_EQ(rig.status.shows, 1);
    EXPECT_EQ(AudioControlStore::current(), &store);
    rig.store.reset();
    EXPECT_EQ(AudioControlStore::current(), nullptr);
}

TEST(AudioControlStore, EqualSettingsWriteNothingAndChangesAreSaved) {
    StoreRig rig;
    auto& store = rig.make();
    EXPECT_TRUE(rig.saved().isEmpty());
    store.setSettings(store.settings());
    EXPECT_TRUE(rig.saved().isEmpty());
    auto s = store.settings();
    s.menuBarShowsName = true;
    const int refreshes = rig.status.refreshes;
    store.setSettings(s);
    EXPECT_EQ(AudioSwitcherSettings::decode(rig.saved(), rig.loop.clock().now())->menuBarShowsName, true);
    EXPECT_EQ(rig.status.refreshes, refreshes + 1);
}

TEST(AudioControlStore, OffClearsPendingNoticeConfirmationAndSnapshotAndOnKeepsPreviousOutput) {
    StoreRig rig;
    auto& store = rig.make();
    store.select(QStringLiteral("gone"), AudioRoute::output);
    ASSERT_TRUE(store.notice());
    store.select(QStringLiteral("usb"), AudioRoute::output);
    EXPECT_EQ(store.pending().size(), 1u);
    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    EXPECT_FALSE(store.isRunning());
    EXPECT_TRUE(store.pending().empty());
    EXPECT_FALSE(store.notice());
    EXPECT_FALSE(store.snapshot().isLoaded);
    EXPECT_EQ(rig.status.hides, 1);
    EXPECT_GE(rig.withdrawals, 1);
    EXPECT_TRUE(store.registeredHotKeyIDs().empty());
    rig.settle(1.0);
    s.isOn = true;
    store.setSettings(s);
    rig.settle(1.0);
    EXPECT_TRUE(store.snapshot().isLoaded);
    // The switch to the USB speakers went through while off; the first snapshot after start records nothing.
    EXPECT_FALSE(store.settings().previousOutput);
}

TEST(AudioControlStore, StaleSnapshotsAreDroppedAndPreviousOutputFollowsChanges) {
    StoreRig rig;
    auto& store = rig.make();
    AudioSnapshot stale = store.snapshot();
    stale.defaults[AudioRoute::output] = QStringLiteral("usb");
    store.handleSnapshot(stale); // same generation
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("spk"));

    store.select(QStringLiteral("usb"), AudioRoute::output);
    rig.settle(1.0);
    ASSERT_TRUE(store.settings().previousOutput);
    EXPECT_EQ(store.settings().previousOutput->uid, QStringLiteral("spk"));
    rig.audio.unplug(QStringLiteral("usb"));
    rig.settle(1.0);
    EXPECT_EQ(store.settings().previousOutput->uid, QStringLiteral("usb")) << "the system fell back to the speakers";
    rig.audio.unplug(QStringLiteral("spk"));
    rig.settle(1.0);
    EXPECT_FALSE(store.snapshot().defaultDevice(AudioRoute::output));
    EXPECT_EQ(store.settings().previousOutput->uid, QStringLiteral("usb")) << "no output at all records nothing";
}

TEST(AudioControlStore, PanelOpeningWithdrawsToastsExceptAMicrophoneOutcome) {
    StoreRig rig;
    auto& store = rig.make();
    store.showToast(QStringLiteral("note"), QStringLiteral("x"));
    store.panelDidOpen();
    EXPECT_EQ(rig.withdrawals, 1);
    EXPECT_EQ(store.panelOpenings(), 1);
    store.muteMicrophones();
    rig.settle(2.0);
    ASSERT_FALSE(rig.toasts.empty());
    EXPECT_TRUE(rig.toasts.back().important);
    store.panelDidOpen();
    EXPECT_EQ(rig.withdrawals, 1);
}

TEST(AudioControlStore, ToastsNeedNotesOrAnActionAndNeverShowOverThePopover) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    s.showsShortcutNotes = false;
    store.setSettings(s);
    store.showToast(QStringLiteral("quiet"), QStringLiteral("x"));
    store.showToast(QStringLiteral("with action"), QStringLiteral("x"), QStringLiteral("Do"), [] {});
    rig.status.popover = true;
    store.showToast(QStringLiteral("hidden"), QStringLiteral("x"), QStringLiteral("Do"), [] {});
    EXPECT_EQ(rig.toastTexts(), std::vector<QString>{QStringLiteral("with action")});
}

// ----- Default devices and levels -----

TEST(AudioControlStore, SelectRefusesUnavailableDevicesAndIgnoresTheCurrentDefault) {
    StoreRig rig;
    auto& store = rig.make();
    store.select(QStringLiteral("spk"), AudioRoute::output);
    EXPECT_TRUE(store.pending().empty());
    EXPECT_FALSE(store.notice());

    auto s = store.settings();
    s.favorites.push_back({saved("hs", "Headset"), AudioRoute::input, std::nullopt});
    store.setSettings(s);
    store.select(QStringLiteral("hs"), AudioRoute::input, true);
    ASSERT_TRUE(store.notice());
    EXPECT_EQ(store.notice()->text, QStringLiteral("Headset isn't available for microphone."));
    EXPECT_EQ(rig.toastTexts().back(), QStringLiteral("Headset isn't available for microphone."));
    store.select(QStringLiteral("spk"), AudioRoute::input);
    EXPECT_EQ(store.notice()->text, QStringLiteral("MacBook Pro Speakers isn't available for microphone."));
}

TEST(AudioControlStore, AnnouncedSwitchToastsAndEffectsFollowTheOutput) {
    StoreRig rig;
    auto& store = rig.make();
    store.select(QStringLiteral("usb"), AudioRoute::output, true);
    EXPECT_EQ(store.pending().at(AudioRoute::output), QStringLiteral("usb"));
    rig.settle(2.0);
    EXPECT_TRUE(store.pending().empty());
    EXPECT_EQ(rig.toastTexts(), std::vector<QString>{QStringLiteral("Output: Desk Speakers")});
    EXPECT_EQ(rig.audio.defaultUID(audio::defaultSystemOutputDevice), QStringLiteral("usb"));
    EXPECT_EQ(store.effectsDeviceSummary(), QStringLiteral("Follows output"));
}

TEST(AudioControlStore, ANewerSelectionSilencesTheOlderResult) {
    nlohmann::json section = testing::defaultAudio();
    section["devices"][1]["refuseStatus"] = 560947818;
    section["devices"].push_back(outputDevice("third", "Third"));
    StoreRig rig(section);
    auto& store = rig.make();
    store.select(QStringLiteral("usb"), AudioRoute::output);
    store.select(QStringLiteral("third"), AudioRoute::output);
    rig.settle(2.0);
    EXPECT_FALSE(store.notice()) << "the refused first switch was overtaken";
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("third"));
}

TEST(AudioControlStore, PreviousOutputNotices) {
    StoreRig rig;
    auto& store = rig.make();
    store.switchToPreviousOutput(false);
    EXPECT_EQ(store.notice()->text, QStringLiteral("There's no previous output yet."));
    auto s = store.settings();
    s.previousOutput = saved("mic", "MacBook Pro Microphone");
    store.setSettings(s);
    store.switchToPreviousOutput(false);
    EXPECT_EQ(store.notice()->text, QStringLiteral("MacBook Pro Microphone isn't connected, so the output wasn't changed."));
}

TEST(AudioControlStore, LevelRequestsMergeNewestFirstVolumeThenMute) {
    StoreRig rig;
    auto& store = rig.make();
    for (int i = 1; i <= 42; ++i) store.setVolume(float(i) / 100.0f, AudioDirection::output);
    store.setMuted(true, AudioDirection::output);
    rig.settle(1.0);
    EXPECT_EQ(store.levelWrites(), 2) << "one write started at once, the newest of the rest after it";
    EXPECT_NEAR(store.snapshot().outputLevels.volume.value_or(-1), 0.42f, 0.001f);
    EXPECT_EQ(store.snapshot().outputLevels.isMuted, true);
}

TEST(AudioControlStore, DisplayNamesTellTwinsApart) {
    nlohmann::json section = testing::defaultAudio();
    section["devices"].push_back(outputDevice("hdmi", "Speakers", "hdmi"));
    section["devices"].push_back(outputDevice("dp", "Speakers", "displayPort"));
    StoreRig rig(section);
    auto& store = rig.make();
    EXPECT_EQ(store.displayName(*store.snapshot().device(QStringLiteral("hdmi"))), QStringLiteral("Speakers · HDMI"));
    EXPECT_EQ(store.displayName(*store.snapshot().device(QStringLiteral("dp"))), QStringLiteral("Speakers · DisplayPort"));
    EXPECT_EQ(store.displayName(saved("old", "Desk Speakers", AudioTransport::bluetooth)), QStringLiteral("Desk Speakers · Bluetooth"));
    EXPECT_EQ(store.displayName(saved("old", "Elsewhere")), QStringLiteral("Elsewhere"));
}

TEST(AudioControlStore, AlertAndCallQualityTexts) {
    nlohmann::json section = testing::defaultAudio();
    nlohmann::json headset = outputDevice("bt", "AirPods", "bluetooth");
    headset["inputChannels"] = 1;
    section["devices"].push_back(headset);
    section["defaults"] = {{"output", "bt"}, {"input", "bt"}, {"effects", "spk"}};
    StoreRig rig(section);
    auto& store = rig.make();
    EXPECT_EQ(*store.callQualityWarning(),
              QStringLiteral("Using AirPods's microphone switches it to call quality, so music sounds flatter. Choose another microphone to keep full quality."));
    EXPECT_EQ(*store.alertsText(), QStringLiteral("Alerts play on MacBook Pro Speakers. They move to the next output you choose in Vantrel."));
    EXPECT_TRUE(store.effectsNeedsResync());
    store.setEffectsMode(EffectsMode::followOutput);
    rig.settle(2.0);
    EXPECT_EQ(*store.alertsText(), QStringLiteral("Alerts play on AirPods and follow the output you choose in Vantrel."));
}

// ----- Rows and favourites -----

TEST(AudioControlStore, RowsPutFavouritesFirstAndListRememberedDevicesOnce) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    s.favorites.push_back({saved("usb", "Desk Speakers"), AudioRoute::output, std::nullopt});
    s.favorites.push_back({saved("gone", "Gone Headphones"), AudioRoute::output, std::nullopt});
    AudioPreset p;
    p.output = saved("gone", "Gone Headphones");
    AudioPreset q;
    q.output = saved("tv", "TV");
    s.presets = {p, q};
    store.setSettings(s);
    std::vector<QString> ids;
    for (const auto& row : store.deviceRows(AudioRoute::output, std::nullopt)) ids.push_back(row.id());
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("usb"), QStringLiteral("missing:gone"), QStringLiteral("spk"),
                                         QStringLiteral("missing:tv")}));
}

TEST(AudioControlStore, FavouritesToggleMoveAndAdopt) {
    StoreRig rig;
    auto& store = rig.make();
    const auto spk = *store.snapshot().device(QStringLiteral("spk"));
    const auto usb = *store.snapshot().device(QStringLiteral("usb"));
    store.addFavorite(spk, AudioRoute::output);
    store.addFavorite(usb, AudioRoute::output);
    store.moveFavorite(QStringLiteral("output:spk"), -1);
    EXPECT_EQ(store.settings().favorites.front().device.uid, QStringLiteral("spk")) << "the first can't move up";
    store.moveFavorite(QStringLiteral("output:spk"), 1);
    EXPECT_EQ(store.settings().favorites.front().device.uid, QStringLiteral("usb"));
    store.addFavorite(usb, AudioRoute::output);
    ASSERT_EQ(store.settings().favorites.size(), 1u);

    auto s = store.settings();
    AudioPreset p;
    p.output = saved("old", "Desk Speakers");
    s.presets = {p};
    s.favorites.push_back({saved("old", "Desk Speakers"), AudioRoute::output, KeyCombo{1, 0x100000, QStringLiteral("S")}});
    store.setSettings(s);
    store.replaceSavedDevice(saved("old", "Desk Speakers"), usb);
    EXPECT_EQ(store.settings().favorites.back().id(), QStringLiteral("output:usb"));
    EXPECT_TRUE(store.settings().favorites.back().shortcut);
    EXPECT_EQ(store.settings().presets.front().output->uid, QStringLiteral("usb"));
}

// ----- Microphones -----

TEST(AudioControlStore, MuteAllMicrophonesStoresARecordAndRestores) {
    StoreRig rig;
    auto& store = rig.make();
    EXPECT_FALSE(store.micStatusText());
    store.muteMicrophones();
    rig.settle(2.0);
    EXPECT_TRUE(store.micsAreMuted());
    EXPECT_EQ(*store.micStatusText(), QStringLiteral("Microphones muted"));
    EXPECT_TRUE(AudioSwitcherSettings::decode(rig.saved(), rig.loop.clock().now())->micMute);
    store.restoreMicrophones();
    rig.settle(2.0);
    EXPECT_FALSE(store.micsAreMuted());
    EXPECT_EQ(rig.toasts.back().symbol, QStringLiteral("mic.fill"));
}

TEST(AudioControlStore, MutingWhileOffStoresNothing) {
    AudioSwitcherSettings off;
    off.isOn = false;
    StoreRig rig(testing::defaultAudio(), storedSettings(off));
    auto& store = rig.make();
    store.muteMicrophones();
    rig.settle(2.0);
    EXPECT_FALSE(store.micsAreMuted());
    EXPECT_FALSE(store.micStatusText());
}

TEST(AudioControlStore, ANewMicrophoneIsMutedOnlyWhenAsked) {
    for (bool mutesNew : {true, false}) {
        StoreRig rig;
        auto& store = rig.make();
        auto s = store.settings();
        s.mutesNewMicrophones = mutesNew;
        store.setSettings(s);
        store.muteMicrophones();
        rig.settle(2.0);
        rig.audio.plug(inputDevice("usbmic", "USB Microphone"));
        rig.settle(2.0);
        EXPECT_EQ(rig.audio.isMuted(QStringLiteral("usbmic"), true).value_or(false) ||
                      rig.audio.mainVolume(QStringLiteral("usbmic"), true).value_or(1) == 0.0f,
                  mutesNew);
    }
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(AudioDeviceRules, PriorityFollowsDevicesComingAndGoing) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    s.devices.switchesByPriority = true;
    store.setSettings(s);
    store.addToPriority(saved("phones", "Headphones"), AudioDirection::output);
    store.addToPriority(saved("usb", "Desk Speakers"), AudioDirection::output);
    store.addToPriority(saved("usb", "Desk Speakers"), AudioDirection::output);
    EXPECT_EQ(store.settings().devices.outputPriority.size(), 2u);
    rig.settle(1.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("spk")) << "no device came or went";
    rig.audio.plug(outputDevice("phones", "Headphones"));
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("phones"));
    rig.audio.unplug(QStringLiteral("phones"));
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("usb"));
    store.movePriority({1}, 0, AudioDirection::output);
    EXPECT_EQ(store.settings().devices.outputPriority.front().uid, QStringLiteral("usb"));
    store.removeFromPriority(QStringLiteral("phones"), AudioDirection::output);
    EXPECT_EQ(store.settings().devices.outputPriority.size(), 1u);
}

TEST(AudioDeviceRules, RemembersAndRestoresOutputVolumes) {
    StoreRig rig;
    auto& store = rig.make();
    auto s = store.settings();
    s.devices.remembersVolumes = true;
    store.setSettings(s);
    EXPECT_TRUE(store.settings().devices.volumes.empty()) << "the first snapshot stores nothing";
    rig.audio.setLevel(QStringLiteral("spk"), false, 0.3f, std::nullopt);
    rig.settle(1.0);
    EXPECT_FLOAT_EQ(store.settings().devices.volumes.at(QStringLiteral("spk")), 0.3f);
    store.select(QStringLiteral("usb"), AudioRoute::output);
    rig.settle(2.0);
    rig.audio.setLevel(QStringLiteral("spk"), false, 0.9f, std::nullopt);
    store.select(QStringLiteral("spk"), AudioRoute::output);
    rig.settle(2.0);
    EXPECT_NEAR(store.snapshot().outputLevels.volume.value_or(-1), 0.3f, 0.001f);
}

} // namespace
} // namespace vantrel
