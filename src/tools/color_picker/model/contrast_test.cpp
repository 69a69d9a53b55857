#include "tools/color_picker/model/contrast.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }
const ColorValue& white() { return ColorValue::white(); }
const ColorValue& black() { return ColorValue::black(); }

TEST(Contrast, GreyOnWhiteIsFixedOneStepDarker) {
    const double ratio = measuredRatio(grey(0x77), white(), white());
    EXPECT_NEAR(ratio, 4.478, 1e-3);
    const auto text = reachingContrast(grey(0x77), true, white(), white(), 4.5);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, grey(0x76));
    EXPECT_NEAR(measuredRatio(*text, white(), white()), 4.542, 1e-3);
    const auto background = reachingContrast(white(), false, grey(0x77), white(), 4.5);
    ASSERT_TRUE(background);
    EXPECT_EQ(*background, grey(0x06));
}

TEST(Contrast, NoFixWhenReachedOrUnreachable) {
    EXPECT_FALSE(reachingContrast(black(), true, white(), white(), 4.5));
    EXPECT_FALSE(reachingContrast(grey(0x77), true, white(), white(), 22));
}

TEST(Contrast, SuggestedSRGBTextIsWholeEightBitSteps) {
    const ColorValue orange{RGBSpace::sRGB, 0.8, 0.6, 0.5, 1};
    const auto fix = reachingContrast(orange, true, white(), white(), 4.5);
    ASSERT_TRUE(fix);
    ASSERT_EQ(fix->space, RGBSpace::sRGB);
    for (double c : fix->components())
        EXPECT_DOUBLE_EQ(c * 255, std::round(c * 255));
    EXPECT_GE(measuredRatio(*fix, white(), white()), 4.5);
}

TEST(Contrast, APCA) {
    EXPECT_NEAR(apcaContrast(apcaLuminance(black()), apcaLuminance(white())), 106.04, 0.01);
    EXPECT_NEAR(apcaContrast(apcaLuminance(white()), apcaLuminance(black())), -107.88, 0.01);
    EXPECT_EQ(apcaContrast(0.3, 0.3), 0);
    // Display P3 green is measured with its own components and coefficients.
    EXPECT_DOUBLE_EQ(apcaLuminance({RGBSpace::displayP3, 0, 1, 0, 1}), 0.691749262585238);
}

TEST(Contrast, TranslucentBackgroundIsMeasuredAsTheBlend) {
    const ColorValue halfBlack{RGBSpace::sRGB, 0, 0, 0, 0.5};
    ColorValue translucentUnder = white();
    translucentUnder.alpha = 0.2; // ignored: the underlying colour counts as opaque
    const double ratio = measuredRatio(black(), halfBlack, translucentUnder);
    EXPECT_NEAR(ratio, contrastRatio(0, relativeLuminance({RGBSpace::sRGB, 0.5, 0.5, 0.5, 1})), 1e-12);
}

} // namespace
