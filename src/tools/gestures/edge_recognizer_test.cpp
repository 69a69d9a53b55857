#include "tools/gestures/edge_recognizer.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using K = EdgeEvent::Kind;

Touch at(double x, double y, std::int32_t id = 1, double size = 1) { return Touch{id, x, y, size, true, false}; }

EdgeRecognizer recognizer(EdgeConfig config = {}) { return EdgeRecognizer(TrackpadDevice{1, true, 130, 80}, config); }

std::vector<K> kinds(const std::vector<EdgeEvent>& events) {
    std::vector<K> out;
    for (const auto& e : events) out.push_back(e.kind);
    return out;
}

// Slides a finger up the left edge from y0 to each y in turn; returns every step event.
std::vector<EdgeEvent> slide(EdgeRecognizer& r, std::vector<double> ys, std::uint64_t flags = 0) {
    std::vector<EdgeEvent> all;
    double t = 0;
    for (double y : ys) {
        auto events = r.process({at(0.02, y)}, flags, t += 0.01);
        all.insert(all.end(), events.begin(), events.end());
    }
    return all;
}

int steps(const std::vector<EdgeEvent>& events, bool up) {
    return int(std::count_if(events.begin(), events.end(),
                             [&](const EdgeEvent& e) { return e.kind == K::step && e.up == up; }));
}

TEST(EdgeRecognizer, MiddleTouchIsIgnoredUntilLift) {
    auto r = recognizer();
    EXPECT_TRUE(r.process({at(0.5, 0.5)}, 0, 0).empty());
    EXPECT_TRUE(std::holds_alternative<EdgeRecognizer::Ignoring>(r.phase));
    EXPECT_TRUE(r.process({at(0.02, 0.5)}, 0, 0.1).empty());
    EXPECT_TRUE(r.process({}, 0, 0.2).empty());
    EXPECT_TRUE(std::holds_alternative<EdgeRecognizer::Idle>(r.phase));
}

TEST(EdgeRecognizer, LeftEdgeStepsEveryStepAfterSlop) {
    // 80 mm high pad: 1 mm is 0.0125 of the height.
    const double mm = 1.0 / 80;
    struct Case {
        const char* name;
        bool precise;
        std::uint64_t flags;
        double travelMM;
        int up;
    };
    const Case cases[] = {
        {"4.4 mm: no step yet", false, 0, 4.4, 0},
        {"4.5 mm: one step", false, 0, 4.5, 1},
        {"13.6 mm: three steps", false, 0, 13.6, 3},
        {"precise halves the step", true, 0, 13.6, 6},
        {"shift and option halve the step", false, 0x20000 | 0x80000, 13.6, 6},
        {"shift alone does not", false, 0x20000, 13.6, 3},
    };
    for (const Case& c : cases) {
        EdgeConfig config;
        config.precise = c.precise;
        auto r = recognizer(config);
        std::vector<double> ys = {0.2, 0.2 + 1.6 * mm};
        for (double d = 2; d <= c.travelMM + 1e-9; d += 0.5) ys.push_back(0.2 + d * mm);
        ys.push_back(0.2 + c.travelMM * mm);
        auto events = slide(r, ys, c.flags);
        EXPECT_EQ(steps(events, true), c.up) << c.name;
        EXPECT_EQ(events.front().kind, K::maySlide) << c.name;
        EXPECT_EQ(events[1].kind, K::slideBegan) << c.name;
        for (const auto& e : events)
            if (e.kind == K::step) {
                EXPECT_EQ(e.target, Adjustable::brightness) << c.name;
            }
    }
}

TEST(EdgeRecognizer, SlideTurningBackStepsDownAndCarriesTravel) {
    const double mm = 1.0 / 80;
    auto r = recognizer();
    auto events = slide(r, {0.5, 0.5 + 2 * mm, 0.5 + 5 * mm, 0.5 + 3 * mm, 0.5 - 2 * mm});
    EXPECT_EQ(steps(events, true), 1);
    EXPECT_EQ(steps(events, false), 1); // 5 → −2 mm: travel 0.5 − 7 = −6.5 passes −4.5 once
    auto lift = r.process({}, 0, 1);
    EXPECT_EQ(kinds(lift), std::vector<K>{K::slideEnded});
}

TEST(EdgeRecognizer, ActiveAreaAndPalmsAndSecondFinger) {
    EdgeConfig config;
    config.activeArea = ActiveArea::bottomHalf;
    config.mediaStrip = false;
    auto r = recognizer(config);
    EXPECT_TRUE(r.process({at(0.02, 0.6)}, 0, 0).empty());
    r.process({}, 0, 0.1);
    EXPECT_TRUE(r.process({at(0.02, 0.3, 1, 2.5)}, 0, 0.2).empty());
    r.process({}, 0, 0.3);
    EXPECT_EQ(kinds(r.process({at(0.02, 0.3)}, 0, 0.4)), std::vector<K>{K::maySlide});
    EXPECT_EQ(kinds(r.process({at(0.02, 0.35)}, 0, 0.5)), std::vector<K>{K::slideBegan});
    EXPECT_EQ(kinds(r.process({at(0.02, 0.4), at(0.5, 0.5, 2)}, 0, 0.6)), std::vector<K>{K::slideEnded});
    EXPECT_TRUE(r.process({at(0.02, 0.6)}, 0, 0.7).empty());
    EXPECT_TRUE(r.process({}, 0, 0.8).empty());
    EXPECT_TRUE(std::holds_alternative<EdgeRecognizer::Idle>(r.phase));
}

TEST(EdgeRecognizer, MediaSwipes) {
    struct Case {
        double mm;
        bool reverse;
        std::vector<K> expected;
    };
    const Case cases[] = {
        {11, false, {K::maySlide, K::slideBegan, K::slideEnded}},
        {12, false, {K::maySlide, K::slideBegan, K::nextTrack, K::slideEnded}},
        {40, false, {K::maySlide, K::slideBegan, K::nextTrack, K::slideEnded}},
        {-12, false, {K::maySlide, K::slideBegan, K::previousTrack, K::slideEnded}},
        {12, true, {K::maySlide, K::slideBegan, K::previousTrack, K::slideEnded}},
    };
    for (const Case& c : cases) {
        EdgeConfig config;
        config.reverseMedia = c.reverse;
        auto r = recognizer(config);
        std::vector<EdgeEvent> all;
        double t = 0;
        const double start = 0.5;
        auto push = [&](std::vector<Touch> touches) {
            auto e = r.process(touches, 0, t += 0.01);
            all.insert(all.end(), e.begin(), e.end());
        };
        push({at(start, 0.03)});
        const int n = int(std::abs(c.mm));
        for (int i = 2; i <= n; ++i) push({at(start + (c.mm > 0 ? i : -i) / 130.0, 0.03)});
        push({at(start + c.mm / 130.0, 0.03)});
        push({});
        EXPECT_EQ(kinds(all), c.expected) << c.mm << " " << c.reverse;
    }
}

TEST(EdgeRecognizer, CornerDoubleTapSequence) {
    EdgeConfig config;
    config.armedCorners = {Corner::bottomRight};
    config.mediaStrip = false;
    config.right = std::nullopt;
    auto r = recognizer(config);
    std::vector<EdgeEvent> all;
    auto push = [&](std::vector<Touch> touches, double t) {
        auto e = r.process(touches, 0, t);
        all.insert(all.end(), e.begin(), e.end());
    };
    push({at(0.9, 0.1)}, 0.0);
    push({}, 0.1);
    push({at(0.9, 0.1)}, 0.3);
    push({}, 0.4);
    EXPECT_EQ(all, (std::vector<EdgeEvent>{EdgeEvent::of(K::guardClicks), EdgeEvent::releaseClicks(true),
                                           EdgeEvent::of(K::guardClicks), EdgeEvent::doubleTap(Corner::bottomRight),
                                           EdgeEvent::releaseClicks(true)}));
    all.clear();
    push({at(0.9, 0.1)}, 5.0);
    push({}, 5.5); // held too long: no tap
    EXPECT_EQ(all, (std::vector<EdgeEvent>{EdgeEvent::of(K::guardClicks), EdgeEvent::releaseClicks(true)}));
}

TEST(EdgeRecognizer, TapsInTwoCornersAreNoDoubleTap) {
    EdgeConfig config;
    config.armedCorners = {Corner::topLeft, Corner::topRight};
    auto r = recognizer(config);
    r.process({at(0.05, 0.95)}, 0, 0);
    r.process({}, 0, 0.1);
    r.process({at(0.95, 0.95)}, 0, 0.2);
    EXPECT_EQ(kinds(r.process({}, 0, 0.3)), std::vector<K>{K::releaseClicks});
    r.process({at(0.95, 0.95)}, 0, 0.4);
    EXPECT_EQ(r.process({}, 0, 0.5)[0], EdgeEvent::doubleTap(Corner::topRight));
}

TEST(EdgeRecognizer, RequiredKeyStopsSlidesButNotTaps) {
    EdgeConfig config;
    config.requiredFlags = 0x800000;
    config.tapToPlay = true;
    auto r = recognizer(config);
    EXPECT_TRUE(r.process({at(0.02, 0.5)}, 0, 0).empty());
    r.process({}, 0, 0.1);
    EXPECT_EQ(kinds(r.process({at(0.02, 0.5)}, 0x800000, 0.2)), std::vector<K>{K::maySlide});
    r.process({}, 0, 0.3);
    // Media strip double tap without the key.
    EXPECT_EQ(kinds(r.process({at(0.5, 0.03)}, 0, 1.0)), std::vector<K>{K::guardClicks});
    r.process({}, 0, 1.1);
    r.process({at(0.5, 0.03)}, 0, 1.2);
    EXPECT_EQ(kinds(r.process({}, 0, 1.3)), (std::vector<K>{K::playPause, K::releaseClicks}));
}

TEST(EdgeRecognizer, CornerZones) {
    const double aspect = 130.0 / 80;
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.12, 1 - 0.195, 0.05, aspect), Corner::topLeft);
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.121, 0.99, 0.05, aspect), std::nullopt);
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.88, 0.195, 0.05, aspect), Corner::bottomRight);
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.88, 0.196, 0.05, aspect), std::nullopt);
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.5, 0.1, 0.25, aspect), Corner::bottomLeft);
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.51, 0.6, 0.25, aspect), Corner::topRight); // rows capped at 0.4
    EXPECT_EQ(EdgeRecognizer::cornerZone(0.51, 0.59, 0.25, aspect), std::nullopt);
}

TEST(EdgeRecognizer, DiagonalMoveIgnoresAndTopBandDrivesBacklight) {
    EdgeConfig config;
    config.topBacklight = true;
    auto r = recognizer(config);
    r.process({at(0.02, 0.5)}, 0, 0);
    EXPECT_TRUE(r.process({at(0.02 + 2 / 130.0, 0.5 + 2 / 80.0)}, 0, 0.1).empty());
    EXPECT_TRUE(std::holds_alternative<EdgeRecognizer::Ignoring>(r.phase));
    r.process({}, 0, 0.2);
    r.process({at(0.5, 0.97)}, 0, 0.3);
    EXPECT_EQ(kinds(r.process({at(0.5 + 2 / 130.0, 0.97)}, 0, 0.4)), std::vector<K>{K::slideBegan});
    auto e = r.process({at(0.5 + 5 / 130.0, 0.97)}, 0, 0.5);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], EdgeEvent::step(Adjustable::keyboardBacklight, true, false));
}

} // namespace
} // namespace vantrel
