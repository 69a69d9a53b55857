#include "tools/color_picker/model/export_format.h"

#include "tools/color_picker/model/export_naming.h"
#include "tools/color_picker/model/palette_library.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

Swatch swatch(const QString& name, ColorValue c, const QString& note = {}) { return {QUuid::createUuid(), name, note, c}; }

Palette brand() {
    return {QUuid::createUuid(), "Brand Colours", "Main web colours",
            {swatch("Ocean Blue", {RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1}, "Links and buttons"),
             swatch("Sunflower", {RGBSpace::sRGB, 1, 195 / 255.0, 0, 1})},
            {}};
}

QString write(const Palette& p, ExportFormat f, bool prefixes = false) {
    return writeExport(p, f, ColorFormat::hex, FormatOptions{}, prefixes);
}

QString lines(const QStringList& l) { return l.join('\n') + '\n'; }

TEST(ExportFormat, WritesTheWorkedExample) {
    const Palette p = brand();
    const QString s1 = formatText(ColorFormat::swiftUI, p.swatches[0].color);
    const QString s2 = formatText(ColorFormat::swiftUI, p.swatches[1].color);
    const struct {
        ExportFormat format;
        bool prefixes;
        QString expected;
    } cases[] = {
        {ExportFormat::cssVariables, false,
         lines({QStringLiteral("/* Brand Colours \u2014 Main web colours */"), ":root {", "  --ocean-blue: #1A68EA;",
                "  --sunflower: #FFC300;", "}"})},
        {ExportFormat::cssVariables, true,
         lines({QStringLiteral("/* Brand Colours \u2014 Main web colours */"), ":root {",
                "  --brand-colours-ocean-blue: #1A68EA;", "  --brand-colours-sunflower: #FFC300;", "}"})},
        {ExportFormat::tailwind4, false,
         lines({QStringLiteral("/* Brand Colours \u2014 Main web colours */"), "@theme {", "  --color-ocean-blue: #1A68EA;",
                "  --color-sunflower: #FFC300;", "}"})},
        {ExportFormat::tailwind3, true,
         lines({"// tailwind.config.js", "module.exports = {", "  theme: {", "    extend: {", "      colors: {",
                "        'brand-colours': {", "          'ocean-blue': '#1A68EA',", "          'sunflower': '#FFC300',",
                "        },", "      },", "    },", "  },", "}"})},
        {ExportFormat::swiftUI, true,
         lines({"import SwiftUI", "", "extension Color {", "    /// Main web colours", "    enum BrandColours {",
                "        /// Links and buttons", "        static let oceanBlue = " + s1, "        static let sunflower = " + s2,
                "    }", "}"})},
        {ExportFormat::designTokens, true,
         lines({"{", "  \"brand-colours\": {", "    \"$type\": \"color\",", "    \"$description\": \"Main web colours\",",
                "    \"ocean-blue\": {", "      \"$value\": {", "        \"colorSpace\": \"srgb\",",
                "        \"components\": [0.101961, 0.407843, 0.917647],", "        \"alpha\": 1,",
                "        \"hex\": \"#1a68ea\"", "      },", "      \"$description\": \"Links and buttons\"", "    },",
                "    \"sunflower\": {", "      \"$value\": {", "        \"colorSpace\": \"srgb\",",
                "        \"components\": [1, 0.764706, 0],", "        \"alpha\": 1,", "        \"hex\": \"#ffc300\"",
                "      }", "    }", "  }", "}"})},
        {ExportFormat::designTokensHex, false,
         lines({"{", "  \"brand-colours\": {", "    \"$type\": \"color\",", "    \"$description\": \"Main web colours\",",
                "    \"ocean-blue\": {", "      \"$value\": \"#1a68ea\",", "      \"$description\": \"Links and buttons\"",
                "    },", "    \"sunflower\": {", "      \"$value\": \"#ffc300\"", "    }", "  }", "}"})},
        {ExportFormat::plainText, true, lines({"Ocean Blue  #1A68EA", "Sunflower   #FFC300"})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(write(p, c.format, c.prefixes), c.expected) << rawValue(c.format).toStdString() << c.prefixes;
}

TEST(ExportFormat, EmptyPalettesAndRepeatedNames) {
    Palette empty{QUuid::createUuid(), "", "", {}, {}};
    EXPECT_EQ(write(empty, ExportFormat::cssVariables), lines({"/*  */", ":root {", "}"}));
    EXPECT_EQ(write(empty, ExportFormat::plainText), "\n");
    EXPECT_EQ(write(empty, ExportFormat::designTokens), lines({"{", "  \"palette\": {", "    \"$type\": \"color\"", "  }", "}"}));
    EXPECT_EQ(write(empty, ExportFormat::swiftUI), lines({"import SwiftUI", "", "extension Color {", "    enum Palette {", "    }", "}"}));

    const ColorValue red{RGBSpace::sRGB, 1, 0, 0, 1};
    Palette reds{QUuid::createUuid(), "Reds", "", {swatch("Red", red), swatch("Red", red), swatch("", red), swatch("", red)}, {}};
    const QString css = write(reds, ExportFormat::cssVariables);
    for (const char* key : {"--red:", "--red-2:", "--color:", "--color-2:"})
        EXPECT_TRUE(css.contains(key)) << key;
    const QString swift = write(reds, ExportFormat::swiftUI);
    for (const char* member : {"let red =", "let red2 =", "let color =", "let color2 ="})
        EXPECT_TRUE(swift.contains(member)) << member;
    EXPECT_TRUE(write(reds, ExportFormat::plainText).startsWith("Red     #FF0000\nRed     #FF0000\nColour  #FF0000\n"));
}

TEST(ExportFormat, CommentsStayClosed) {
    Palette p{QUuid::createUuid(), "Evil */ name", "line one\nends */ here", {}, {}};
    const QString header = write(p, ExportFormat::cssVariables).section('\n', 0, 0);
    EXPECT_EQ(header, QStringLiteral("/* Evil * / name \u2014 line one ends * / here */"));
    EXPECT_EQ(write(p, ExportFormat::swiftUI).count('\n'), 7);
}

TEST(ExportFormat, WideColoursGetP3Versions) {
    const ColorValue wide{RGBSpace::displayP3, 0, 1, 0, 1};
    const ColorValue nearlySRGB = ColorValue{RGBSpace::sRGB, 0.4, 0.5, 0.6, 1};
    Palette p{QUuid::createUuid(), "P", "", {swatch("Green", wide), swatch("Calm", nearlySRGB)}, {}};
    const QString css = write(p, ExportFormat::cssVariables);
    EXPECT_TRUE(css.contains(" /* nearest sRGB */\n  --calm:"));
    EXPECT_TRUE(css.endsWith("}\n\n@media (color-gamut: p3) {\n  :root {\n    --green: " +
                             formatText(ColorFormat::displayP3, wide) + ";\n  }\n}\n"));
    EXPECT_FALSE(write(p, ExportFormat::tailwind4).contains("p3"));

    const OrderedJSON token = tokenValue(wide, false);
    EXPECT_EQ(token.value("colorSpace")->scalarText(), "display-p3");
    EXPECT_EQ(token.value("components")->text(), "[0, 1, 0]");
    // The fallback is the gamut-mapped sRGB colour.
    EXPECT_EQ(token.value("hex")->scalarText(), tokenValue(wide, true).scalarText());
    // A P3 colour that fits sRGB is written in sRGB.
    const ColorValue p3Grey{RGBSpace::displayP3, 0.5, 0.5, 0.5, 1};
    EXPECT_EQ(tokenValue(p3Grey, false).value("colorSpace")->scalarText(), "srgb");

    const ColorValue translucent{RGBSpace::sRGB, 1, 0, 0, 0.33333};
    EXPECT_EQ(tokenValue(translucent, true).scalarText(), "#ff000055");
    EXPECT_EQ(tokenValue(translucent, false).value("alpha")->scalarText(), "0.3333");
    EXPECT_EQ(tokenValue(translucent, false).value("hex")->scalarText(), "#ff0000");
}

TEST(ExportFormat, DescribesItself) {
    EXPECT_EQ(exportFileName(ExportFormat::designTokens, "Brand Colours"), "brand-colours.tokens.json");
    EXPECT_EQ(exportFileName(ExportFormat::tailwind3, "%%"), "palette.js");
    int valueFormats = 0;
    for (auto f : kExportFormats) {
        EXPECT_EQ(exportFormatFromRaw(rawValue(f)), f);
        EXPECT_FALSE(summary(f).isEmpty());
        valueFormats += usesValueFormat(f);
    }
    EXPECT_EQ(valueFormats, 4);
    EXPECT_FALSE(usesValueFormat(ExportFormat::swiftUI));
}

} // namespace
