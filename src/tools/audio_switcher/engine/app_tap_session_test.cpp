#include "tools/audio_switcher/engine/app_tap_session.h"

#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "tools/audio_switcher/engine/audio_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

using testing::SimMachine;
using Mode = AppTapSession::Mode;
using Kind = AppTapSession::Failure::Kind;

nlohmann::json scenario() {
    auto headset = testing::device("headset", "usb", 2, 1);
    return {{"devices", {testing::speakers(), headset}},
            {"defaults", {{"output", "spk"}}},
            {"processes",
             {{{"pid", 501}, {"bundleId", "com.example.player"}, {"output", true}, {"toneHz", 440}, {"level", 0.5}},
              {{"pid", 502}, {"bundleId", "com.example.other"}, {"output", true}, {"toneHz", 660}, {"level", 0.5}}}}};
}

double rms(const std::vector<float>& v) {
    double sum = 0;
    for (float x : v) sum += double(x) * x;
    return v.empty() ? 0 : std::sqrt(sum / double(v.size()));
}

struct TapSessionTest : ::testing::Test {
    SimMachine m{scenario()};
    AudioObjectID player = *m.audio.processObject(501);
    AppTapSession::Configuration config(Mode mode, const char* output = "spk") {
        return {{player}, false, {QStringLiteral("com.example.player")}, mode, QString::fromLatin1(output)};
    }
};

TEST_F(TapSessionTest, ModesCreateWhatTheyNeedAndStopTearsItDown) {
    struct Case {
        Mode mode;
        SimAudio::Counts running;
        AudioTapDescription::MuteBehavior behavior;
    };
    const Case cases[] = {{Mode::process, {1, 1, 1, 1}, AudioTapDescription::MuteBehavior::mutedWhenTapped},
                          {Mode::meter, {1, 1, 1, 1}, AudioTapDescription::MuteBehavior::unmuted},
                          {Mode::mute, {1, 0, 0, 0}, AudioTapDescription::MuteBehavior::muted}};
    for (const Case& c : cases) {
        AppTapSession session(m.audio, config(c.mode));
        EXPECT_FALSE(session.start({}));
        EXPECT_EQ(m.audio.counts(), c.running);
        const auto tap = m.audio.taps().at(0);
        EXPECT_EQ(tap.muteBehavior, c.behavior);
        EXPECT_EQ(tap.name, QStringLiteral("Vantrel Audio Switcher"));
        EXPECT_TRUE(tap.isPrivate);
        EXPECT_EQ(session.dsp() != nullptr, c.mode != Mode::mute);
        if (c.mode != Mode::mute) {
            const auto g = m.audio.aggregates().at(0);
            EXPECT_EQ(g.name, QStringLiteral("Vantrel App Sound"));
            EXPECT_TRUE(g.uid.startsWith(QStringLiteral("com.vantrel.Vantrel.app-sound.")));
            EXPECT_EQ(g.mainSubDevice, QStringLiteral("spk"));
            EXPECT_TRUE(g.isPrivate && g.tapAutoStart && !g.isStacked);
            ASSERT_EQ(g.taps.size(), 1u);
            EXPECT_EQ(g.taps[0].uid, tap.uuid.toString(QUuid::WithoutBraces).toUpper());
        }
        session.stop();
        session.stop();
        EXPECT_EQ(m.audio.counts(), SimAudio::Counts{});
    }
}

TEST_F(TapSessionTest, AFailingStepLeavesNothingBehind) {
    struct Case {
        SimAudio::Step step;
        Kind kind;
    };
    const Case cases[] = {{SimAudio::Step::tap, Kind::tap},
                          {SimAudio::Step::aggregate, Kind::aggregate},
                          {SimAudio::Step::ioProc, Kind::ioProc},
                          {SimAudio::Step::start, Kind::start}};
    for (const Case& c : cases) {
        m.audio.failNext(c.step, 1852797029);
        AppTapSession session(m.audio, config(Mode::process));
        EXPECT_EQ(session.start({}), (AppTapSession::Failure{c.kind, 1852797029}));
        EXPECT_EQ(m.audio.counts(), SimAudio::Counts{});
    }
    m.audio.setSystemVersion(QStringLiteral("14.1"));
    AppTapSession old(m.audio, config(Mode::process));
    EXPECT_EQ(old.start({}), (AppTapSession::Failure{Kind::unsupported, 0}));
    EXPECT_EQ(m.audio.counts(), SimAudio::Counts{});
}

TEST_F(TapSessionTest, TapBufferFollowsTheOutputsOwnInputsAndRateFallsBack) {
    EXPECT_EQ(inputBufferCount(m.audio, QStringLiteral("headset")), 1);
    EXPECT_EQ(inputBufferCount(m.audio, QStringLiteral("spk")), 0);
    EXPECT_EQ(inputBufferCount(m.audio, QStringLiteral("nobody")), 0);
    EXPECT_EQ(defaultOutputUID(m.audio), QStringLiteral("spk"));
    AppTapSession headset(m.audio, config(Mode::process, "headset"));
    ASSERT_FALSE(headset.start({}));
    EXPECT_EQ(headset.tapBufferIndex(), 1);
    headset.stop();
    for (std::optional<double> rate : {std::optional<double>(), std::optional<double>(0.0)}) {
        m.audio.setAggregateSampleRate(rate);
        AppTapSession s(m.audio, config(Mode::process));
        ASSERT_FALSE(s.start({}));
        EXPECT_EQ(s.dsp()->sampleRate(), 48000);
    }
}

TEST_F(TapSessionTest, RenderCopiesTheTapAndFillsEveryOutputLayout) {
    AppTapSession session(m.audio, config(Mode::process, "headset"));
    ASSERT_FALSE(session.start({}));
    // Fewer input buffers than the tap's index: the last one is used; mono feeds both sides.
    std::vector<float> mono = {0.2f, 0.4f, 0.6f, 0.8f};
    AudioIOBuffer in{1, 16, mono.data()};
    struct Case {
        std::uint32_t channels;
        std::vector<float> expectedFrame1;
    };
    const Case cases[] = {{1, {0.4f}}, {2, {0.4f, 0.4f}}, {6, {0.4f, 0.4f, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        std::vector<float> out(8 * c.channels, 9.0f);
        AudioIOBuffer o{c.channels, std::uint32_t(out.size() * 4), out.data()};
        session.render(&in, 1, &o, 1, false);
        for (std::uint32_t j = 0; j < c.channels; ++j) EXPECT_NEAR(out[c.channels + j], c.expectedFrame1[j], 1e-6) << c.channels;
        for (std::uint32_t j = 0; j < c.channels; ++j) EXPECT_EQ(out[5 * c.channels + j], 0.0f); // beyond the tapped frames
    }
    // Meter mode: silence out, meters still move.
    std::vector<float> out(8, 9.0f);
    AudioIOBuffer o{2, 32, out.data()};
    session.render(&in, 1, &o, 1, true);
    EXPECT_EQ(out, std::vector<float>(8, 0.0f));
    EXPECT_GT(session.dsp()->peak(), 0.7f);
    // A cycle longer than the buffers is cut to them.
    std::vector<float> big(2 * 20000, 0.1f), bigOut(2 * 20000, 9.0f);
    AudioIOBuffer bi{2, std::uint32_t(big.size() * 4), big.data()}, bo{2, std::uint32_t(bigOut.size() * 4), bigOut.data()};
    session.render(&bi, 1, &bo, 1, false);
    EXPECT_NE(bigOut[2 * 16383], 0.0f);
    EXPECT_EQ(bigOut[2 * 16384], 0.0f);
}

TEST_F(TapSessionTest, ToneThroughTheMixer) {
    QTemporaryDir dir;
    m.audio.setRecordDir(dir.path());
    m.audio.setProcessRunning(502, false, std::nullopt); // only the player sounds
    m.audio.renderCycle(4800);
    const double plain = rms(m.audio.lastMix(QStringLiteral("spk")));
    EXPECT_NEAR(plain, 0.5 / std::sqrt(2.0), 0.01);

    AppDSPParameters quarter;
    quarter.gain = 0.25f;
    AppTapSession session(m.audio, config(Mode::process));
    ASSERT_FALSE(session.start(quarter));
    m.audio.renderCycle(4800); // the glide settles in 480 samples
    m.audio.renderCycle(4800);
    EXPECT_NEAR(rms(m.audio.lastMix(QStringLiteral("spk"))) / plain, 0.25, 0.01);
    EXPECT_GT(session.framesWithSound(), 0);
    session.stop();

    AppTapSession mute(m.audio, config(Mode::mute));
    ASSERT_FALSE(mute.start({}));
    m.audio.renderCycle(4800);
    EXPECT_EQ(rms(m.audio.lastMix(QStringLiteral("spk"))), 0.0);
    mute.stop();

    QFile wav(QDir(dir.path()).filePath(QStringLiteral("spk.wav")));
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    ASSERT_GE(bytes.size(), 44);
    EXPECT_EQ(bytes.left(4), QByteArray("RIFF"));
    EXPECT_EQ(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    std::uint32_t dataSize = 0;
    std::memcpy(&dataSize, bytes.constData() + 40, 4);
    EXPECT_EQ(dataSize, 4u * 4800 * 4); // four cycles, stereo 16-bit
    EXPECT_EQ(bytes.size(), qsizetype(44 + dataSize));
}

// The running app's shape: the simulator's own I/O thread renders while the
// engine changes parameters and another thread reads the meter.
TEST(TapSessionThreads, ParametersAndMetersCrossThreadsSafely) {
    SimAudio audio(nullptr, scenario());
    ThreadQueue engineQueue(QStringLiteral("test.audio-switcher.apps"));
    AppAudioEngine engine(audio, engineQueue, 1);
    AppAudioEngine::Wanted w;
    w.appID = QStringLiteral("player");
    w.processObjects = {*audio.processObject(501)};
    w.decision.outputUID = QStringLiteral("spk");
    w.decision.parameters.gain = 0.5f;
    engine.apply({w});
    float peak = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; peak <= 0 && std::chrono::steady_clock::now() < deadline; ++i) {
        w.decision.parameters.gain = i % 2 ? 0.5f : 0.75f;
        engine.apply({w});
        engineQueue.sync([] {});
        peak = engine.meterLevel(QStringLiteral("player")).value_or(0);
    }
    EXPECT_GT(peak, 0.0f);
    engineQueue.sync([&] { engine.stopAll(); });
    EXPECT_EQ(audio.counts(), SimAudio::Counts{});
}

} // namespace
} // namespace vantrel
