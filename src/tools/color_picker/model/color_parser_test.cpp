#include "tools/color_picker/model/color_parser.h"

#include "kit/testing/test_environment.h"

#include <QFile>
#include <QTextStream>
#include <cmath>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QString hint() { return ColorParser::hint(); }

QString errorOf(const QString& text) {
    const auto r = ColorParser::parse(text);
    return r ? QStringLiteral("<parsed>") : r.error().message;
}

ColorValue colorOf(const QString& text) {
    const auto r = ColorParser::parse(text);
    EXPECT_TRUE(r) << text.toStdString() << ": " << (r ? "" : r.error().message.toStdString());
    return r ? r.value().color : ColorValue{};
}

void expectColor(const QString& text, const ColorValue& expected, double tolerance = 1e-12) {
    SCOPED_TRACE(text.toStdString());
    const ColorValue c = colorOf(text);
    EXPECT_EQ(c.space, expected.space);
    EXPECT_NEAR(c.red, expected.red, tolerance);
    EXPECT_NEAR(c.green, expected.green, tolerance);
    EXPECT_NEAR(c.blue, expected.blue, tolerance);
    EXPECT_NEAR(c.alpha, expected.alpha, tolerance);
}

const ColorValue kBlue{RGBSpace::sRGB, 26.0 / 255, 104.0 / 255, 234.0 / 255, 1};
const ColorValue kCyan{RGBSpace::sRGB, 0, 1, 1, 1};

TEST(ColorParser, FailuresSayWhatWentWrong) {
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("Type or paste a colour. ") + hint()},
        {QStringLiteral("   "), QStringLiteral("Type or paste a colour. ") + hint()},
        {QStringLiteral("\"\""), QStringLiteral("Type or paste a colour. ") + hint()},
        {QStringLiteral("#12345"), QStringLiteral("HEX colours have 3, 4, 6 or 8 digits; this one has 5.")},
        {QStringLiteral("12345"), QStringLiteral("“12345” isn't a colour Vantrel knows. ") + hint()},
        {QStringLiteral("Not A Colour"), QStringLiteral("“Not A Colour” isn't a colour Vantrel knows. ") + hint()},
        {QStringLiteral("#12G"), QStringLiteral("HEX colours use only 0–9 and A–F. “#12g” has other characters.")},
        {QStringLiteral("#"), QStringLiteral("HEX colours have 3, 4, 6 or 8 digits; this one has 0.")},
        {QStringLiteral("#ＦＦＦ"), QStringLiteral("That HEX colour can't be read.")},
        {QStringLiteral("rgb(1 2 3 / 4 / 5)"), QStringLiteral("A colour has at most one “/” before its alpha.")},
        {QStringLiteral("rgb(1 2)"), QStringLiteral("Expected 3 values, found 2. ") + hint()},
        {QStringLiteral("rgb(1 2 3 4 5)"), QStringLiteral("Expected 3 values, found 5. ") + hint()},
        {QStringLiteral("rgb(1 2 3 4 / 0.5)"), QStringLiteral("Expected 3 values, found 4. ") + hint()},
        {QStringLiteral("rgb(1 x 3)"), QStringLiteral("“x” isn't a number.")},
        {QStringLiteral("rgb(1 2 3 / x)"), QStringLiteral("The alpha “x” isn't a number.")},
        {QStringLiteral("rgb(1 2 3 /)"), QStringLiteral("The alpha “” isn't a number.")},
        {QStringLiteral("color(rec2020 1 0 0)"),
         QStringLiteral("Vantrel reads color() in srgb, srgb-linear and display-p3, not rec2020.")},
        {QStringLiteral("color(rec2020 1 0)"), QStringLiteral("Expected 3 values, found 2. ") + hint()},
        {QStringLiteral("color()"), QStringLiteral("color() needs a colour space, such as color(display-p3 1 0 0).")},
        {QStringLiteral("color(srgb nan 0 0)"), QStringLiteral("Those values don't make a colour.")},
        {QStringLiteral("rgb(nan 0 0)"), QStringLiteral("Those values don't make a colour.")},
        {QStringLiteral("cmyk(0 0 0 1)"), QStringLiteral("Vantrel doesn't read cmyk() colours. ") + hint()},
        {QStringLiteral("(1 2 3)"), QStringLiteral("Vantrel doesn't read () colours. ") + hint()},
        {QStringLiteral("vec3(1 0 0)"), QStringLiteral("vec3 and vec4 need 3 or 4 numbers between 0 and 1.")},
        {QStringLiteral("Color(red: 1, green: 0, blue: x)"),
         QStringLiteral("Couldn't read red, green and blue from that code.")},
        {QStringLiteral("Color(red: 1, green: 0.5)"), QStringLiteral("“green:” isn't a number.")},
    };
    for (const auto& [input, message] : cases)
        EXPECT_EQ(errorOf(input), message) << input.toStdString();
}

TEST(ColorParser, HexForms) {
    for (const char* text : {"#1A68EA", "1a68ea", "0X1a68ea", "#1a68ea", "'#1A68EA';", " `0x1A68EA`,\n"})
        expectColor(QString::fromUtf8(text), kBlue);
    ColorValue half = kBlue;
    half.alpha = 128.0 / 255;
    expectColor(QStringLiteral("#1a68ea80"), half);
    expectColor(QStringLiteral("#fff8"), {RGBSpace::sRGB, 1, 1, 1, 136.0 / 255});
}

TEST(ColorParser, NamedColoursMatchTheCSSTable) {
    QFile file(vantrel::testing::sourceDir() +
               QStringLiteral("/src/tools/color_picker/model/testdata/css_named_colours.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int count = 0;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
            continue;
        const QStringList parts = line.split(QLatin1Char(' '));
        const quint32 v = parts[1].toUInt(nullptr, 16);
        expectColor(parts[0].toUpper(),
                    {RGBSpace::sRGB, double(v >> 16) / 255, double((v >> 8) & 0xFF) / 255, double(v & 0xFF) / 255, 1});
        ++count;
    }
    EXPECT_EQ(count, 148);
    expectColor(QStringLiteral("Transparent"), {RGBSpace::sRGB, 0, 0, 0, 0});
    expectColor(QStringLiteral("GREY"), {RGBSpace::sRGB, 128.0 / 255, 128.0 / 255, 128.0 / 255, 1});
}

TEST(ColorParser, FunctionsAndTheirUnits) {
    expectColor(QStringLiteral("rgb(300 -5 50%)"), {RGBSpace::sRGB, 1, 0, 0.5, 1});
    expectColor(QStringLiteral("rgba(26, 104, 234, 0.5)"), {RGBSpace::sRGB, kBlue.red, kBlue.green, kBlue.blue, 0.5});
    expectColor(QStringLiteral("rgb(26 104 234 0.5)"), {RGBSpace::sRGB, kBlue.red, kBlue.green, kBlue.blue, 0.5});
    expectColor(QStringLiteral("rgb(255 0 0 / none)"), {RGBSpace::sRGB, 1, 0, 0, 0});
    expectColor(QStringLiteral("rgb(255 0 0 / 150%)"), {RGBSpace::sRGB, 1, 0, 0, 1});
    for (const char* text : {"hsl(0.5turn 100% 50%)", "hsl(180 100 50)", "hsl(200grad 100% 50%)"})
        expectColor(QString::fromUtf8(text), kCyan);
    expectColor(QStringLiteral("hsl(3.14159rad 100% 50%)"), kCyan, 1e-4);
    expectColor(QStringLiteral("hwb(0 60% 60%)"), {RGBSpace::sRGB, 0.5, 0.5, 0.5, 1});
    EXPECT_EQ(colorOf(QStringLiteral("oklch(150% 0.1 30)")), colorOf(QStringLiteral("oklch(1 0.1 30)")));
    EXPECT_NE(colorOf(QStringLiteral("oklch(0.99 0.1 30)")), colorOf(QStringLiteral("oklch(1 0.1 30)")));
    EXPECT_EQ(colorOf(QStringLiteral("oklch(0.7 -0.1 30)")), colorOf(QStringLiteral("oklch(0.7 0 30)")));
    const ColorValue turned = colorOf(QStringLiteral("lch(50 -30 30)"));
    const ColorValue opposite = colorOf(QStringLiteral("lch(50 30 210)"));
    EXPECT_NEAR(turned.red, opposite.red, 1e-12);
    EXPECT_NEAR(turned.blue, opposite.blue, 1e-12);
    for (const char* text : {"lab(50 200 0)", "oklch(0.7 0.4 30)"}) {
        const auto r = ColorParser::parse(QString::fromUtf8(text));
        ASSERT_TRUE(r);
        EXPECT_TRUE(r.value().wasMapped) << text;
        EXPECT_EQ(r.value().color.space, RGBSpace::displayP3) << text;
    }
    const auto p3 = ColorParser::parse(QStringLiteral("color(display-p3 1 0 0)"));
    ASSERT_TRUE(p3);
    EXPECT_FALSE(p3.value().wasMapped);
    expectColor(QStringLiteral("color(display-p3 1 0 0)"), {RGBSpace::displayP3, 1, 0, 0, 1}, 1e-12);
    expectColor(QStringLiteral("color(srgb 1 0 0)"), {RGBSpace::sRGB, 1, 0, 0, 1});
    expectColor(QStringLiteral("color(srgb-linear 1 0 0 / 0.5)"), {RGBSpace::sRGB, 1, 0, 0, 0.5}, 1e-12);
    // The colour of the worked example, read back from the texts the formats write.
    for (const char* text : {"lab(45.82743 16.878 -73.36431)", "oklch(55.27204% 0.2100357 260.5801)"})
        expectColor(QString::fromUtf8(text), kBlue, 2e-5);
}

TEST(ColorParser, ShaderVectorsAndInitialiserCode) {
    expectColor(QStringLiteral("vec4(1.0f, 0.5f, 0.0f, 1.0f)"), {RGBSpace::sRGB, 1, 0.5, 0, 1});
    expectColor(QStringLiteral("vec3(1, 0, 0, 0.5)"), {RGBSpace::sRGB, 1, 0, 0, 0.5});
    expectColor(QStringLiteral("vec3(1, x, 0, 0)"), {RGBSpace::sRGB, 1, 0, 0, 1});
    expectColor(QStringLiteral("Color(.displayP3, red: 1, green: 0, blue: 0)"), {RGBSpace::displayP3, 1, 0, 0, 1}, 1e-12);
    expectColor(QStringLiteral("NSColor(displayP3Red: 1, green: 0, blue: 0, alpha: 0.5)"),
                {RGBSpace::displayP3, 1, 0, 0, 0.5}, 1e-12);
    expectColor(QStringLiteral("UIColor(red: 0.1, green: 0.4, blue: 0.9, alpha: 1)"), {RGBSpace::sRGB, 0.1, 0.4, 0.9, 1},
                1e-12);
    expectColor(QStringLiteral("Color(.sRGB, red: 0.1, green: 0.4, blue: 0.9, opacity: 0.8)"),
                {RGBSpace::sRGB, 0.1, 0.4, 0.9, 0.8}, 1e-12);
    const auto extreme = ColorParser::parse(QStringLiteral("NSColor(srgbRed: 255, green: 0, blue: 0, alpha: 1)"));
    ASSERT_TRUE(extreme);
    EXPECT_TRUE(extreme.value().wasMapped);
}

} // namespace
