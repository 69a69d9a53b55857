#include "tools/color_picker/model/color_format.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

const ColorValue kBlue{RGBSpace::sRGB, 26.0 / 255, 104.0 / 255, 234.0 / 255, 1};
const ColorValue kHalfBlue{RGBSpace::sRGB, 26.0 / 255, 104.0 / 255, 234.0 / 255, 0.5};
const FormatOptions kOther{4, false, AlphaMode::automatic, CSSSyntax::modern, CodeSpace::displayP3, false};

struct WorkedRow {
    ColorFormat format;
    const char* opaque;
    const char* half;
    const char* other;
};

const WorkedRow kWorked[] = {
    {ColorFormat::hex, "#1A68EA", "#1A68EA80", "#1a68ea80"},
    {ColorFormat::rgb, "rgb(26, 104, 234)", "rgba(26, 104, 234, 0.5)", "rgb(26 104 234 / 0.5)"},
    {ColorFormat::hsl, "hsl(218, 83%, 51%)", "hsla(218, 83%, 51%, 0.5)", "hsl(217.5 83.2% 50.98% / 0.5)"},
    {ColorFormat::hsb, "hsb(218, 89%, 92%)", "hsba(218, 89%, 92%, 0.5)", "hsba(217.5, 88.89%, 91.76%, 0.5)"},
    {ColorFormat::lab, "lab(45.8% 16.9 -73.4)", "lab(45.8% 16.9 -73.4 / 0.5)", "lab(45.83% 16.88 -73.36 / 0.5)"},
    {ColorFormat::oklch, "oklch(55.3% 0.21 260.6)", "oklch(55.3% 0.21 260.6 / 0.5)", "oklch(55.27% 0.21 260.58 / 0.5)"},
    {ColorFormat::displayP3, "color(display-p3 0.2 0.402 0.886)", "color(display-p3 0.2 0.402 0.886 / 0.5)",
     "color(display-p3 0.1999 0.4019 0.8857 / 0.5)"},
    {ColorFormat::swiftUI, "Color(.sRGB, red: 0.102, green: 0.408, blue: 0.918)",
     "Color(.sRGB, red: 0.102, green: 0.408, blue: 0.918, opacity: 0.5)",
     "Color(.displayP3, red: 0.1999, green: 0.4019, blue: 0.8857, opacity: 0.5)"},
    {ColorFormat::appKit, "NSColor(srgbRed: 0.102, green: 0.408, blue: 0.918, alpha: 1)",
     "NSColor(srgbRed: 0.102, green: 0.408, blue: 0.918, alpha: 0.5)",
     "NSColor(displayP3Red: 0.1999, green: 0.4019, blue: 0.8857, alpha: 0.5)"},
    {ColorFormat::uiKit, "UIColor(red: 0.102, green: 0.408, blue: 0.918, alpha: 1)",
     "UIColor(red: 0.102, green: 0.408, blue: 0.918, alpha: 0.5)",
     "UIColor(displayP3Red: 0.1999, green: 0.4019, blue: 0.8857, alpha: 0.5)"},
    {ColorFormat::openGL, "vec4(0.102, 0.408, 0.918, 1.0)", "vec4(0.102, 0.408, 0.918, 0.5)",
     "vec4(0.1999, 0.4019, 0.8857, 0.5)"},
};

TEST(ColorFormat, WorkedExampleByteForByte) {
    for (const auto& row : kWorked) {
        SCOPED_TRACE(rawValue(row.format).toStdString());
        EXPECT_EQ(formatText(row.format, kBlue), QString::fromUtf8(row.opaque));
        EXPECT_EQ(formatText(row.format, kHalfBlue), QString::fromUtf8(row.half));
        EXPECT_EQ(formatText(row.format, kHalfBlue, kOther), QString::fromUtf8(row.other));
    }
    EXPECT_EQ(cssColorText(kBlue), QStringLiteral("color(srgb 0.101961 0.407843 0.917647)"));
    EXPECT_EQ(cssColorText(kHalfBlue), QStringLiteral("color(srgb 0.101961 0.407843 0.917647 / 0.5)"));
    EXPECT_EQ(descriptiveName(kBlue), QStringLiteral("vivid blue"));
    EXPECT_EQ(descriptiveName(kHalfBlue), QStringLiteral("vivid blue (50% opaque)"));
}

TEST(ColorFormat, DisplayP3GreenIsMappedOnlyWhereTheFormatNeedsSRGB) {
    const ColorValue green{RGBSpace::displayP3, 0, 1, 0, 1};
    const std::pair<ColorFormat, const char*> rows[] = {
        {ColorFormat::hex, "#00FB29"},
        {ColorFormat::rgb, "rgb(0, 251, 41)"},
        {ColorFormat::hsl, "hsl(130, 100%, 49%)"},
        {ColorFormat::lab, "lab(86.6% -106.5 102.9)"},
        {ColorFormat::oklch, "oklch(84.9% 0.369 145.6)"},
        {ColorFormat::displayP3, "color(display-p3 0 1 0)"},
        {ColorFormat::swiftUI, "Color(.displayP3, red: 0, green: 1, blue: 0)"},
        {ColorFormat::openGL, "vec4(0.0, 1.0, 0.0, 1.0)"},
    };
    for (const auto& [fmt, text] : rows) {
        const auto out = format(fmt, green);
        EXPECT_EQ(out.text, QString::fromUtf8(text));
        EXPECT_EQ(out.mapped, fmt == ColorFormat::hex || fmt == ColorFormat::rgb || fmt == ColorFormat::hsl)
            << text;
    }
    FormatOptions srgbCode;
    srgbCode.codeSpace = CodeSpace::sRGB;
    const auto code = format(ColorFormat::swiftUI, green, srgbCode);
    EXPECT_EQ(code.text, QStringLiteral("Color(.sRGB, red: 0, green: 0.986, blue: 0.16)"));
    EXPECT_TRUE(code.mapped);
}

TEST(ColorFormat, AlphaModes) {
    FormatOptions never;
    never.alpha = AlphaMode::never;
    EXPECT_EQ(formatText(ColorFormat::openGL, kBlue, never), QStringLiteral("vec3(0.102, 0.408, 0.918)"));
    FormatOptions always;
    always.alpha = AlphaMode::always;
    EXPECT_EQ(formatText(ColorFormat::rgb, kBlue, always), QStringLiteral("rgba(26, 104, 234, 1)"));
    EXPECT_EQ(formatText(ColorFormat::hex, kBlue, always), QStringLiteral("#1A68EAFF"));
    EXPECT_EQ(formatText(ColorFormat::lab, kBlue, always), QStringLiteral("lab(45.8% 16.9 -73.4 / 1)"));
    ColorValue nearlyOpaque = kBlue;
    nearlyOpaque.alpha = 0.9996;
    EXPECT_EQ(formatText(ColorFormat::rgb, nearlyOpaque), QStringLiteral("rgb(26, 104, 234)"));
    nearlyOpaque.alpha = 0.999;
    EXPECT_EQ(formatText(ColorFormat::rgb, nearlyOpaque), QStringLiteral("rgba(26, 104, 234, 0.999)"));
}

TEST(ColorFormat, PrecisionBounds) {
    FormatOptions low;
    low.precision = 0;
    EXPECT_EQ(formatText(ColorFormat::rgb, kHalfBlue, low), QStringLiteral("rgba(26, 104, 234, 0.5)"));
    EXPECT_EQ(formatText(ColorFormat::lab, kBlue, low), QStringLiteral("lab(46% 17 -73)"));
    FormatOptions high;
    high.precision = 10;
    EXPECT_EQ(formatText(ColorFormat::openGL, kBlue, high), QStringLiteral("vec4(0.10196078, 0.40784314, 0.91764706, 1.0)"));
}

TEST(ColorFormat, WholeHueNeverReads360) {
    // Hue just above 359.5°.
    const ColorValue c{RGBSpace::sRGB, 1, 0, 0.005, 1};
    const double hue = rgbToHSL(c.red, c.green, c.blue)[0];
    ASSERT_GT(hue, 359.5);
    EXPECT_TRUE(formatText(ColorFormat::hsl, c).startsWith(QStringLiteral("hsl(0, ")));
    FormatOptions decimals;
    decimals.wholeHSL = false;
    decimals.precision = 3;
    EXPECT_TRUE(formatText(ColorFormat::hsl, c, decimals).startsWith(QStringLiteral("hsl(359.")));
}

TEST(ColorFormat, FormatDecimal) {
    struct Case {
        int decimals;
        bool trim;
        double value;
        const char* text;
    };
    const Case cases[] = {{3, true, 0.5, "0.5"},      {3, false, 0.5, "0.500"},  {0, true, 2.5, "3"},
                          {0, true, -2.5, "-3"},      {2, true, -0.004, "0"},    {2, true, -0.006, "-0.01"},
                          {3, true, std::nan(""), "0"}, {10, true, 1.0 / 3, "0.33333333"}, {3, true, 1.9996, "2"},
                          {-2, true, 12.4, "12"},     {3, true, INFINITY, "0"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatDecimal(c.decimals, c.trim, c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST(ColorFormat, DescriptiveNames) {
    const std::pair<ColorValue, const char*> cases[] = {
        {{RGBSpace::sRGB, 0.5, 0.5, 0.5, 1}, "grey"},
        {{RGBSpace::sRGB, 0.55, 0.35, 0.1, 1}, "brown"},
        {{RGBSpace::sRGB, 1, 0.75, 0.8, 1}, "light muted pink"},
        {{RGBSpace::sRGB, 1, 0, 0, 0.04}, "transparent"},
        {{RGBSpace::sRGB, 1, 1, 1, 1}, "white"},
        {{RGBSpace::sRGB, 0, 0, 0, 0.3}, "black (30% opaque)"},
    };
    for (const auto& [color, name] : cases)
        EXPECT_EQ(descriptiveName(color), QString::fromUtf8(name));
}

TEST(ColorFormat, RawValuesAndTexts) {
    ASSERT_EQ(allColorFormats().size(), 11u);
    for (ColorFormat f : allColorFormats())
        EXPECT_EQ(colorFormatFromRaw(rawValue(f)), f);
    EXPECT_FALSE(colorFormatFromRaw(QStringLiteral("HEX")));
    EXPECT_EQ(displayName(ColorFormat::hsb), QStringLiteral("HSB / HSV"));
    EXPECT_EQ(summary(ColorFormat::openGL), QStringLiteral("vec4 of 0–1 gamma-encoded components, for shaders."));
    EXPECT_EQ(alphaModeFromRaw(QStringLiteral("auto")), AlphaMode::automatic);
    EXPECT_FALSE(alphaModeFromRaw(QStringLiteral("automatic")));
    EXPECT_EQ(resolved(CodeSpace::automatic, {RGBSpace::displayP3, 0, 1, 0, 1}), RGBSpace::displayP3);
    EXPECT_EQ(resolved(CodeSpace::automatic, kBlue.normalized()), RGBSpace::sRGB);
}

} // namespace
