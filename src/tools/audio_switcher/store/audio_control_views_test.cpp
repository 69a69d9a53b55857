// What the page, panel and editors ask of the live store beyond its own
// operations, on the simulated Mac's audio in virtual time.
#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

const QString kMusic = QStringLiteral("com.apple.Music");

TEST(AudioControlReads, MIDILearningStartsCancelsEndsWithTheToolAndForgets) {
    StoreRig rig;
    auto& store = rig.make();
    AudioSwitcherStore& views = store;
    int changes = 0;
    QObject::connect(&store, &AudioSwitcherStore::changed, [&] { ++changes; });

    views.startMIDILearning(kMusic);
    EXPECT_EQ(views.midiLearning(), kMusic);
    EXPECT_EQ(changes, 1);
    views.startMIDILearning(kMusic);
    EXPECT_EQ(changes, 1) << "learning the same app again tells nobody";
    views.cancelMIDILearning();
    EXPECT_FALSE(views.midiLearning());

    views.startMIDILearning(kMusic);
    auto off = store.settings();
    off.isOn = false;
    views.setSettings(off);
    EXPECT_FALSE(views.midiLearning()) << "turning the tool off ends learning";

    auto s = store.settings();
    s.isOn = true;
    s.appOptions.midiBindings[kMusic] = MIDIBinding{0, 7};
    s.appOptions.midiBindings[QStringLiteral("com.spotify.client")] = MIDIBinding{0, 8};
    views.setSettings(s);
    const QByteArray before = rig.saved();
    views.forgetMIDIBinding(QStringLiteral("com.unknown"));
    EXPECT_EQ(rig.saved(), before) << "forgetting an unbound app writes nothing";
    views.forgetMIDIBinding(kMusic);
    EXPECT_FALSE(store.settings().appOptions.midiBindings.contains(kMusic));
    EXPECT_TRUE(store.settings().appOptions.midiBindings.contains(QStringLiteral("com.spotify.client")));
    EXPECT_NE(rig.saved(), before);
}

TEST(AudioControlReads, ResettingTheEqualiserKeepsEverythingElse) {
    StoreRig rig;
    auto& store = rig.make();
    AudioSwitcherStore& views = store;
    views.setEQGain(4.0f, 3, kMusic);
    store.setVolume(0.4f, kMusic);
    views.setBalance(0.5f, kMusic);
    views.resetEqualizer(kMusic);
    const AppAudioSettings after = views.appSettings(kMusic);
    EXPECT_EQ(after.eq, EQSettings{});
    EXPECT_FLOAT_EQ(after.volume, 0.4f);
    EXPECT_FLOAT_EQ(after.balance, 0.5f);

    const QByteArray before = rig.saved();
    views.resetEqualizer(QStringLiteral("com.never.stored"));
    EXPECT_EQ(rig.saved(), before) << "no entry, nothing stored";
    EXPECT_FALSE(store.settings().apps.contains(QStringLiteral("com.never.stored")));
}

TEST(AudioControlReads, SystemAudioAccessAsTheSystemReportsIt) {
    const struct {
        SystemAudioAccess access;
        const char* text;
    } cases[] = {
        {SystemAudioAccess::granted, "granted"},
        {SystemAudioAccess::denied, "denied"},
        {SystemAudioAccess::notAsked, "notAsked"},
    };
    for (const auto& c : cases) {
        StoreRig rig;
        auto& store = rig.make();
        rig.permissions.setSystemAudio(c.access);
        EXPECT_EQ(static_cast<AudioSwitcherStore&>(store).readSystemAudioAccess(), QString::fromLatin1(c.text)) << c.text;
    }
}

TEST(AudioControlReads, PanelShowsAndClosesThroughTheMenuBarItem) {
    StoreRig rig;
    auto& store = rig.make();
    AudioSwitcherStore& views = store;
    views.showPanel();
    EXPECT_TRUE(rig.status.popover);
    views.showPanel();
    EXPECT_EQ(rig.status.toggles, 1) << "showing a shown panel leaves it";
    views.panelDidOpen();
    views.closePanel();
    EXPECT_FALSE(rig.status.popover);
    EXPECT_FALSE(views.isPanelOpen());
    views.closePanel();
    EXPECT_EQ(rig.status.toggles, 2);
}

TEST(AudioControlReads, ApplyingAConfirmedPlanSwitchesTheOfferedRoutesOnly) {
    StoreRig rig;
    auto& store = rig.make();
    AudioSwitcherStore& views = store;
    AudioPreset desk;
    desk.name = QStringLiteral("Desk");
    desk.output = SavedDevice{QStringLiteral("usb"), QStringLiteral("Desk Speakers"), AudioTransport::usb, std::nullopt};
    desk.input = SavedDevice{QStringLiteral("usbmic"), QStringLiteral("USB Microphone"), AudioTransport::usb, std::nullopt};
    views.applySetup(desk, false);
    ASSERT_TRUE(views.partialConfirmation());
    const auto confirmation = *views.partialConfirmation();
    views.applyConfirmed(confirmation.preset, confirmation.plan);
    EXPECT_FALSE(views.partialConfirmation());
    rig.settle(2.0);
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::output), QStringLiteral("usb"));
    EXPECT_EQ(store.snapshot().defaults.at(AudioRoute::input), QStringLiteral("mic"));
    EXPECT_TRUE(rig.toasts.empty()) << "the page's Apply shows no toast";
}

TEST(AudioControlReads, RetryClearsTheProblem) {
    StoreRig rig;
    auto& store = rig.make();
    store.setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::failed, QStringLiteral("Music")});
    static_cast<AudioSwitcherStore&>(store).retryAppAudio();
    EXPECT_FALSE(store.appAudioProblem());
}

} // namespace
} // namespace vantrel
