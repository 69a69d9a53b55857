#include "tools/middle_click/tap_recognizer.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

struct F {
    double t;
    std::vector<Touch> touches;
};
Touch land(int id, double x = 0.5, double y = 0.5) { return {id, x, y, 1, true, true}; }
Touch held(int id, double x = 0.5, double y = 0.5) { return {id, x, y, 1, true, false}; }

std::vector<TapResult> run(TapRecognizer& r, const std::vector<F>& frames) {
    std::vector<TapResult> out;
    for (const F& f : frames)
        if (auto res = r.feed(f.touches, f.t)) out.push_back(*res);
    return out;
}

TapRecognizer armed(TapSensitivity s = TapSensitivity::standard, std::optional<double> fraction = std::nullopt) {
    TapThresholds t = thresholds(s);
    t.yieldAtWidthFraction = fraction;
    TapRecognizer r(t, 130, 80);
    r.feed({}, -0.01);
    return r;
}

TEST(TapRecognizer, ScriptedFrames) {
    struct Case {
        const char* name;
        std::vector<F> frames;
        std::optional<TapResult> last;
    };
    const Case cases[] = {
        {"three land, lift 0.2 s later", {{0, {land(1), land(2), land(3)}}, {0.2, {}}}, TapResult::tap({0, 0.2, 0})},
        {"four at once", {{0, {land(1), land(2), land(3), land(4)}}}, TapResult::cancelled(TapCancel::fourthFinger, {0, 0, 0})},
        {"third lands exactly at the window", {{0, {land(1), land(2)}}, {0.12, {held(1), held(2), land(3)}}, {0.2, {}}},
         TapResult::tap({0.12, 0.2, 0})},
        {"third lands late with no frame between",
         {{0, {land(1)}}, {0.05, {held(1), land(2)}}, {0.15, {held(1), held(2), land(3)}}},
         TapResult::cancelled(TapCancel::landedApart, {0.15, 0.15, 0})},
        {"late third after waiting", {{0, {land(1), land(2)}}, {0.1, {held(1), held(2)}}, {0.13, {held(1), held(2)}},
                                      {0.2, {held(1), held(2), land(3)}}},
         TapResult::cancelled(TapCancel::landedApart, {0.2, 0.2, 0})},
        {"exactly max duration", {{0, {land(1), land(2), land(3)}}, {0.2, {held(1), held(2), held(3)}}, {0.35, {}}},
         TapResult::tap({0, 0.35, 0})},
        {"too slow", {{0, {land(1), land(2), land(3)}}, {0.2, {held(1), held(2), held(3)}}, {0.36, {held(1), held(2), held(3)}}},
         TapResult::cancelled(TapCancel::tooSlow, {0, 0.36, 0})},
        {"moved 3 mm", {{0, {land(1), land(2), land(3)}}, {0.05, {held(1, 0.5 + 3.0 / 130), held(2), held(3)}}},
         TapResult::cancelled(TapCancel::moved, {0, 0.05, 3.0})},
        {"finger returned", {{0, {land(1), land(2), land(3)}}, {0.05, {held(1), held(2)}}, {0.1, {held(1), held(2), land(4)}}},
         TapResult::cancelled(TapCancel::fingerReturned, {0, 0.1, 0})},
        {"data gap", {{0, {land(1), land(2), land(3)}}, {0.3, {held(1), held(2), held(3)}}},
         TapResult::cancelled(TapCancel::dataGap, {0, 0, 0})},
        {"gap exactly the limit is no gap", {{0, {land(1), land(2), land(3)}}, {0.25, {}}}, TapResult::tap({0, 0.25, 0})},
        {"two fingers never show", {{0, {land(1), land(2)}}, {0.05, {}}}, std::nullopt},
    };
    for (const Case& c : cases) {
        TapRecognizer r = armed();
        const auto results = run(r, c.frames);
        if (!c.last) {
            EXPECT_TRUE(results.empty()) << c.name;
            continue;
        }
        ASSERT_FALSE(results.empty()) << c.name;
        const TapResult& got = results.back();
        EXPECT_EQ(got.cancel, c.last->cancel) << c.name;
        EXPECT_NEAR(got.stats.landingSpread, c.last->stats.landingSpread, 1e-9) << c.name;
        EXPECT_NEAR(got.stats.duration, c.last->stats.duration, 1e-9) << c.name;
        EXPECT_NEAR(got.stats.movementMM, c.last->stats.movementMM, 1e-6) << c.name;
    }
}

TEST(TapRecognizer, TheYieldFractionNarrowsOnlyTheRelaxedLimit) {
    for (auto [s, moved] : {std::pair{TapSensitivity::relaxed, 2.7}, std::pair{TapSensitivity::standard, 2.55},
                            std::pair{TapSensitivity::strict, 1.55}}) {
        TapRecognizer r = armed(s, 0.02);
        const auto results = run(r, {{0, {land(1), land(2), land(3)}}, {0.05, {held(1, 0.5 + moved / 130), held(2), held(3)}}});
        ASSERT_EQ(results.size(), 1u) << rawValue(s).toStdString();
        EXPECT_EQ(results[0].cancel, TapCancel::moved);
        TapRecognizer ok = armed(s, 0.02);
        EXPECT_TRUE(run(ok, {{0, {land(1), land(2), land(3)}}, {0.05, {held(1, 0.5 + (moved - 0.2) / 130), held(2), held(3)}}}).empty());
    }
}

TEST(TapRecognizer, RestingFingersAtCreationCountOnlyAfterAnEmptyPad) {
    TapRecognizer r(thresholds(TapSensitivity::standard), 0, -1);
    EXPECT_DOUBLE_EQ(r.widthMM, 130);
    EXPECT_DOUBLE_EQ(r.heightMM, 80);
    EXPECT_TRUE(run(r, {{0, {held(1), held(2), land(3)}}, {0.1, {}}}).empty());
    EXPECT_EQ(run(r, {{0.2, {land(4), land(5), land(6)}}, {0.3, {}}}).size(), 1u);
}

TEST(TapRecognizer, PressCancelsAnAttemptWithThreeFingers) {
    TapRecognizer r = armed();
    run(r, {{0, {land(1), land(2), land(3)}}});
    const auto result = r.cancelPressed(0.05);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->cancel, TapCancel::pressed);
    EXPECT_EQ(r.phase, TapRecognizer::Phase::waitingForLift);
}

TEST(TapSensitivity, SummaryReadsTheLimits) {
    EXPECT_EQ(summary(TapSensitivity::standard), QStringLiteral("Fingers land within 120 ms, lift within 0.35 s, and move less than 2.5 mm."));
    EXPECT_EQ(summary(TapSensitivity::strict), QStringLiteral("Fingers land within 70 ms, lift within 0.25 s, and move less than 1.5 mm."));
}

} // namespace
} // namespace vantrel
