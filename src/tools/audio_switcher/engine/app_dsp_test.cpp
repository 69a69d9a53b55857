#include "tools/audio_switcher/engine/app_dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vantrel {
namespace {

// |H| of one section at angular frequency w, from its coefficients alone.
double magnitudeDB(const Biquad& s, double w) {
    const std::complex<double> z = std::polar(1.0, -w), z2 = z * z;
    const auto h = (double(s.b0) + double(s.b1) * z + double(s.b2) * z2) / (1.0 + double(s.a1) * z + double(s.a2) * z2);
    return 20 * std::log10(std::abs(h));
}

TEST(AppDSPCoefficients, MatchTheResponseTheCookbookPromises) {
    const double fs = 48000;
    struct Case {
        CorrectionFilter::Kind kind;
        double f, g, q;
    };
    const Case cases[] = {{CorrectionFilter::Kind::peak, 1000, 6, 1.1},   {CorrectionFilter::Kind::peak, 125, -12, 2},
                          {CorrectionFilter::Kind::peak, 16000, 3, 0.7},  {CorrectionFilter::Kind::lowShelf, 105, 5.5, 0.7},
                          {CorrectionFilter::Kind::lowShelf, 300, -4, 1}, {CorrectionFilter::Kind::highShelf, 8000, 4, 0.71},
                          {CorrectionFilter::Kind::highShelf, 3000, -6, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        switch (c.kind) {
        case CorrectionFilter::Kind::peak: {
            const Biquad s = peakingSection(c.f, c.g, c.q, fs);
            EXPECT_NEAR(magnitudeDB(s, 2 * std::numbers::pi * c.f / fs), c.g, 0.01); // full gain at the centre
            EXPECT_NEAR(magnitudeDB(s, 0.0), 0.0, 0.01); // none at DC
            EXPECT_FLOAT_EQ(s.b1, s.a1);
            break;
        }
        case CorrectionFilter::Kind::lowShelf: {
            const Biquad s = lowShelfSection(c.f, c.g, c.q, fs);
            EXPECT_NEAR(magnitudeDB(s, 0.0), c.g, 0.01);
            EXPECT_NEAR(magnitudeDB(s, std::numbers::pi), 0.0, 0.01);
            EXPECT_NEAR(magnitudeDB(s, 2 * std::numbers::pi * c.f / fs), c.g / 2, 0.01); // half the gain at the corner
            break;
        }
        case CorrectionFilter::Kind::highShelf: {
            const Biquad s = highShelfSection(c.f, c.g, c.q, fs);
            EXPECT_NEAR(magnitudeDB(s, std::numbers::pi), c.g, 0.01);
            EXPECT_NEAR(magnitudeDB(s, 0.0), 0.0, 0.01);
            EXPECT_NEAR(magnitudeDB(s, 2 * std::numbers::pi * c.f / fs), c.g / 2, 0.01);
            break;
        }
        }
    }
}

TEST(AppDSPCoefficients, PreparedListsFollowTheParameters) {
    AppDSPParameters p;
    p.eqGains = std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    auto prepared = AppDSP::prepare(p, 24000);
    ASSERT_TRUE(prepared.coefficients);
    EXPECT_EQ((*prepared.coefficients)[9], peakingSection(10800, 10, 1.1, 24000)); // 16 kHz capped at 0.45 fs
    EXPECT_EQ((*prepared.coefficients)[0], peakingSection(32, 1, 1.1, 24000));
    EXPECT_FALSE(prepared.correction);
    EXPECT_FLOAT_EQ(prepared.preamp, 1.0f);

    HeadphoneCorrection c{"x", -6, std::vector<CorrectionFilter>(40, CorrectionFilter{}), false};
    p.correction = c;
    EXPECT_FALSE(AppDSP::prepare(p, 48000).correction);
    p.correction->isOn = true;
    prepared = AppDSP::prepare(p, 48000);
    ASSERT_TRUE(prepared.correction);
    EXPECT_EQ(prepared.correction->size(), 31u);
    EXPECT_NEAR(prepared.preamp, 0.5012, 1e-4);
    p.correction->filters.clear();
    prepared = AppDSP::prepare(p, 48000);
    ASSERT_TRUE(prepared.correction);
    EXPECT_TRUE(prepared.correction->empty());
    EXPECT_NEAR(prepared.preamp, 0.5012, 1e-4);
}

struct Block {
    std::vector<float> l, r;
    Block(int n, float lv, float rv) : l(std::size_t(n), lv), r(std::size_t(n), rv) {}
    void run(AppDSP& dsp) { dsp.process(l.data(), r.data(), int(l.size())); }
};

TEST(AppDSP, LayoutBalanceAndLimiterTable) {
    struct Case {
        const char* what;
        AppDSPParameters p;
        float inL, inR, outL, outR;
    };
    AppDSPParameters neutral;
    auto with = [](auto change) {
        AppDSPParameters p;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"neutral", neutral, 0.3f, -0.7f, 0.3f, -0.7f},
        {"neutral passes 1.2 through", neutral, 1.2f, -1.2f, 1.2f, -1.2f},
        {"balance right", with([](auto& p) { p.balance = 0.5f; }), 0.8f, 0.8f, 0.4f, 0.8f},
        {"balance left only", with([](auto& p) { p.balance = -1; }), 0.8f, 0.8f, 0.8f, 0.0f},
        {"mono", with([](auto& p) { p.channels = ChannelMode::mono; }), 1, 0, 0.5f, 0.5f},
        {"swapped", with([](auto& p) { p.channels = ChannelMode::swapped; }), 0.1f, 0.2f, 0.2f, 0.1f},
        {"limited", with([](auto& p) { p.eqGains = std::vector<float>(10, 0.0f); }), 1.2f, 0.5f,
         float(0.9 + 0.1 * std::tanh(3.0)), 0.5f},
    };
    for (const Case& c : cases) {
        AppDSP dsp(48000);
        dsp.setParameters(c.p);
        Block b(64, c.inL, c.inR);
        b.run(dsp);
        // A flat equaliser is an identity apart from rounding.
        EXPECT_NEAR(b.l.back(), c.outL, 2e-4) << c.what;
        EXPECT_NEAR(b.r.back(), c.outR, 2e-4) << c.what;
        if (c.p.isNeutral()) {
            EXPECT_EQ(b.l.back(), c.outL) << c.what;
        }
    }
}

TEST(AppDSP, VolumeGlidesAndSettlesExactly) {
    AppDSP dsp(48000);
    AppDSPParameters p;
    p.gain = 0.5f;
    dsp.setParameters(p);
    Block b(1000, 1, 1);
    b.run(dsp);
    EXPECT_NEAR(b.l[0], 1.0f - 0.5f / 480, 1e-6);
    EXPECT_NEAR(b.l[239], 0.75f, 1e-3);
    EXPECT_EQ(b.l[480], 0.5f);
    EXPECT_EQ(b.l[999], 0.5f);
    EXPECT_EQ(dsp.gainNow(), 0.5f);
    EXPECT_FLOAT_EQ(dsp.peak(), b.l[0]);
}

TEST(AppDSP, NightModeAndLoudness) {
    AppDSPParameters night;
    night.nightMode = true;
    AppDSP quiet(48000);
    quiet.setParameters(night);
    Block tiny(256, 1e-7f, 0);
    tiny.run(quiet);
    EXPECT_FLOAT_EQ(tiny.l.back(), 1e-7f * 1.9952624f);

    AppDSP loud(48000);
    loud.setParameters(night);
    Block full(AppDSP::maxFrames, 1, 1);
    for (int i = 0; i < 3; ++i) full = Block(AppDSP::maxFrames, 1, 1), full.run(loud);
    EXPECT_NEAR(full.l.back(), std::pow(10.0, -0.5), 1e-3);
    // Longer blocks are cut to the buffer size.
    Block tooLong(AppDSP::maxFrames + 4, 0.25f, 0.25f);
    tooLong.run(loud);
    EXPECT_EQ(tooLong.l.back(), 0.25f);

    AppDSPParameters match;
    match.loudnessMatch = true;
    AppDSP silent(48000);
    silent.setParameters(match);
    Block zero(512, 0.002f, 0.002f);
    zero.run(silent);
    EXPECT_EQ(silent.loudnessGain(), 1.0f);
    AppDSP steady(48000);
    steady.setParameters(match);
    for (int i = 0; i < 60 * 48000 / 512; ++i) {
        Block b(512, 0.05f, 0.05f);
        b.run(steady);
    }
    EXPECT_NEAR(steady.loudnessGain(), 2.0f, 0.05f);
}

TEST(AppDSP, EqualiserStatesResetOnlyWhenItTurnsOnOrOff) {
    auto tail = [](bool offFirst) {
        AppDSP dsp(48000);
        AppDSPParameters p;
        p.eqGains = std::vector<float>(10, 6.0f);
        if (offFirst) {
            AppDSPParameters off;
            dsp.setParameters(off);
            Block warm(8, 1, 1);
            warm.run(dsp);
        }
        dsp.setParameters(p);
        Block impulse(8, 1, 1);
        impulse.run(dsp);
        p.eqGains = std::vector<float>(10, 5.0f);
        dsp.setParameters(p);
        Block silence(8, 0, 0);
        silence.run(dsp);
        const float ringing = silence.l[0];
        p.eqGains.reset();
        dsp.setParameters(p);
        silence.run(dsp);
        p.eqGains = std::vector<float>(10, 5.0f);
        dsp.setParameters(p);
        Block after(8, 0, 0);
        after.run(dsp);
        return std::pair{ringing, after.l[0]};
    };
    const auto [ringing, afterReset] = tail(true);
    EXPECT_NE(ringing, 0.0f); // gains changed, states kept
    EXPECT_EQ(afterReset, 0.0f); // off then on: from zero states
}

TEST(AppDSP, EmptyBlockClearsMeters) {
    AppDSP dsp(48000);
    Block b(16, 0.5f, 0.5f);
    b.run(dsp);
    EXPECT_FLOAT_EQ(dsp.peak(), 0.5f);
    EXPECT_FLOAT_EQ(dsp.rms(), 0.5f);
    float l = 0.3f, r = 0.3f;
    dsp.process(&l, &r, 0);
    EXPECT_EQ(l, 0.3f);
    EXPECT_EQ(dsp.peak(), 0.0f);
    EXPECT_EQ(dsp.rms(), 0.0f);
}

TEST(AppDSP, NonFiniteSettingsNeverReachTheSamples) {
    AppDSPParameters p;
    p.eqGains = std::vector<float>(10, std::numeric_limits<float>::quiet_NaN());
    p.correction = HeadphoneCorrection{"x", std::numeric_limits<float>::infinity(),
                                       {CorrectionFilter{CorrectionFilter::Kind::peak, 1000, 1e30f, 1}}, true};
    AppDSP dsp(48000);
    dsp.setParameters(p);
    Block b(64, 0.5f, 0.5f);
    b.run(dsp);
    for (float v : b.l) ASSERT_TRUE(std::isfinite(v));
}

} // namespace
} // namespace vantrel
