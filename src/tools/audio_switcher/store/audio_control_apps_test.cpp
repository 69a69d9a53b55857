#include "tools/audio_switcher/store/audio_control_store.h"
#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

nlohmann::json process(int pid, const char* bundle, bool output, bool input = false) {
    return {{"pid", pid}, {"bundleId", bundle}, {"output", output}, {"input", input}};
}

nlohmann::json audioWith(nlohmann::json processes) {
    auto section = testing::defaultAudio();
    section["processes"] = std::move(processes);
    return section;
}

std::vector<QString> names(const std::vector<MixerApp>& apps) {
    std::vector<QString> out;
    for (const auto& a : apps) out.push_back(a.name);
    return out;
}

// ----- The list -----

TEST(AudioMixer, ListsPlayingChangedPinnedAndRecentAppsInOrder) {
    StoreRig rig(audioWith({process(10, "com.apple.Music", true), process(11, "com.example.Idle", false),
                            process(12, "com.example.Track2", true), process(13, "com.example.Track10", true)}));
    auto& store = rig.make();
    EXPECT_EQ(names(store.mixerApps(false)),
              (std::vector<QString>{QStringLiteral("Music"), QStringLiteral("Track2"), QStringLiteral("Track10")}));
    EXPECT_EQ(store.mixerApps(true).size(), 4u);

    auto s = store.settings();
    AppAudioSettings balanced;
    balanced.name = QStringLiteral("Idle");
    balanced.balance = 0.01f;
    s.apps[QStringLiteral("com.example.Idle")] = balanced;
    AppAudioSettings remembered;
    remembered.name = QStringLiteral("Gone");
    s.apps[QStringLiteral("/opt/gone/app")] = remembered;
    store.setSettings(s);
    EXPECT_EQ(store.mixerApps(false).size(), 4u) << "a balance of 0.01 is a change";
    const auto all = store.mixerApps(true);
    auto gone = std::find_if(all.begin(), all.end(), [](const MixerApp& a) { return a.name == QLatin1String("Gone"); });
    ASSERT_NE(gone, all.end());
    EXPECT_FALSE(gone->isRunning);
    EXPECT_EQ(gone->path, QStringLiteral("/opt/gone/app"));

    store.togglePin(QStringLiteral("com.example.Track10"));
    EXPECT_EQ(store.mixerApps(false).front().name, QStringLiteral("Track10"));
    EXPECT_EQ(store.settings().apps.at(QStringLiteral("com.example.Track10")).adjustments, 0);
}

TEST(AudioMixer, NamesResolveByEqualityThenPrefix) {
    StoreRig rig(audioWith({process(10, "com.apple.Music", true), process(11, "com.example.Musicbox", true)}));
    auto& store = rig.make();
    EXPECT_EQ(store.mixerApp(QStringLiteral("  MUSIC ")).value().id, QStringLiteral("com.apple.Music"));
    EXPECT_EQ(store.mixerApp(QStringLiteral("musicb")).value().id, QStringLiteral("com.example.Musicbox"));
    EXPECT_FALSE(store.mixerApp(QStringLiteral("   ")));
    EXPECT_FALSE(store.mixerApp(QStringLiteral("podcasts")));
}

// ----- Setters -----

TEST(AudioMixer, SettersLimitCountAndReset) {
    StoreRig rig(audioWith({process(10, "com.apple.Music", true)}));
    auto& store = rig.make();
    const QString music = QStringLiteral("com.apple.Music");
    struct Case {
        std::function<void()> act;
        std::function<bool(const AppAudioSettings&)> holds;
        const char* what;
    } cases[] = {
        {[&] { store.setVolume(2.5f, music); }, [](const AppAudioSettings& s) { return s.volume == 2.0f; }, "2.5 stores 2.0"},
        {[&] { store.setVolume(-0.3f, music); }, [](const AppAudioSettings& s) { return s.volume == 0.0f; }, "-0.3 stores 0"},
        {[&] { store.setVolumeUnmuting(2.5f, music); }, [](const AppAudioSettings& s) { return s.volume == 2.5f && !s.isMuted; },
         "unmuting keeps 2.5"},
        {[&] { store.setBalance(0.049f, music); }, [](const AppAudioSettings& s) { return s.balance == 0.0f; }, "0.049 centres"},
        {[&] { store.setBalance(-0.05f, music); }, [](const AppAudioSettings& s) { return s.balance == -0.05f; }, "-0.05 stays"},
        {[&] { store.setEQGain(3.0f, 2, music); },
         [](const AppAudioSettings& s) { return s.eq.isOn && s.eq.preset == EQPreset::custom && s.eq.gains[2] == 3.0f; },
         "a gain makes a custom equaliser"},
    };
    std::int64_t adjustments = 0;
    for (const auto& c : cases) {
        c.act();
        ++adjustments;
        const auto& stored = store.settings().apps.at(music);
        EXPECT_TRUE(c.holds(stored)) << c.what;
        EXPECT_EQ(stored.adjustments, adjustments) << c.what;
    }
    store.setEQGain(1.0f, 10, music);
    EXPECT_EQ(store.settings().apps.at(music).adjustments, adjustments) << "band 10 doesn't exist";

    AppAudioSettings pinned;
    pinned.name = QStringLiteral("Pinned");
    pinned.isPinned = true;
    pinned.isMuted = true;
    pinned.volume = 0.3f;
    auto s = store.settings();
    s.apps[QStringLiteral("com.example.Pinned")] = pinned;
    s.appOptions.allMuted = true;
    store.setSettings(s);
    store.resetAllApps();
    ASSERT_EQ(store.settings().apps.size(), 1u);
    const auto& kept = store.settings().apps.at(QStringLiteral("com.example.Pinned"));
    EXPECT_TRUE(kept.isPinned);
    EXPECT_FALSE(kept.isMuted);
    EXPECT_EQ(kept.volume, 1.0f);
    EXPECT_FALSE(store.settings().appOptions.allMuted);
}

// ----- Permission path -----

TEST(AudioMixer, PermissionPathByOSVersionAndState) {
    struct Case {
        const char* os;
        SystemAudioAccess access;
        std::optional<bool> scriptedAnswer;
        bool stored;
        std::optional<AppAudioProblem::Kind> problem;
    } cases[] = {
        {"14.1", SystemAudioAccess::granted, std::nullopt, false, AppAudioProblem::Kind::unsupported},
        {"15.2", SystemAudioAccess::granted, std::nullopt, true, std::nullopt},
        {"15.2", SystemAudioAccess::denied, std::nullopt, true, AppAudioProblem::Kind::denied},
        {"15.2", SystemAudioAccess::notAsked, true, true, std::nullopt},
        {"15.2", SystemAudioAccess::notAsked, false, true, AppAudioProblem::Kind::denied},
    };
    for (const auto& c : cases) {
        StoreRig rig(audioWith({process(10, "com.apple.Music", true)}));
        rig.audio.setSystemVersion(QString::fromLatin1(c.os));
        rig.permissions.setSystemAudio(c.access);
        if (c.scriptedAnswer) rig.permissions.scriptNextAnswer(SimSystemPermissions::Kind::systemAudio, *c.scriptedAnswer);
        auto& store = rig.make();
        store.setVolume(0.4f, QStringLiteral("com.apple.Music"));
        rig.settle(1.0);
        EXPECT_EQ(store.settings().apps.contains(QStringLiteral("com.apple.Music")), c.stored) << c.os << int(c.access);
        EXPECT_EQ(store.appAudioProblem() ? std::optional(store.appAudioProblem()->kind) : std::nullopt, c.problem)
            << c.os << int(c.access);
        if (c.scriptedAnswer && *c.scriptedAnswer) {
            EXPECT_EQ(store.systemAudioState(), SystemAudioAccess::granted);
            EXPECT_EQ(rig.queue.now() > 0, true);
        }
    }
}

TEST(AudioMixer, ProblemSentences) {
    EXPECT_EQ(appAudioProblemMessage({AppAudioProblem::Kind::failed, QStringLiteral("com.example.gone")}),
              QStringLiteral("com.example.gone's sound couldn't be changed. It plays as usual."));
    EXPECT_EQ(appAudioProblemMessage({AppAudioProblem::Kind::denied, {}}),
              QStringLiteral("Audio Control needs System Audio Recording to change each app's sound. Switching devices still works."));
    EXPECT_EQ(appAudioProblemMessage({AppAudioProblem::Kind::unsupported, {}}), QStringLiteral("Each app's volume needs macOS 14.2 or later."));
    StoreRig rig;
    auto& store = rig.make();
    int changes = 0;
    QObject::connect(&store, &AudioSwitcherStore::changed, [&] { ++changes; });
    store.handleAppTapFailure(QStringLiteral("com.example.gone"), false);
    store.handleAppTapFailure(QStringLiteral("com.example.gone"), false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(store.appAudioProblem()->appName, QStringLiteral("com.example.gone"));
    store.systemAudioAccessAnswered(true);
    EXPECT_FALSE(store.appAudioProblem());
}

// ----- Taps, the app timer and ducking -----

TEST(AudioMixer, AnAppThatStopsKeepsItsPlaceForTenSeconds) {
    StoreRig rig(audioWith({process(10, "com.apple.Music", true)}));
    auto& store = rig.make();
    EXPECT_EQ(store.mixerApps(false).size(), 1u);
    rig.audio.setProcessRunning(10, false, std::nullopt);
    rig.settle(0.1);
    EXPECT_FALSE(store.apps().front().isPlaying);
    EXPECT_EQ(store.mixerApps(false).size(), 1u);
    // It was last heard playing when the store started, 0.3 s ago.
    rig.settle(9.6);
    EXPECT_EQ(store.mixerApps(false).size(), 1u);
    rig.settle(0.2); // 10 s plus the 0.05 s margin
    EXPECT_TRUE(store.mixerApps(false).empty());
    EXPECT_TRUE(store.lastPlaying().empty());
}

TEST(AudioMixer, DuckingHoldsForSixTenthsOfASecondAfterACall) {
    StoreRig rig(audioWith({process(10, "com.apple.Music", true), process(11, "us.zoom.xos", true, true)}));
    auto& store = rig.make();
    store.setDucksDuringCalls(true);
    rig.settle(0.1);
    ASSERT_EQ(rig.store->micLog().size(), 1u);
    EXPECT_EQ(store.micLog().front().app, QStringLiteral("xos"));
    rig.audio.setProcessRunning(11, std::nullopt, false);
    rig.settle(0.01);
    ASSERT_TRUE(store.duckReleaseUntil());
    EXPECT_TRUE(store.micLog().front().ended);
    rig.settle(0.5);
    EXPECT_TRUE(store.duckReleaseUntil());
    rig.settle(0.2);
    EXPECT_FALSE(store.duckReleaseUntil());
}

// ----- App sound menu -----

TEST(AudioMixer, AppSoundMenuStates) {
    StoreRig rig(audioWith({process(10, "com.apple.Music", true), process(11, "com.example.Radio", true)}));
    auto& store = rig.make();
    store.setVolume(1.5f, QStringLiteral("com.apple.Music"));
    store.muteApp(QStringLiteral("com.apple.Music"));
    store.setVolume(0.6f, QStringLiteral("com.example.Radio"));
    MenuEntry menu = store.appSoundMenu();
    EXPECT_EQ(menu.title, QStringLiteral("Apps"));
    std::vector<QString> titles;
    for (const auto& item : menu.children) titles.push_back(item.title);
    EXPECT_EQ(titles, (std::vector<QString>{QStringLiteral("Music: Muted"), QStringLiteral("Radio: 60%"), QString(),
                                            QStringLiteral("Mute All Apps"), QStringLiteral("Night Mode")}));
    for (const auto& sub : {menu.children[0], menu.children[1]})
        for (std::size_t i = 0; i < 7; ++i) EXPECT_FALSE(sub.children[i].checked) << sub.title.toStdString() << i;
    menu.children[0].children[5].toggle(true); // 150%
    EXPECT_FALSE(store.settings().apps.at(QStringLiteral("com.apple.Music")).isMuted);
    EXPECT_EQ(store.settings().apps.at(QStringLiteral("com.apple.Music")).volume, 1.5f);

    rig.permissions.setSystemAudio(SystemAudioAccess::denied);
    store.setNightMode(true);
    EXPECT_EQ(store.appSoundMenu().children.back().title, QStringLiteral("Night Mode (Not Running)"));
    EXPECT_TRUE(store.appSoundMenu().children.back().checked);
}

TEST(AudioMixer, AppSoundMenuWithoutApps) {
    StoreRig rig;
    auto& store = rig.make();
    const MenuEntry menu = store.appSoundMenu();
    ASSERT_EQ(menu.children.size(), 4u);
    EXPECT_EQ(menu.children[0].title, QStringLiteral("No Apps Playing Sound"));
    EXPECT_EQ(menu.children[0].kind, MenuEntry::Kind::text);
}

} // namespace
} // namespace vantrel

#include "kit/testing/test_environment.h"

#include <QFile>

namespace vantrel {
namespace {

QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = vantrel::testing::makeTempDir("autoeq") + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

TEST(AudioCorrections, ImportStoresReplacesAndRefuses) {
    StoreRig rig;
    auto& store = rig.make();
    const auto usb = *store.snapshot().device(QStringLiteral("usb"));
    const QByteArray parametric = "Preamp: -6.2 dB\nFilter 1: ON PK Fc 105 Hz Gain -2.5 dB Q 0.70\n";
    store.importCorrection(writeFile(QStringLiteral("Headphones ParametricEQ.txt"), parametric), usb);
    ASSERT_TRUE(store.settings().devices.corrections.contains(QStringLiteral("usb")));
    EXPECT_EQ(store.settings().devices.corrections.at(QStringLiteral("usb")).name, QStringLiteral("Headphones ParametricEQ"));
    store.importCorrection(writeFile(QStringLiteral("Other.txt"), parametric), usb);
    EXPECT_EQ(store.settings().devices.corrections.at(QStringLiteral("usb")).name, QStringLiteral("Other"));

    const QString refused = QStringLiteral(" isn't an AutoEQ parametric file. Choose a ParametricEQ.txt.");
    store.importCorrection(writeFile(QStringLiteral("notes.txt"), "shopping list\n"), usb);
    EXPECT_EQ(store.notice()->text, QStringLiteral("notes.txt") + refused);
    // Over 1 MiB is not read at all, however it starts.
    store.importCorrection(writeFile(QStringLiteral("Huge ParametricEQ.txt"), parametric + QByteArray(1024 * 1024, ' ')), usb);
    EXPECT_EQ(store.notice()->text, QStringLiteral("Huge ParametricEQ.txt") + refused);
    EXPECT_EQ(store.settings().devices.corrections.at(QStringLiteral("usb")).name, QStringLiteral("Other"));
}

} // namespace
} // namespace vantrel
