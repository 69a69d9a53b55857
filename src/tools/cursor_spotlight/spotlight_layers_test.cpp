#include "tools/cursor_spotlight/spotlight_layers.h"

#include "kit/base/virtual_main_loop.h"
#include "tools/cursor_spotlight/spotlight_overlay.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(SpotlightOverlay, SurfaceAtPicksContainingThenNearestEarliest) {
    const std::vector<QRectF> sideBySide{QRectF(0, 0, 100, 100), QRectF(100, 0, 100, 100)};
    const std::vector<QRectF> gap{QRectF(0, 0, 100, 100), QRectF(200, 0, 100, 100)};
    struct Case {
        const char* name;
        std::vector<QRectF> frames;
        QPointF point;
        std::optional<std::size_t> expected;
    };
    const std::vector<Case> cases = {
        {"inside the first", sideBySide, {50, 50}, 0},
        {"shared edge belongs to the minimum edge", sideBySide, {100, 50}, 1},
        {"maximum edge of the last is outside, nearest is it", sideBySide, {200, 50}, 1},
        {"gap nearer the second", gap, {160, 50}, 1},
        {"gap tie: earlier wins", gap, {150, 50}, 0},
        {"below every screen", sideBySide, {150, -40}, 1},
        {"no screens", {}, {0, 0}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(SpotlightOverlay::indexAt(c.frames, c.point), c.expected) << c.name;
}

TEST(SpotlightLayers, ShadeRectsCoverTheBoundsAroundTheHole) {
    const QRectF bounds(0, 0, 1000, 800);
    auto area = [](const std::array<QRectF, 4>& rects, const QRectF& hole, const QRectF& b) {
        double total = hole.intersected(b).width() * hole.intersected(b).height();
        for (const QRectF& r : rects) total += std::max(0.0, r.width()) * std::max(0.0, r.height());
        return total;
    };
    const QRectF inside(400, 300, 100, 100), partly(-50, 700, 120, 160), away(2000, 2000, 50, 50);
    for (const QRectF& hole : {inside, partly, away}) EXPECT_DOUBLE_EQ(area(SpotlightLayers::shadeRects(hole, bounds), hole, bounds), 800000);
    const auto partlyRects = SpotlightLayers::shadeRects(partly, bounds);
    EXPECT_EQ(partlyRects[0].width(), 0); // nothing left of a hole past the left edge
    EXPECT_EQ(partlyRects[3].height(), 0);
    const auto awayRects = SpotlightLayers::shadeRects(away, bounds);
    EXPECT_EQ(awayRects[0], bounds); // wholly off screen: everything dimmed by the left shade
}

TEST(SpotlightLayers, PictureSizesAndOpeningAlphas) {
    SpotlightStyle style;
    style.haloRadius = 10;
    auto halo = SpotlightLayers::haloImage(style, 2);
    ASSERT_TRUE(halo);
    EXPECT_EQ(halo->width(), 62); // 31 points at scale 2
    style.clickRadius = 30;
    EXPECT_DOUBLE_EQ(SpotlightLayers::pulseSide(30), 72.6);
    auto pulse = SpotlightLayers::pulseImage(style, ClickButton::secondary, 1);
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->width(), 73);
    auto opening = SpotlightLayers::openingImage(100, 0.55, 1);
    ASSERT_TRUE(opening);
    EXPECT_EQ(qAlpha(opening->pixel(100, 100)), 0);
    EXPECT_NEAR(qAlpha(opening->pixel(0, 0)) / 255.0, 0.55, 0.01);
}

TEST(SpotlightLayers, PulseKeyframes) {
    const auto normal = SpotlightLayers::pulseKeyframes(false, 12);
    ASSERT_EQ(normal.times.size(), 13u);
    EXPECT_DOUBLE_EQ(normal.times[1], 1.0 / 12);
    EXPECT_DOUBLE_EQ(normal.scales.front(), 0.35);
    EXPECT_DOUBLE_EQ(normal.opacities.front(), 1);
    EXPECT_DOUBLE_EQ(normal.opacities.back(), 0);
    EXPECT_GT(normal.scales[6], 0.9);
    const auto still = SpotlightLayers::pulseKeyframes(true, 4);
    EXPECT_EQ(still.scales, (std::vector<double>{0.8, 0.8, 0.8, 0.8, 0.8}));
    EXPECT_DOUBLE_EQ(still.opacities[2], 1 - (0.5 - 0.5) * 2); // t = 0.25: the last opaque moment
}

TEST(SpotlightLayers, PulsesCapAtTwelveOutliveTheFadeAndFinish) {
    VirtualMainLoop loop;
    SpotlightLayers layers(loop);
    layers.setBounds(QRectF(0, 0, 500, 500));
    layers.setPresent(false, false);
    for (int i = 0; i < 13; ++i) layers.pulse(ClickButton::primary, QPointF(10 * i, 10));
    EXPECT_EQ(layers.pulseCount(), 12u);
    loop.advance(0.5);
    EXPECT_EQ(layers.pulseCount(), 0u);
}

TEST(SpotlightLayers, ApplyRendersOnlyOnChangeAndKeepsPulsePicturesForHaloChanges) {
    VirtualMainLoop loop;
    SpotlightLayers layers(loop);
    const int first = layers.renderCount();
    SpotlightStyle style;
    layers.apply(style, 2);
    EXPECT_EQ(layers.renderCount(), first);
    layers.pulse(ClickButton::primary, {0, 0});
    style.haloColor = {0, 0, 1, 1};
    layers.apply(style, 2);
    EXPECT_GT(layers.renderCount(), first);
    EXPECT_EQ(layers.cachedPulsePictures(), 1u);
    style.clickRadius = 40;
    layers.apply(style, 2);
    EXPECT_EQ(layers.cachedPulsePictures(), 0u);
}

TEST(SpotlightLayers, LayoutSnapsToDevicePixelsByMode) {
    VirtualMainLoop loop;
    SpotlightLayers layers(loop);
    layers.setBounds(QRectF(0, 0, 1000, 800));
    layers.pointer = QPointF(100.3, 200.2);
    layers.layout();
    EXPECT_TRUE(layers.haloShown());
    EXPECT_FALSE(layers.openingShown());
    EXPECT_DOUBLE_EQ(layers.haloFrame().x(), 68.5); // (100.3 − 31.86) on the half-point grid
    EXPECT_DOUBLE_EQ(layers.haloFrame().width(), 64); // ceil(63.72 × 2) / 2
    SpotlightStyle spot;
    spot.mode = SpotlightMode::spotlight;
    layers.apply(spot, 2);
    EXPECT_TRUE(layers.openingShown());
    EXPECT_EQ(layers.openingFrame().width(), 260);
    layers.pointer.reset();
    layers.layout();
    EXPECT_FALSE(layers.openingShown());
}

} // namespace
} // namespace vantrel
