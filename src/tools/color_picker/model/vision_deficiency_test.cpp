#include "tools/color_picker/model/vision_deficiency.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

double relativeY(const ColorValue& c) {
    const Triple lin = srgbToLinear(c.components());
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2];
}

TEST(VisionDeficiency, WhiteAndBlackStayForEveryDeficiency) {
    for (auto d : kVisionDeficiencies) {
        EXPECT_EQ(visionDeficiencyFromRaw(rawValue(d)), d);
        const ColorValue w = simulate(d, ColorValue::white());
        const ColorValue b = simulate(d, ColorValue::black());
        for (double c : w.components())
            EXPECT_NEAR(c, 1, 1e-4) << rawValue(d).toStdString();
        EXPECT_EQ(b.components(), (Triple{0, 0, 0}));
    }
    EXPECT_FALSE(visionDeficiencyFromRaw("Protanopia"));
}

TEST(VisionDeficiency, AppliesTheMatrixInLinearLight) {
    const ColorValue red{RGBSpace::sRGB, 1, 0, 0, 1};
    const Triple lin = srgbToLinear(simulate(VisionDeficiency::protanopia, red).components());
    EXPECT_NEAR(lin[0], 0.152286, 1e-6);
    EXPECT_NEAR(lin[1], 0.114503, 1e-6);
    EXPECT_EQ(lin[2], 0);
    for (const ColorValue& c : {red, ColorValue{RGBSpace::sRGB, 0.2, 0.7, 0.4, 1}}) {
        const ColorValue grey = simulate(VisionDeficiency::achromatopsia, c);
        EXPECT_EQ(grey.red, grey.green);
        EXPECT_EQ(grey.green, grey.blue);
        EXPECT_NEAR(srgbToLinear(grey.components())[0], relativeY(c), 1e-9);
    }
}

TEST(VisionDeficiency, WideColoursAreMappedFirstAndAlphaKept) {
    const ColorValue p3Green{RGBSpace::displayP3, 0, 1, 0, 0.4};
    for (auto d : kVisionDeficiencies) {
        const ColorValue s = simulate(d, p3Green);
        EXPECT_EQ(s.space, RGBSpace::sRGB);
        EXPECT_EQ(s.alpha, 0.4);
        for (double c : s.components()) {
            EXPECT_GE(c, 0);
            EXPECT_LE(c, 1);
        }
    }
    EXPECT_EQ(simulate(VisionDeficiency::tritanopia, ColorValue{RGBSpace::sRGB, 0.5, 0.5, 0.5, 3}).alpha, 1);
}

} // namespace
