#include "tools/color_picker/views/color_sliders.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

const ColorValue kGrey{RGBSpace::sRGB, 0.5, 0.5, 0.5, 1};

TEST(ColorSliders, TypedValuesAreClampedIntoTheirRange) {
    const ColorValue red = writeChannel(kGrey, SliderModel::rgb, RGBSpace::sRGB, 0, 0, 300).color;
    EXPECT_DOUBLE_EQ(red.red, 1);
    const ColorValue pink{RGBSpace::sRGB, 1, 0.5, 0.5, 1};
    const ColorValue unsaturated = writeChannel(pink, SliderModel::hsl, RGBSpace::sRGB, 0, 1, -5).color;
    EXPECT_NEAR(unsaturated.red, unsaturated.green, 1e-9);
    EXPECT_NEAR(unsaturated.green, unsaturated.blue, 1e-9);
    EXPECT_DOUBLE_EQ(withOpacity(kGrey, 120.5).alpha, 1);
    const ColorValue half = withOpacity(kGrey, 50.4);
    EXPECT_DOUBLE_EQ(half.alpha, 0.504);
    EXPECT_EQ(shownOpacity(half), 50);
}

TEST(ColorSliders, GreyKeepsTheStickyHue) {
    for (SliderModel model : {SliderModel::hsl, SliderModel::hsb}) {
        EXPECT_DOUBLE_EQ(readChannels(kGrey, model, RGBSpace::sRGB, 0)[0], 0);
        const ChannelWrite hue = writeChannel(kGrey, model, RGBSpace::sRGB, 0, 0, 200);
        EXPECT_DOUBLE_EQ(hue.stickyHue, 200);
        EXPECT_EQ(hue.color, kGrey) << "a grey stays the same grey";
        EXPECT_DOUBLE_EQ(readChannels(hue.color, model, RGBSpace::sRGB, hue.stickyHue)[0], 200);
        const ChannelWrite saturated = writeChannel(hue.color, model, RGBSpace::sRGB, hue.stickyHue, 1, 60);
        const Triple hsl = rgbToHSL(saturated.color.red, saturated.color.green, saturated.color.blue);
        EXPECT_NEAR(hsl[0], 200, 0.5);
    }
}

TEST(ColorSliders, WideColoursInEachSpace) {
    const ColorValue p3Green{RGBSpace::displayP3, 0, 1, 0, 1};
    EXPECT_TRUE(isOutsideSRGB(p3Green));
    EXPECT_FALSE(isOutsideSRGB(kGrey));
    // An sRGB slider brings it into sRGB; a Display P3 one keeps it wide.
    const ColorValue narrowed = writeChannel(p3Green, SliderModel::rgb, RGBSpace::sRGB, 0, 2, 10).color;
    EXPECT_EQ(narrowed.space, RGBSpace::sRGB);
    const ColorValue wide = writeChannel(p3Green, SliderModel::rgb, RGBSpace::displayP3, 0, 2, 10).color;
    EXPECT_EQ(wide.space, RGBSpace::displayP3);
    EXPECT_FALSE(isOutsideSRGB(narrowed));
}

TEST(ColorSliders, UnknownStoredChoicesReadAsDefaults) {
    EXPECT_EQ(sliderModelFromRaw(QStringLiteral("cmyk")), SliderModel::rgb);
    EXPECT_EQ(sliderModelFromRaw(QStringLiteral("hsb")), SliderModel::hsb);
    EXPECT_EQ(sliderSpaceFromRaw(QStringLiteral("adobe")), RGBSpace::sRGB);
    EXPECT_EQ(sliderSpaceFromRaw(QStringLiteral("displayP3")), RGBSpace::displayP3);
    EXPECT_STREQ(sliderChannels(SliderModel::hsb)[2].label, "Brightness");
}

} // namespace
