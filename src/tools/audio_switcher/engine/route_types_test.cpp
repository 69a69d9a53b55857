#include "tools/audio_switcher/engine/route_types.h"

#include "platform/audio/audio_hardware.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AudioTransport, CodesMapToTheTableAndUnknownCodesAreOther) {
    struct Case {
        std::uint32_t code;
        AudioTransport transport;
        const char* display;
        const char* out;
        const char* in;
        bool wireless;
        int group;
    };
    const Case cases[] = {
        {0, AudioTransport::unknown, "Other", "speaker.wave.2", "mic", false, 6},
        {fourCC("zzzz"), AudioTransport::unknown, "Other", "speaker.wave.2", "mic", false, 6},
        {fourCC("bltn"), AudioTransport::builtIn, "Built-in", "speaker.wave.2", "mic", false, 0},
        {fourCC("usb "), AudioTransport::usb, "USB", "hifispeaker", "mic", false, 1},
        {fourCC("blea"), AudioTransport::bluetoothLE, "Bluetooth", "headphones", "headphones", true, 2},
        {fourCC("grup"), AudioTransport::aggregate, "Aggregate", "square.stack.3d.up", "square.stack.3d.up", false, 5},
        {fourCC("fgrp"), AudioTransport::aggregate, "Aggregate", "square.stack.3d.up", "square.stack.3d.up", false, 5},
        {fourCC("ccwd"), AudioTransport::continuity, "iPhone", "iphone", "iphone", true, 4},
        {fourCC("ccwl"), AudioTransport::continuity, "iPhone", "iphone", "iphone", true, 4},
        {fourCC("eavb"), AudioTransport::avb, "Network (AVB)", "speaker.wave.2", "mic", false, 4},
        {fourCC("airp"), AudioTransport::airPlay, "AirPlay", "airplayaudio", "airplayaudio", true, 4},
        {fourCC("dprt"), AudioTransport::displayPort, "DisplayPort", "display", "display", false, 3},
    };
    for (const Case& c : cases) {
        const AudioTransport t = audioTransport(c.code);
        EXPECT_EQ(t, c.transport) << c.display;
        EXPECT_EQ(displayName(t), QString::fromUtf8(c.display));
        EXPECT_EQ(symbolName(t, false), QString::fromLatin1(c.out));
        EXPECT_EQ(symbolName(t, true), QString::fromLatin1(c.in));
        EXPECT_EQ(isWireless(t), c.wireless) << c.display;
        EXPECT_EQ(sortGroup(t), c.group) << c.display;
    }
}

TEST(AudioTransport, CaseNamesRoundTrip) {
    for (int i = 0; i <= int(AudioTransport::unknown); ++i) {
        const auto t = AudioTransport(i);
        EXPECT_EQ(audioTransportFromName(audioTransportName(t).toStdString()), t);
    }
    EXPECT_EQ(audioTransportName(AudioTransport::virtual_), QStringLiteral("virtual"));
    EXPECT_EQ(audioTransportFromName("Bluetooth"), std::nullopt);
}

TEST(AudioRoute, OnlyTheThreeNamesDecode) {
    EXPECT_EQ(audioRouteFromName("output"), AudioRoute::output);
    EXPECT_EQ(audioRouteFromName("input"), AudioRoute::input);
    EXPECT_EQ(audioRouteFromName("effects"), AudioRoute::effects);
    for (const char* bad : {"Output", "", "system", "outputs"}) EXPECT_EQ(audioRouteFromName(bad), std::nullopt) << bad;
    EXPECT_EQ(audioRouteName(AudioRoute::effects), QStringLiteral("effects"));
}

TEST(RouteResult, SentencesNameTheDevice) {
    using K = RouteResult::Kind;
    const QString name = QStringLiteral("Speakers");
    const std::pair<RouteResult, const char*> cases[] = {
        {RouteResult::rejected(-50), "macOS didn't switch to Speakers (error -50)."},
        {RouteResult::disconnected(QStringLiteral("x")), "Speakers disconnected while switching."},
        {RouteResult::timedOut(std::nullopt), "macOS didn't confirm Speakers in time."},
        {RouteResult::of(K::confirmed), "Speakers."},
        {RouteResult::of(K::alreadyActive), "Speakers."},
        {RouteResult::of(K::superseded), "replaced by a newer choice."},
        {RouteResult::of(K::unavailable), "Speakers isn't connected."},
        {RouteResult::of(K::unusable), "macOS can't use Speakers for this."},
        {RouteResult::of(K::notSettable), "macOS isn't allowing changes right now."},
    };
    for (const auto& [result, sentence] : cases) EXPECT_EQ(result.message(name), QString::fromUtf8(sentence));
    // A name with placeholders in it stays as it is.
    EXPECT_EQ(RouteResult::rejected(7).message(QStringLiteral("%1 %2")), QStringLiteral("macOS didn't switch to %1 %2 (error 7)."));
}

TEST(RouteResult, EqualityComparesPayloads) {
    EXPECT_EQ(RouteResult::timedOut(std::nullopt), RouteResult::timedOut(std::nullopt));
    EXPECT_NE(RouteResult::timedOut(QStringLiteral("a")), RouteResult::timedOut(std::nullopt));
    EXPECT_NE(RouteResult::timedOut(QStringLiteral("a")), RouteResult::disconnected(QStringLiteral("a")));
    EXPECT_NE(RouteResult::rejected(-50), RouteResult::rejected(-1));
    EXPECT_TRUE(RouteResult::of(RouteResult::Kind::alreadyActive).isSuccess());
    EXPECT_FALSE(RouteResult::of(RouteResult::Kind::superseded).isSuccess());
}

TEST(AudioDeviceInfo, CanBeDefaultFollowsStreamsFlagsAndLiveness) {
    AudioDeviceInfo d;
    d.uid = QStringLiteral("d");
    d.outputStreams = 1;
    EXPECT_TRUE(d.canBeDefault(AudioRoute::output)); // undetermined counts as yes
    EXPECT_FALSE(d.canBeDefault(AudioRoute::input)); // no input streams
    d.canBeDefaultOutput = false;
    d.canBeSystemOutput = true;
    EXPECT_FALSE(d.canBeDefault(AudioRoute::effects));
    d.canBeDefaultOutput.reset();
    d.canBeSystemOutput = false;
    EXPECT_FALSE(d.canBeDefault(AudioRoute::effects));
    d.canBeSystemOutput.reset();
    EXPECT_TRUE(d.canBeDefault(AudioRoute::effects));
    d.isHidden = true;
    EXPECT_FALSE(d.canBeDefault(AudioRoute::output));
    d.isHidden = false;
    d.isAlive = false;
    EXPECT_FALSE(d.canBeDefault(AudioRoute::output));
}

TEST(AudioSnapshot, LookupsAndEquality) {
    AudioSnapshot s;
    AudioDeviceInfo a;
    a.uid = QStringLiteral("a");
    a.outputStreams = 1;
    s.devices = {a};
    s.defaults[AudioRoute::output] = QStringLiteral("a");
    EXPECT_EQ(s.device(std::nullopt), std::nullopt);
    EXPECT_EQ(s.defaultDevice(AudioRoute::output)->uid, QStringLiteral("a"));
    EXPECT_EQ(s.defaultDevice(AudioRoute::effects), std::nullopt);
    AudioSnapshot t = s;
    t.generation = 2;
    EXPECT_NE(s, t);
    LevelState nan;
    nan.volume = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(nan, nan);
    EXPECT_EQ(LevelState::unread(), LevelState{});
}

} // namespace
} // namespace vantrel
