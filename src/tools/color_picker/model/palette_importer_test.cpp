#include "tools/color_picker/model/palette_importer.h"

#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/model/palette_library.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

ColorValue parsed(const QString& text) { return ColorParser::parse(text).value().color; }

QStringList names(const PaletteImporter::Result& r) {
    QStringList out;
    for (const auto& c : r.colors)
        out << c.name;
    return out;
}

QString parserMessage(const QString& text) { return ColorParser::parse(text).error().message; }

} // namespace

TEST(PaletteImporter, DesignTokensWithOneGroupNameThePalette) {
    const auto r = PaletteImporter::read(R"({
      "brand": {
        "$type": "color",
        "primary": {"$value": {"colorSpace": "srgb", "components": [0.1, 0.4, 0.9]}, "$description": "Buttons"},
        "accent": {"$value": "{brand.primary}"},
        "gap": {"$type": "dimension", "$value": "4px"}
      }
    })");
    EXPECT_EQ(r.kind, "Design tokens");
    EXPECT_EQ(r.name, QStringLiteral("brand"));
    EXPECT_EQ(names(r), (QStringList{"primary", "accent"}));
    ASSERT_EQ(r.colors.size(), 2u);
    EXPECT_EQ(r.colors[0].note, "Buttons");
    EXPECT_EQ(r.colors[0].color, parsed("color(srgb 0.1 0.4 0.9 / 1.0)"));
    EXPECT_EQ(r.colors[1].color, r.colors[0].color);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join("|").toStdString();
}

TEST(PaletteImporter, DesignTokenProblems) {
    struct Case {
        const char* json;
        QStringList problems;
        QStringList colours;
    };
    const std::vector<Case> cases{
        {R"(["#fff"])", {"No colour tokens were found in the JSON."}, {}},
        {R"({"a": {"$value": "{nowhere.here}"}, "b": {"$value": "#fff"}})",
         {"a: the alias {nowhere.here} points to nothing."}, {"b"}},
        {R"({"x": {"$value": "{y}"}, "y": {"$value": "{x}"}})",
         {"x: the alias {x} points to nothing.", "y: the alias {y} points to nothing."}, {}},
        {R"({"s": {"$type": "dimension", "sm": "4px"}})", {"sm: " + parserMessage("4px")}, {}},
        {R"({"c": {"$value": {"colorSpace": "rec2020", "components": [1, 0, 0], "hex": "#ff0000"}},
             "d": {"$value": {"colorSpace": "rec2020", "components": [1, 0, 0]}},
             "e": {"$value": {"colorSpace": "srgb", "components": [1, 0], "hex": "#00ff00"}},
             "f": {"$value": 12}, "": {"$value": true}})",
         {"d: the colour space rec2020 isn't supported (use srgb, display-p3, oklch, lab or hsl).",
          "f: its value isn't a colour Vantrel can read.", "A token: its value isn't a colour Vantrel can read."},
         {"c", "e"}},
        {R"({"old": {"type": "color", "value": "#123456", "description": "Older form"}})", {}, {"old"}},
        {R"({"h": {"$value": {"colorSpace": "hsl", "components": ["none", "50", 40], "alpha": 0.5}}})", {}, {"h"}},
    };
    for (const Case& c : cases) {
        const auto r = PaletteImporter::read(QString::fromUtf8(c.json));
        EXPECT_EQ(r.problems, c.problems) << c.json;
        EXPECT_EQ(names(r), c.colours) << c.json;
    }
    const auto hsl = PaletteImporter::read(R"({"h": {"$value": {"colorSpace": "hsl", "components": ["none", "50", 40], "alpha": 0.5}}})");
    EXPECT_EQ(hsl.colors.at(0).color, parsed("hsl(0 50% 40% / 0.5)"));
}

TEST(PaletteImporter, BrokenJSONFallsBackToTheList) {
    const auto broken = PaletteImporter::read("{ broken");
    ASSERT_EQ(broken.problems.size(), 2);
    EXPECT_TRUE(broken.problems[0].startsWith("The JSON couldn't be read: ")) << broken.problems[0].toStdString();
    EXPECT_EQ(broken.problems[1], "No colours were found. Paste HEX values, CSS colours, CSS variables or Design Tokens JSON.");
    const auto listed = PaletteImporter::read("{ #ff0000");
    EXPECT_EQ(listed.kind, "Colour list");
    EXPECT_EQ(listed.colors.size(), 1u);
    EXPECT_TRUE(listed.problems.isEmpty());
}

TEST(PaletteImporter, CssVariables) {
    const auto r = PaletteImporter::read(":root {\n  --a: var(--later);\n  --brand-blue: #1A68EA;\n"
                                         "  --accent: var(--brand-blue);\n  --gap: 4px;\n  --later: red;\n"
                                         "  --brand-blue: #000000;\n}");
    EXPECT_EQ(r.kind, "CSS variables");
    EXPECT_EQ(names(r), (QStringList{"brand blue", "accent", "later"}));
    EXPECT_EQ(r.colors[0].color, parsed("#000000")) << "a second definition replaces the colour in place";
    EXPECT_EQ(r.colors[1].color, parsed("#1A68EA"));
    EXPECT_EQ(r.problems, (QStringList{"--a refers to --later, which isn't defined above it."}));
    const auto none = PaletteImporter::read("--gap: 4px; --font: Helvetica;");
    EXPECT_EQ(none.problems, (QStringList{"No colour variables were found."}));
}

TEST(PaletteImporter, ColourLists) {
    const auto r = PaletteImporter::read("Primary: #1A68EA, #FFC300\nrgb(10 20 30)\nfacade\n"
                                         "A name that runs on for more than forty characters = #000\n#12345 oops");
    EXPECT_EQ(r.kind, "Colour list");
    EXPECT_EQ(names(r), (QStringList{"Primary", "", "", "", ""}));
    EXPECT_EQ(r.colors[2].color, parsed("rgb(10 20 30)"));
    EXPECT_EQ(r.colors[3].color, parsed("#FACADE"));
    EXPECT_EQ(r.problems, (QStringList{"#12345: " + parserMessage("#12345")}));
    EXPECT_EQ(PaletteImporter::read("nothing here").problems,
              (QStringList{"No colours were found. Paste HEX values, CSS colours, CSS variables or Design Tokens JSON."}));
    // Forty characters is still a name; a grapheme cluster counts as one.
    const QString forty = QString(39, 'x') + QString::fromUtf8("e\u0301");
    EXPECT_EQ(names(PaletteImporter::read(forty + " #fff")), (QStringList{forty}));
}

TEST(ColorListFile, RoundTripWithUniqueKeys) {
    QTemporaryDir dir;
    Palette palette;
    palette.name = "Brand";
    palette.swatches = {{QUuid::createUuid(), "Red", "", {RGBSpace::sRGB, 1, 0, 0, 1}},
                        {QUuid::createUuid(), "Red", "", {RGBSpace::displayP3, 0.9, 0.1, 0.1, 0.5}},
                        {QUuid::createUuid(), "", "", {RGBSpace::sRGB, 0, 0, 1, 1}}};
    const QString path = dir.filePath("Brand Colours.clr");
    ASSERT_TRUE(ColorListFile::write(palette, path).ok());
    const auto r = ColorListFile::read(path);
    EXPECT_EQ(r.kind, "Apple Color List");
    EXPECT_EQ(r.name, QStringLiteral("Brand Colours"));
    EXPECT_EQ(names(r), (QStringList{"Red", "Red 2", "Colour"}));
    ASSERT_EQ(r.colors.size(), 3u);
    EXPECT_NEAR(r.colors[0].color.red, 1, 1e-12);
    const ColorValue wide = r.colors[1].color;
    EXPECT_EQ(wide.space, RGBSpace::displayP3);
    EXPECT_NEAR(wide.red, 0.9, 1e-12);
    EXPECT_NEAR(wide.green, 0.1, 1e-12);
    EXPECT_EQ(wide.alpha, 0.5);
    EXPECT_TRUE(r.problems.isEmpty());
}

TEST(ColorListFile, UnreadableFilesAndColours) {
    QTemporaryDir dir;
    const QString junk = dir.filePath("junk.clr");
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a list");
    f.close();
    for (const QString& path : {junk, dir.filePath("missing.clr")})
        EXPECT_EQ(ColorListFile::read(path).problems, (QStringList{"That file isn't a colour list Vantrel can read."}));

    Palette empty;
    empty.name = "Empty";
    const QString emptyPath = dir.filePath("Empty.clr");
    ASSERT_TRUE(ColorListFile::write(empty, emptyPath).ok());
    EXPECT_EQ(ColorListFile::read(emptyPath).problems, (QStringList{"The colour list is empty."}));

    const auto failed = ColorListFile::write(empty, dir.filePath("no/such/folder/x.clr"));
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.startsWith("The colour list couldn't be saved: "));
}
