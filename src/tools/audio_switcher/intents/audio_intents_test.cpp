#include "tools/audio_switcher/intents/audio_intents.h"

#include "tools/audio_switcher/store/audio_control_store_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::StoreRig;

nlohmann::json safariAudio() {
    auto section = testing::defaultAudio();
    section["processes"] = {{{"pid", 10}, {"bundleId", "com.apple.Safari"}, {"output", true}}};
    return section;
}

TEST(AudioIntents, EveryIntentNeedsAudioControlOn) {
    const QString off = QStringLiteral("Turn on Audio Control in Vantrel first.");
    EXPECT_EQ(AudioIntents::muteAllApps(nullptr)->message, off);
    AudioSwitcherSettings stopped;
    stopped.isOn = false;
    StoreRig rig(safariAudio(), {{AudioSwitcherSettings::defaultsKey, stopped.encode()}});
    AudioControlStore* store = &rig.make();
    EXPECT_EQ(AudioIntents::applySoundSetup(store, QStringLiteral("Home"))->message, off);
    EXPECT_EQ(AudioIntents::muteAllApps(store)->message, off);
    EXPECT_EQ(AudioIntents::setAppOutput(store, QStringLiteral("Safari"), std::nullopt)->message, off);
    EXPECT_EQ(AudioIntents::muteApp(store, QStringLiteral("Safari"))->message, off);
    EXPECT_EQ(AudioIntents::setAppVolume(store, QStringLiteral("Safari")).error->message, off);
    EXPECT_FALSE(store->settings().appOptions.allMuted);
}

TEST(AudioIntents, SentencesAndEffects) {
    StoreRig rig(safariAudio());
    AudioControlStore* store = &rig.make();
    EXPECT_EQ(AudioIntents::muteApp(store, QStringLiteral("Podcasts"))->message,
              QStringLiteral("No app called “Podcasts” has played sound since Vantrel started."));
    EXPECT_EQ(AudioIntents::setAppOutput(store, QStringLiteral("Safari"), QStringLiteral("Kitchen"))->message,
              QStringLiteral("No output called “Kitchen” is connected."));
    EXPECT_EQ(AudioIntents::applySoundSetup(store, QStringLiteral("Home"))->message, QStringLiteral("There's no setup called “Home”."));

    const auto volume = AudioIntents::setAppVolume(store, QStringLiteral("  safari "), 150);
    EXPECT_EQ(volume.value, QStringLiteral("Safari at 150%"));
    EXPECT_EQ(store->settings().apps.at(QStringLiteral("com.apple.Safari")).volume, 1.5f);
    EXPECT_FALSE(AudioIntents::setAppOutput(store, QStringLiteral("Saf"), QStringLiteral("desk")));
    EXPECT_EQ(store->settings().apps.at(QStringLiteral("com.apple.Safari")).outputUID, QStringLiteral("usb"));
    EXPECT_FALSE(AudioIntents::setAppOutput(store, QStringLiteral("Safari"), QString()));
    EXPECT_FALSE(store->settings().apps.at(QStringLiteral("com.apple.Safari")).outputUID);
    EXPECT_FALSE(AudioIntents::muteApp(store, QStringLiteral("safari"), true));
    EXPECT_TRUE(store->settings().apps.at(QStringLiteral("com.apple.Safari")).isMuted);
    EXPECT_FALSE(AudioIntents::muteAllApps(store, true));
    EXPECT_TRUE(store->settings().appOptions.allMuted);

    auto s = store->settings();
    AudioPreset first, second;
    first.name = second.name = QStringLiteral("Home");
    first.output = SavedDevice{QStringLiteral("usb"), QStringLiteral("Desk Speakers"), AudioTransport::usb, std::nullopt};
    s.presets = {first, second};
    store->setSettings(s);
    EXPECT_FALSE(AudioIntents::applySoundSetup(store, QStringLiteral("home")));
    EXPECT_EQ(store->runningPreset(), first.id);
}

TEST(AudioIntents, Declarations) {
    const auto& list = AudioIntents::declarations();
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4].title, QStringLiteral("Set App Volume"));
    EXPECT_EQ(list[4].parameters[1].title, QStringLiteral("Volume (%)"));
    EXPECT_EQ(list[2].parameters[1].description, QStringLiteral("An output's name, or leave empty for the Mac's output."));
    EXPECT_FALSE(list[1].summary);
}

} // namespace
} // namespace vantrel
