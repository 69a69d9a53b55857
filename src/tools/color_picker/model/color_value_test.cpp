#include "tools/color_picker/model/color_value.h"

#include <QHash>
#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

const ColorValue kBlue{RGBSpace::sRGB, 26.0 / 255, 104.0 / 255, 234.0 / 255, 1};

void expectNear(const Triple& actual, const Triple& expected, double tolerance) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

TEST(ColorValue, ConvertingToItsOwnSpaceKeepsTheStoredBits) {
    const ColorValue wild{RGBSpace::displayP3, -0.25, 1.5, 0.3, 1};
    const Triple t = wild.converted(RGBSpace::displayP3);
    EXPECT_EQ(std::memcmp(t.data(), wild.components().data(), sizeof(Triple)), 0);
}

TEST(ColorValue, SRGBToDisplayP3AndBack) {
    const Triple p3 = kBlue.converted(RGBSpace::displayP3);
    expectNear(p3, {0.199897, 0.401865, 0.885674}, 1e-6);
    const ColorValue back{RGBSpace::displayP3, p3[0], p3[1], p3[2], 1};
    expectNear(back.converted(RGBSpace::sRGB), kBlue.components(), 1e-15);
}

TEST(ColorValue, FitToleranceClampsButFartherIsMapped) {
    const auto near = ColorValue{RGBSpace::sRGB, -0.005, 0.5, 0.5, 1.2}.rgb(RGBSpace::sRGB);
    EXPECT_FALSE(near.wasMapped);
    EXPECT_EQ(near.color.red, 0);
    EXPECT_EQ(near.color.alpha, 1);
    EXPECT_TRUE(ColorValue({RGBSpace::sRGB, -0.006, 0.5, 0.5, 1}).rgb(RGBSpace::sRGB).wasMapped);
}

TEST(ColorValue, DisplayP3GreenMapsIntoSRGBByChroma) {
    const ColorValue green{RGBSpace::displayP3, 0, 1, 0, 1};
    const Triple lch = green.oklch();
    expectNear({lch[0], lch[1], 0}, {0.8488, 0.3685, 0}, 5e-5);
    EXPECT_NEAR(lch[2], 145.64, 5e-3);
    const auto mapped = green.rgb(RGBSpace::sRGB);
    EXPECT_TRUE(mapped.wasMapped);
    EXPECT_EQ(mapped.color.space, RGBSpace::sRGB);
    expectNear(mapped.color.components(), {0, 0.98576, 0.15974}, 1e-5);
    EXPECT_EQ(eightBit(mapped.color.green), 0xFB);
    EXPECT_EQ(eightBit(mapped.color.blue), 0x29);
}

TEST(ColorValue, GamutMapEndsAtWhiteAndBlack) {
    for (double chroma : {0.0, 0.4, 5.0}) {
        EXPECT_EQ(gamutMap(RGBSpace::sRGB, 1.2, chroma, 40), (Triple{1, 1, 1}));
        EXPECT_EQ(gamutMap(RGBSpace::displayP3, 0, chroma, 40), (Triple{0, 0, 0}));
    }
}

TEST(ColorValue, GreysHaveNoHueAndWhiteIsLabHundred) {
    const Triple grey = ColorValue{RGBSpace::sRGB, 0.5, 0.5, 0.5, 1}.oklch();
    EXPECT_LT(grey[1], 1e-7);
    EXPECT_EQ(grey[2], 0);
    expectNear(linearSRGBToLabD50(ColorValue::white().linearSRGB()), {100, 0, 0}, 1e-4);
}

TEST(ColorValue, LabAndOKLabRoundTrip) {
    for (const Triple lin : {Triple{0.2, 0.5, 0.9}, Triple{1, 0, 0}, Triple{0.001, 0.002, 0.0005}}) {
        // The two published Bradford matrices are inverses only to about 1e-7.
        expectNear(labD50ToLinearSRGB(linearSRGBToLabD50(lin)), lin, 1e-6);
        // The OKLab constants carry ten digits, so its round trip is good to about 1e-7.
        expectNear(okLabToLinearSRGB(linearSRGBToOKLab(lin)), lin, 1e-6);
    }
}

TEST(ColorValue, TransferCurveKeepsTheSign) {
    const Triple lin = srgbToLinear({-0.5, 0.02, 0.5});
    EXPECT_LT(lin[0], 0);
    EXPECT_DOUBLE_EQ(lin[0], -lin[2]);
    EXPECT_DOUBLE_EQ(lin[1], 0.02 / 12.92);
    expectNear(linearToSRGB(lin), {-0.5, 0.02, 0.5}, 1e-15);
}

TEST(ColorValue, HSLAndHSB) {
    const Triple hsl = rgbToHSL(kBlue.red, kBlue.green, kBlue.blue);
    EXPECT_NEAR(hsl[0], 217.5, 1e-9);
    const Triple hsb = rgbToHSB(1, 0, 0);
    EXPECT_EQ(hsb, (Triple{0, 1, 1}));
    EXPECT_EQ(rgbToHSL(0.3, 0.3, 0.3), (Triple{0, 0, 0.3}));
    expectNear(hsbToRGB(180, 1, 1), {0, 1, 1}, 1e-15);
    expectNear(hueChromaToRGB(-60, 1, 0), {1, 0, 1}, 1e-15);
}

TEST(ColorValue, NormalizedPicksTheSmallerSpaceThatHoldsIt) {
    EXPECT_EQ(kBlue.normalized().space, RGBSpace::sRGB);
    const ColorValue p3Red{RGBSpace::displayP3, 1, 0, 0, 1};
    EXPECT_EQ(p3Red.normalized().space, RGBSpace::displayP3);
    const auto far = ColorValue::fromOKLCH(0.7, 0.5, 30, 2);
    EXPECT_TRUE(far.wasMapped);
    EXPECT_EQ(far.color.space, RGBSpace::displayP3);
    EXPECT_EQ(far.color.alpha, 1);
    EXPECT_FALSE(ColorValue::fromOKLCH(0.5, 0.05, 200, 1).wasMapped);
}

TEST(ColorValue, CompositingOverABackground) {
    const ColorValue p3Opaque{RGBSpace::displayP3, 0, 1, 0, 1};
    EXPECT_EQ(p3Opaque.composited(ColorValue::white()), p3Opaque);

    const ColorValue background{RGBSpace::sRGB, 0.2, 0.4, 0.6, 0.7};
    const ColorValue clear = ColorValue{RGBSpace::sRGB, 1, 0, 0, 0}.composited(background);
    expectNear(clear.components(), background.components(), 1e-15);
    EXPECT_DOUBLE_EQ(clear.alpha, 0.7);

    const ColorValue none = ColorValue{RGBSpace::sRGB, 1, 0, 0, 0}.composited({RGBSpace::displayP3, 0, 1, 0, 0});
    EXPECT_EQ(none, (ColorValue{RGBSpace::sRGB, 0, 0, 0, 0}));

    const ColorValue half = ColorValue{RGBSpace::sRGB, 0, 0, 0, 0.5}.composited(ColorValue::white());
    EXPECT_EQ(half.space, RGBSpace::sRGB);
    expectNear(half.components(), {0.5, 0.5, 0.5}, 1e-15);

    const ColorValue overWide = ColorValue{RGBSpace::sRGB, 0, 0, 0, 0.5}.composited(p3Opaque);
    EXPECT_EQ(overWide.space, RGBSpace::displayP3);
    expectNear(overWide.components(), {0, 0.5, 0}, 1e-15);
}

TEST(ColorValue, LooksSame) {
    const ColorValue p3 = kBlue.normalized();
    const Triple asP3 = kBlue.converted(RGBSpace::displayP3);
    EXPECT_FALSE(kBlue.looksSame({RGBSpace::displayP3, asP3[0], asP3[1], asP3[2], 1}));
    EXPECT_TRUE(kBlue.looksSame({RGBSpace::sRGB, kBlue.red + 0.001, kBlue.green, kBlue.blue, 1.0}));
    EXPECT_FALSE(kBlue.looksSame({RGBSpace::sRGB, kBlue.red, kBlue.green, kBlue.blue, 0.99}));
    EXPECT_TRUE(p3.looksSame(p3));
    // Both clip to the same sRGB bytes; only the OKLab distance tells them apart.
    const ColorValue a{RGBSpace::displayP3, 0, 1, 0, 1};
    EXPECT_TRUE(a.looksSame({RGBSpace::displayP3, 0, 0.9995, 0, 1}));
    EXPECT_FALSE(a.looksSame({RGBSpace::displayP3, 0, 0.99, 0, 1}));
}

TEST(ColorValue, JSONRoundTripAndStrictDecoding) {
    const ColorValue c{RGBSpace::displayP3, 0.1, 0.2, 0.3, 0.4};
    const auto j = toJson(c);
    EXPECT_EQ(j.dump(), R"({"space":"displayP3","red":0.1,"green":0.2,"blue":0.3,"alpha":0.4})");
    EXPECT_EQ(colorValueFromJson(nlohmann::json::parse(j.dump())), c);
    for (const char* bad : {R"({"space":"sRGB","red":0,"green":0,"blue":0})",
                            R"({"space":"srgb","red":0,"green":0,"blue":0,"alpha":1})",
                            R"({"space":"sRGB","red":"0","green":0,"blue":0,"alpha":1})",
                            R"({"space":"sRGB","red":null,"green":0,"blue":0,"alpha":1})", R"([1,2])"})
        EXPECT_FALSE(colorValueFromJson(nlohmann::json::parse(bad))) << bad;
}

TEST(ColorValue, HashAgreesWithEqualityForNegativeZero) {
    const ColorValue a{RGBSpace::sRGB, 0.0, 0.5, 0.5, 1};
    const ColorValue b{RGBSpace::sRGB, -0.0, 0.5, 0.5, 1};
    ASSERT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(qHash(a), qHash(ColorValue{RGBSpace::displayP3, 0.0, 0.5, 0.5, 1}));
}

TEST(ColorValue, PlatformColoursReadThroughTheFitChain) {
    const auto srgb = ColorValue::fromCGColor({QStringLiteral("sRGB"), true, {1.003, 0.5, 0.2}, 0.5}, kFitTolerance);
    ASSERT_TRUE(srgb);
    EXPECT_EQ(srgb->color, (ColorValue{RGBSpace::sRGB, 1, 0.5, 0.2, 0.5}));
    const auto p3 = ColorValue::fromCGColor({QStringLiteral("displayP3"), true, {1, 0, 0}, 1}, kFitTolerance);
    ASSERT_TRUE(p3);
    EXPECT_EQ(p3->color.space, RGBSpace::displayP3);
    EXPECT_FALSE(ColorValue::fromCGColor({QStringLiteral("sRGB"), true, {1, 0}, 1}, kFitTolerance));
    EXPECT_FALSE(ColorValue::fromCGColor({QStringLiteral("genericCMYK"), false, {0, 0, 0, 1}, 1}, kFitTolerance));
}

TEST(ColorValue, FolderIsInsideApplicationSupport) {
    EXPECT_EQ(colorPickerFolder(QStringLiteral("/home/a/.local/share/Vantrel")),
              QStringLiteral("/home/a/.local/share/Vantrel/Color Picker"));
}

} // namespace
