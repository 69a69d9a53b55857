#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include "kit/services/input/media_key_tap.h"
#include "platform/input/key_codes.h"
#include "platform/input/sim_event_taps.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

const QString kMusic = QStringLiteral("com.apple.Music");

// A workspace with one app in front.
class FrontWorkspace final : public Workspace {
public:
    std::optional<std::int32_t> front;
    std::vector<WorkspaceApp> workspaceApps() const override { return {}; }
    std::optional<WorkspaceApp> workspaceApp(std::int32_t pid) const override {
        if (pid != 10) return std::nullopt;
        WorkspaceApp app;
        app.pid = 10;
        app.name = QStringLiteral("Music");
        app.bundleIdentifier = kMusic;
        return app;
    }
    std::optional<std::int32_t> frontmostProcessId() const override { return front; }
    bool hideApp(std::int32_t) override { return false; }
    bool unhideApp(std::int32_t) override { return false; }
    bool requestQuit(std::int32_t) override { return false; }
    WorkspaceObserverId observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)>) override { return 1; }
    void removeAppObserver(WorkspaceObserverId) override {}
};

nlohmann::json withMusic() {
    auto section = testing::defaultAudio();
    section["processes"] = {{{"pid", 10}, {"bundleId", "com.apple.Music"}, {"output", true}, {"input", false}}};
    return section;
}

struct KeysRig {
    KeysRig() : rig(withMusic()) {
        rig.mediaKeys = &mediaKeys;
        rig.workspace = &workspace;
        rig.permissions.setAllowed(SimSystemPermissions::Kind::accessibility, true);
        workspace.front = 10;
    }
    AudioControlStore& make(bool keysOn = true) {
        auto& store = rig.make();
        auto s = store.settings();
        s.appOptions.volumeKeysChangeFrontApp = keysOn;
        store.setSettings(s);
        return store;
    }
    // True when the key got past the taps to the system.
    bool press(int key) { return taps.inject(PlatformEvent::mediaKey(key, true)).has_value(); }
    float volume() { return rig.store->appSettings(kMusic).volume; }
    void setVolume(float v) { rig.store->setVolume(v, kMusic); }

    SimEventTaps taps;
    MediaKeyTap mediaKeys{taps};
    FrontWorkspace workspace;
    StoreRig rig;
};

TEST(AudioVolumeKeys, StepTheFrontAppAndShowTheHUD) {
    struct Case {
        const char* name;
        float start;
        int key;
        float volume;
        QString title;
        QString symbol;
        std::optional<double> level;
    };
    const Case cases[] = {
        {"up by a sixteenth", 1.0f, mediakey::kSoundUp, 1.0625f, "Music 106%", "speaker.wave.2.fill", 0.53125},
        {"down to silence", 0.0625f, mediakey::kSoundDown, 0.0f, "Music 0%", "speaker.slash.fill", 0.0},
        {"up stops at 200 %", 2.0f, mediakey::kSoundUp, 2.0f, "Music 200%", "speaker.wave.2.fill", 1.0},
        {"down stops at 0", 0.03f, mediakey::kSoundDown, 0.0f, "Music 0%", "speaker.slash.fill", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysRig k;
        k.make();
        k.setVolume(c.start);
        EXPECT_FALSE(k.press(c.key)) << "the key is taken from the system";
        EXPECT_FLOAT_EQ(k.volume(), c.volume);
        ASSERT_EQ(k.rig.huds.size(), 1u);
        const AudioHud& hud = k.rig.huds.back();
        EXPECT_EQ(hud.title, c.title);
        EXPECT_EQ(hud.symbol, c.symbol);
        EXPECT_EQ(hud.level, c.level);
        EXPECT_FALSE(hud.detail);
        EXPECT_DOUBLE_EQ(hud.duration, 1.6);
    }
}

TEST(AudioVolumeKeys, AHeldKeyKeepsStepping) {
    KeysRig k;
    k.make();
    EXPECT_FALSE(k.press(mediakey::kSoundUp));
    EXPECT_FALSE(k.taps.inject(PlatformEvent::mediaKey(mediakey::kSoundUp, true, true)).has_value());
    EXPECT_FLOAT_EQ(k.volume(), 1.125f);
    EXPECT_EQ(k.rig.huds.back().title, QStringLiteral("Music 113%"));
}

TEST(AudioVolumeKeys, MuteTogglesTheFrontAppWithoutALevelBar) {
    KeysRig k;
    k.make();
    EXPECT_FALSE(k.press(mediakey::kMute));
    EXPECT_TRUE(k.rig.store->appSettings(kMusic).isMuted);
    EXPECT_FALSE(k.press(mediakey::kMute));
    EXPECT_FALSE(k.rig.store->appSettings(kMusic).isMuted);
    ASSERT_EQ(k.rig.huds.size(), 2u);
    EXPECT_EQ(k.rig.huds[0], (AudioHud{"Music muted", "speaker.slash.fill", std::nullopt, std::nullopt, 1.6}));
    EXPECT_EQ(k.rig.huds[1], (AudioHud{"Music on", "speaker.wave.2.fill", std::nullopt, std::nullopt, 1.6}));
}

TEST(AudioVolumeKeys, ActAsUsualWhereTheStoreHasNothingToChange) {
    struct Case {
        const char* name;
        std::function<void(KeysRig&)> arrange;
        int key = mediakey::kSoundUp;
    };
    const Case cases[] = {
        {"no audio app in front", [](KeysRig& k) { k.workspace.front.reset(); }},
        {"the brightness keys", [](KeysRig&) {}, mediakey::kBrightnessUp},
        {"the repeat of a key after the tool went off", [](KeysRig& k) {
             auto s = k.rig.store->settings();
             s.isOn = false;
             k.rig.store->setSettings(s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KeysRig k;
        k.make();
        c.arrange(k);
        EXPECT_TRUE(k.press(c.key));
        EXPECT_FLOAT_EQ(k.volume(), 1.0f);
        EXPECT_TRUE(k.rig.huds.empty());
    }
}

TEST(AudioVolumeKeys, TheHandlerFollowsTheOptionTheToolAndAccessibility) {
    KeysRig k;
    auto& store = k.make(false);
    EXPECT_FALSE(store.hasVolumeKeyHandler());
    EXPECT_TRUE(k.press(mediakey::kSoundUp)) << "no handler while the option is off";
    auto s = store.settings();
    s.appOptions.volumeKeysChangeFrontApp = true;
    store.setSettings(s);
    EXPECT_TRUE(store.hasVolumeKeyHandler());
    EXPECT_EQ(k.mediaKeys.handlerIDs(), std::vector<QString>{QStringLiteral("audioSwitcher")});
    s.isOn = false;
    store.setSettings(s);
    EXPECT_FALSE(k.mediaKeys.isRunning()) << "stopping removes the handler";
    s.isOn = true;
    store.setSettings(s);
    EXPECT_TRUE(k.mediaKeys.isRunning());

    KeysRig untrusted;
    untrusted.rig.permissions.setAllowed(SimSystemPermissions::Kind::accessibility, false);
    untrusted.make();
    EXPECT_FALSE(untrusted.mediaKeys.isRunning()) << "without Accessibility the keys act as usual";
}

// ----- Output cycling -----

nlohmann::json threeOutputs() {
    auto section = testing::defaultAudio();
    section["devices"].push_back(testing::outputDevice("hdmi", "Studio Display"));
    return section;
}

TEST(AudioCycleOutput, StepsThroughUsableOutputsWrappingBothWays) {
    struct Case {
        const char* name;
        const char* current;
        int step;
        const char* chosen;
    };
    const Case cases[] = {
        {"forward", "spk", 1, "usb"},
        {"forward wraps", "hdmi", 1, "spk"},
        {"backward wraps", "spk", -1, "hdmi"},
        {"backward", "hdmi", -1, "usb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto section = threeOutputs();
        section["defaults"]["output"] = c.current;
        StoreRig rig(section);
        auto& store = rig.make();
        store.cycleOutput(c.step);
        rig.settle(1);
        EXPECT_EQ(rig.audio.defaultUID(audio::defaultOutputDevice), QString::fromLatin1(c.chosen));
        ASSERT_EQ(rig.huds.size(), 1u);
        EXPECT_EQ(rig.huds[0].detail, QStringLiteral("Output"));
        EXPECT_EQ(rig.huds[0].symbol, QStringLiteral("speaker.wave.2.fill"));
        EXPECT_FALSE(rig.huds[0].level);
        EXPECT_EQ(rig.huds[0].title, store.displayName(*store.snapshot().device(QString::fromLatin1(c.chosen))));
    }
}

TEST(AudioCycleOutput, WithOneUsableOutputOrTheToolOffNothingHappens) {
    auto one = testing::defaultAudio();
    one["devices"] = {testing::outputDevice("spk", "MacBook Pro Speakers", "builtIn"),
                      testing::inputDevice("mic", "MacBook Pro Microphone", "builtIn")};
    StoreRig single(one);
    single.make().cycleOutput(1);
    single.settle(1);
    EXPECT_EQ(single.audio.setDefaultCount(), 0);
    EXPECT_TRUE(single.huds.empty());

    StoreRig off;
    auto& store = off.make();
    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    store.cycleOutput(1);
    off.settle(1);
    EXPECT_EQ(off.audio.defaultUID(audio::defaultOutputDevice), QStringLiteral("spk"));
    EXPECT_TRUE(off.huds.empty());
}

// ----- MIDI -----

MIDIEventList controlChange(int channel, int controller, int value) {
    const std::uint32_t word = (0x2u << 28) | (0xBu << 20) | (std::uint32_t(channel) << 16) |
                               (std::uint32_t(controller) << 8) | std::uint32_t(value);
    return {midi::protocol1_0, {{{word}}}};
}

nlohmann::json withTwoApps() {
    auto section = testing::defaultAudio();
    section["processes"] = {{{"pid", 10}, {"bundleId", "com.apple.Music"}, {"output", true}},
                            {{"pid", 11}, {"bundleId", "com.example.Podcasts"}, {"output", true}}};
    return section;
}

TEST(AudioMIDIControl, LearningBindsTheNextControlAndMovesItFromAnotherApp) {
    StoreRig rig(withTwoApps());
    const MIDIObjectRef knob = rig.midi.attachSource(QStringLiteral("Knobs"));
    auto& store = rig.make();
    const QString podcasts = QStringLiteral("com.example.Podcasts");
    EXPECT_FALSE(store.isMIDIRunning()) << "no bindings and no learning: no MIDI input";

    store.startMIDILearning(kMusic);
    EXPECT_TRUE(store.isMIDIRunning());
    rig.midi.send(knob, controlChange(2, 7, 100));
    rig.settle();
    EXPECT_FALSE(store.midiLearning());
    EXPECT_EQ(store.settings().appOptions.midiBindings.at(kMusic), (MIDIBinding{2, 7}));
    EXPECT_FLOAT_EQ(store.appSettings(kMusic).volume, 1.0f) << "the learning message sets no volume";
    EXPECT_TRUE(rig.saved().contains("midiBindings"));

    store.startMIDILearning(podcasts);
    rig.midi.send(knob, controlChange(2, 7, 5));
    rig.settle();
    EXPECT_FALSE(store.settings().appOptions.midiBindings.contains(kMusic)) << "the control moved";
    EXPECT_EQ(store.settings().appOptions.midiBindings.at(podcasts), (MIDIBinding{2, 7}));

    rig.midi.send(knob, controlChange(2, 7, 127));
    rig.midi.send(knob, controlChange(3, 7, 0)); // bound to nothing
    rig.settle();
    EXPECT_FLOAT_EQ(store.appSettings(podcasts).volume, 1.0f);
    rig.midi.send(knob, controlChange(2, 7, 0));
    rig.settle();
    EXPECT_FLOAT_EQ(store.appSettings(podcasts).volume, 0.0f);
    EXPECT_FLOAT_EQ(store.appSettings(kMusic).volume, 1.0f);

    store.forgetMIDIBinding(podcasts);
    EXPECT_FALSE(store.isMIDIRunning()) << "the last binding gone, the input stops";
    EXPECT_EQ(rig.midi.liveClients(), 0);
}

TEST(AudioMIDIControl, StoppingTheToolStopsTheInputAndEndsLearning) {
    StoreRig rig(withTwoApps());
    rig.midi.attachSource(QStringLiteral("Knobs"));
    auto& store = rig.make();
    store.startMIDILearning(kMusic);
    ASSERT_EQ(rig.midi.liveClients(), 1);
    auto s = store.settings();
    s.isOn = false;
    store.setSettings(s);
    EXPECT_FALSE(store.midiLearning());
    EXPECT_EQ(rig.midi.liveClients(), 0);
    EXPECT_EQ(rig.midi.livePorts(), 0);
}

TEST(AudioMIDIControl, AppVolumeChangesTakeThePermissionPath) {
    StoreRig rig(withTwoApps());
    const MIDIObjectRef knob = rig.midi.attachSource(QStringLiteral("Knobs"));
    auto& store = rig.make();
    auto s = store.settings();
    s.appOptions.midiBindings[kMusic] = MIDIBinding{0, 1};
    store.setSettings(s);
    rig.permissions.setSystemAudio(SystemAudioAccess::denied);
    rig.midi.send(knob, controlChange(0, 1, 0));
    rig.settle();
    ASSERT_TRUE(store.appAudioProblem());
    EXPECT_EQ(store.appAudioProblem()->kind, AppAudioProblem::Kind::denied);
}

// ----- Sound settings, device lookup, hot corners, notices -----

TEST(AudioStoreLookups, SoundSettingsDeviceIDsAndHotCorners) {
    StoreRig rig;
    auto& store = rig.make();
    store.openSoundSettings();
    ASSERT_EQ(rig.panes.opened().size(), 1u);
    EXPECT_EQ(rig.panes.opened()[0], soundSettingsPane());

    EXPECT_EQ(store.deviceID(QStringLiteral("usb")), rig.audio.objectID(QStringLiteral("usb")));
    EXPECT_FALSE(store.deviceID(QStringLiteral("nothing")));
    rig.audio.unplug(QStringLiteral("usb"));
    EXPECT_FALSE(store.deviceID(QStringLiteral("usb"))) << "a device just unplugged has no id";

    rig.hotCorners.setValue(ScreenCorner::topLeft, 1);
    rig.hotCorners.setValue(ScreenCorner::bottomRight, 2);
    EXPECT_FALSE(store.hasHotCorner(DialCorner::topLeft));
    EXPECT_TRUE(store.hasHotCorner(DialCorner::bottomRight));
    EXPECT_FALSE(store.hasHotCorner(DialCorner::topRight));
}

TEST(AudioStoreLookups, NoticesWithTheSameTextAndRouteButOtherIdsDiffer) {
    const AudioNotice a{QUuid::createUuid(), AudioRoute::output, QStringLiteral("Gone.")};
    AudioNotice b = a;
    EXPECT_EQ(a, b);
    b.id = QUuid::createUuid();
    EXPECT_NE(a, b);
}

} // namespace
} // namespace vantrel
