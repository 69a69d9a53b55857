#include "platform/audio/pulse_audio_hardware.h"

#include "platform/audio/pulse_test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <set>

namespace vantrel {
namespace {

using Json = nlohmann::json;

struct PulseTest : ::testing::Test {
    testing::PulseTestServer server{{QStringLiteral("module-null-sink sink_name=alpha sink_properties=device.description=Alpha"),
                                     QStringLiteral("module-null-sink sink_name=beta sink_properties=device.description=Beta"),
                                     QStringLiteral("module-null-source source_name=mic1 description=Mic1")}};
    std::unique_ptr<PulseAudioHardware> hw;
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        hw = PulseAudioHardware::connect(server.server(), 5);
        ASSERT_TRUE(hw);
    }
    std::vector<AudioObjectID> ids() const {
        std::uint32_t size = 0;
        hw->propertyDataSize(audio::systemObject, {audio::devices}, size);
        std::vector<AudioObjectID> out(size / 4);
        hw->propertyData(audio::systemObject, {audio::devices}, size, out.data());
        return out;
    }
    QString text(AudioObjectID id, std::uint32_t selector) const {
        QString t;
        hw->stringProperty(id, {selector}, t);
        return t;
    }
    AudioObjectID byUID(const QString& uid) const {
        for (AudioObjectID id : ids())
            if (text(id, audio::deviceUID) == uid) return id;
        return 0;
    }
};

TEST_F(PulseTest, DevicesAreTheSinksAndTheSourcesThatAreNotMonitors) {
    std::vector<std::pair<QString, QString>> expected;
    std::set<std::string> sinks;
    for (const char* kind : {"sinks", "sources"}) {
        const Json list = Json::parse(server.pactl({QStringLiteral("-f"), QStringLiteral("json"), QStringLiteral("list"),
                                                    QString::fromLatin1(kind)}).toStdString());
        for (const Json& d : list) {
            // A source's "monitor_source" names the sink it monitors.
            if (std::strcmp(kind, "sinks") == 0) sinks.insert(d["name"].get<std::string>());
            else if (sinks.count(d.value("monitor_source", std::string()))) continue;
            expected.emplace_back(QString::fromStdString(d["name"]), QString::fromStdString(d["description"]));
        }
    }
    std::vector<std::pair<QString, QString>> seen;
    for (AudioObjectID id : ids()) seen.emplace_back(text(id, audio::deviceUID), text(id, audio::name));
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(seen.size(), 3u);

    const AudioObjectID mic = byUID(QStringLiteral("mic1"));
    std::uint32_t size = 0;
    EXPECT_EQ(hw->propertyDataSize(mic, {audio::streams, audio::scopeInput}, size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(hw->propertyDataSize(mic, {audio::streams, audio::scopeOutput}, size), 0);
    EXPECT_EQ(size, 0u);
}

TEST_F(PulseTest, DefaultSwitchReachesTheServer) {
    const AudioObjectID beta = byUID(QStringLiteral("beta"));
    ASSERT_NE(beta, 0u);
    bool settable = false;
    EXPECT_EQ(hw->isPropertySettable(audio::systemObject, {audio::defaultOutputDevice}, settable), 0);
    EXPECT_TRUE(settable);
    EXPECT_EQ(hw->setPropertyData(audio::systemObject, {audio::defaultOutputDevice}, 4, &beta), 0);
    EXPECT_EQ(server.pactl({QStringLiteral("get-default-sink")}).trimmed(), QByteArray("beta"));
    AudioObjectID now = 0;
    std::uint32_t size = 4;
    hw->propertyData(audio::systemObject, {audio::defaultOutputDevice}, size, &now);
    EXPECT_EQ(now, beta);
    hw->propertyData(audio::systemObject, {audio::defaultSystemOutputDevice}, size, &now);
    EXPECT_EQ(now, beta); // effects follow the default sink
    // A source can't be the default output.
    const AudioObjectID mic = byUID(QStringLiteral("mic1"));
    EXPECT_NE(hw->setPropertyData(audio::systemObject, {audio::defaultOutputDevice}, 4, &mic), 0);
}

TEST_F(PulseTest, VolumeAndMuteWritesAndOutsideChanges) {
    const AudioObjectID alpha = byUID(QStringLiteral("alpha"));
    float half = 0.5f;
    EXPECT_EQ(hw->setPropertyData(alpha, {audio::volumeScalar, audio::scopeOutput, 0}, 4, &half), 0);
    EXPECT_TRUE(server.pactl({QStringLiteral("get-sink-volume"), QStringLiteral("alpha")}).contains("50%"));
    float right = 0.25f;
    EXPECT_EQ(hw->setPropertyData(alpha, {audio::volumeScalar, audio::scopeOutput, 2}, 4, &right), 0);
    float v = 0;
    std::uint32_t size = 4;
    hw->propertyData(alpha, {audio::volumeScalar, audio::scopeOutput, 1}, size, &v);
    EXPECT_NEAR(v, 0.5f, 0.001);
    hw->propertyData(alpha, {audio::volumeScalar, audio::scopeOutput, 2}, size, &v);
    EXPECT_NEAR(v, 0.25f, 0.001);
    std::uint32_t muted = 1;
    EXPECT_EQ(hw->setPropertyData(alpha, {audio::mute, audio::scopeOutput, 0}, 4, &muted), 0);
    EXPECT_TRUE(server.pactl({QStringLiteral("get-sink-mute"), QStringLiteral("alpha")}).contains("yes"));
    EXPECT_FALSE(hw->hasProperty(alpha, {audio::mute, audio::scopeOutput, 1})); // the server mutes whole devices
}

} // namespace
} // namespace vantrel
