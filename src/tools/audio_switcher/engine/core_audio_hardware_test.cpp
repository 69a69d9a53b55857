#include "tools/audio_switcher/engine/core_audio_hardware.h"

#include "tools/audio_switcher/engine/audio_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
using testing::SimMachine;
using Fault = SimAudio::Fault;

Json oneDevice(Json device) { return {{"devices", Json::array({std::move(device)})}}; }

TEST(CoreAudioHardware, DeviceFactsAndTheirFallbacks) {
    SimMachine m(Json{{"devices",
                       {testing::speakers(), testing::microphone(),
                        {{"uid", "odd"}, {"name", "Odd"}, {"outputChannels", 0}, {"inputChannels", 1}, {"canBeDefault", false}},
                        {{"uid", ""}, {"name", "No UID"}, {"outputChannels", 2}}}}});
    CoreAudioHardware hw(m.audio);
    const auto ids = hw.audioObjectIDs(audio::systemObject, audio::devices);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(hw.deviceInfo(0), std::nullopt);
    EXPECT_EQ(hw.deviceInfo(ids[3]), std::nullopt); // empty uid

    auto spk = hw.deviceInfo(ids[0]);
    ASSERT_TRUE(spk);
    EXPECT_EQ(spk->transport, AudioTransport::builtIn);
    EXPECT_EQ(spk->outputStreams, 1);
    EXPECT_EQ(spk->inputStreams, 0);
    EXPECT_EQ(spk->canBeDefaultOutput, true);
    EXPECT_EQ(spk->canBeDefaultInput, false); // no input streams: false, not undetermined
    EXPECT_EQ(spk->modelUID, std::nullopt);

    auto odd = hw.deviceInfo(ids[2]);
    EXPECT_EQ(odd->canBeDefaultOutput, false);
    EXPECT_EQ(odd->canBeSystemOutput, false);
    EXPECT_EQ(odd->canBeDefaultInput, false); // it said no
    EXPECT_EQ(odd->transport, AudioTransport::unknown);

    // Unreadable facts take their fallbacks.
    m.audio.setFault("spk", {audio::name}, Fault::readFails);
    m.audio.setFault("spk", {audio::isAlive}, Fault::readFails);
    m.audio.setFault("spk", {audio::isHidden}, Fault::readFails);
    m.audio.setFault("spk", {audio::transportType}, Fault::readFails);
    m.audio.setFault("spk", {audio::canBeDefaultDevice, audio::scopeOutput}, Fault::readFails);
    spk = hw.deviceInfo(ids[0]);
    EXPECT_EQ(spk->name, QStringLiteral("Audio Device"));
    EXPECT_TRUE(spk->isAlive);
    EXPECT_FALSE(spk->isHidden);
    EXPECT_EQ(spk->transport, AudioTransport::unknown);
    EXPECT_EQ(spk->canBeDefaultOutput, std::nullopt);
    EXPECT_TRUE(spk->canBeDefault(AudioRoute::output));
}

TEST(CoreAudioHardware, DeviceLookupTakesTheFirstListed) {
    SimMachine m(Json{{"devices", {testing::speakers("same", "One"), testing::speakers("same", "Two")}}});
    CoreAudioHardware hw(m.audio);
    const auto ids = hw.audioObjectIDs(audio::systemObject, audio::devices);
    EXPECT_EQ(hw.deviceID(QStringLiteral("same")), ids[0]);
    EXPECT_EQ(hw.deviceID(QStringLiteral("none")), std::nullopt);
}

TEST(CoreAudioHardware, LevelsPickTheControlThatCarriesTheVolume) {
    struct Case {
        const char* name;
        Json input;
        int channels;
        std::optional<float> volume;
        std::optional<VolumeControl> control;
        std::optional<bool> muted;
        std::vector<std::uint32_t> muteChannels;
    };
    const Case cases[] = {
        {"virtual main wins over channels", {{"volumeControl", "virtualMain"}, {"channelVolumes", {0.2, 0.8}}}, 2, 0.8f,
         VolumeControl::virtualMainControl(), false, {}},
        {"main element", {{"volumeControl", "main"}, {"volume", 0.3}}, 2, 0.3f, VolumeControl::mainControl(), false, {}},
        {"loudest channel", {{"volumeControl", "channels"}, {"channelVolumes", {0.2, 0.8}}, {"muteControl", "channels"}, {"muted", true}},
         2, 0.8f, VolumeControl::onChannels({1, 2}), true, {1, 2}},
        {"no volume at all", {{"volumeControl", "none"}, {"muteControl", "none"}}, 2, std::nullopt, std::nullopt, std::nullopt, {}},
        {"only 32 channels looked at", {{"volumeControl", "channels"}, {"muteControl", "none"}}, 40, 1.0f,
         VolumeControl::onChannels([] {
             std::vector<std::uint32_t> v;
             for (std::uint32_t i = 1; i <= 32; ++i) v.push_back(i);
             return v;
         }()),
         std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SimMachine m(oneDevice({{"uid", "d"}, {"name", "D"}, {"inputChannels", c.channels}, {"input", c.input}}));
        CoreAudioHardware hw(m.audio);
        const LevelState s = hw.levels(*m.audio.objectID("d"), AudioDirection::input);
        EXPECT_EQ(s.volume, c.volume) << c.name;
        EXPECT_EQ(s.volumeControl, c.control) << c.name;
        EXPECT_EQ(s.volumeSettable, c.control.has_value()) << c.name;
        EXPECT_EQ(s.isMuted, c.muted) << c.name;
        EXPECT_EQ(s.muteOnChannels, c.muteChannels) << c.name;
    }
}

TEST(CoreAudioHardware, PerChannelMuteNeedsEveryChannel) {
    SimMachine m(oneDevice({{"uid", "d"}, {"name", "D"}, {"inputChannels", 2},
                            {"input", {{"volumeControl", "main"}, {"muteControl", "channels"}}}}));
    CoreAudioHardware hw(m.audio);
    const AudioObjectID id = *m.audio.objectID("d");
    m.audio.setFault("d", {audio::mute, audio::scopeInput, 2}, Fault::notSettable);
    LevelState s = hw.levels(id, AudioDirection::input);
    EXPECT_FALSE(s.muteSettable);
    EXPECT_EQ(s.muteOnChannels, (std::vector<std::uint32_t>{1, 2}));
    m.audio.setFault("d", {audio::mute, audio::scopeInput, 2}, Fault::readFails);
    s = hw.levels(id, AudioDirection::input);
    EXPECT_EQ(s.isMuted, std::nullopt);
    EXPECT_FALSE(s.muteSettable);
    EXPECT_TRUE(s.muteOnChannels.empty());
}

TEST(CoreAudioHardware, ChannelWritesKeepTheBalance) {
    struct Case {
        std::vector<float> before;
        float target;
        std::vector<float> after;
    };
    const Case cases[] = {
        {{0.2f, 0.8f}, 0.5f, {0.125f, 0.5f}},
        {{0.0f, 0.0f}, 0.5f, {0.5f, 0.5f}},
        {{0.2f, 0.8f}, 1.7f, {0.25f, 1.0f}},
        {{0.2f, 0.8f}, -0.3f, {0.0f, 0.0f}},
        {{0.2f, 0.8f}, std::numeric_limits<float>::quiet_NaN(), {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SimMachine m(oneDevice({{"uid", "d"}, {"name", "D"}, {"inputChannels", 2},
                                {"input", {{"volumeControl", "channels"}, {"channelVolumes", c.before}}}}));
        CoreAudioHardware hw(m.audio);
        const AudioObjectID id = *m.audio.objectID("d");
        EXPECT_EQ(hw.setVolume(c.target, id, AudioDirection::input, VolumeControl::onChannels({1, 2})), 0);
        const auto v = m.audio.channelVolumes("d", true);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FLOAT_EQ(v[0], c.after[0]) << c.target;
        EXPECT_FLOAT_EQ(v[1], c.after[1]) << c.target;
    }
}

TEST(CoreAudioHardware, WritesReportTheLastFailureAndEmptyListsWriteNothing) {
    SimMachine m(oneDevice({{"uid", "d"}, {"name", "D"}, {"inputChannels", 2},
                            {"input", {{"volumeControl", "channels"}, {"muteControl", "channels"}}}}));
    CoreAudioHardware hw(m.audio);
    const AudioObjectID id = *m.audio.objectID("d");
    EXPECT_EQ(hw.setVolume(0.5f, id, AudioDirection::input, VolumeControl::onChannels({})), 0);
    EXPECT_EQ(m.audio.writeCount(audio::volumeScalar), 0);
    m.audio.setFault("d", {audio::mute, audio::scopeInput, 1}, Fault::writeFails, -7);
    EXPECT_EQ(hw.setMuted(true, id, AudioDirection::input, {1, 2}), -7);
    EXPECT_EQ(m.audio.channelMutes("d", true), (std::vector<bool>{false, true})); // the second still written
    EXPECT_EQ(m.audio.isMuted("d", true), false); // never the main element
}

TEST(CoreAudioHardware, AGoneDeviceReadsAsUnread) {
    SimMachine m(oneDevice(testing::microphone()));
    CoreAudioHardware hw(m.audio);
    const AudioObjectID id = *m.audio.objectID("mic");
    m.audio.unplug(QStringLiteral("mic"));
    EXPECT_EQ(hw.levels(id, AudioDirection::input), LevelState::unread());
}

} // namespace
} // namespace vantrel
