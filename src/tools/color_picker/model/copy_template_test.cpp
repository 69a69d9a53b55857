#include "tools/color_picker/model/copy_template.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

const QString kUnmatched = QStringLiteral("A \u201C}\u201D has no matching \u201C{\u201D. Use }} for a literal brace.");
const QString kUnclosed = QStringLiteral("A \u201C{\u201D is never closed. Use {{ for a literal brace.");

QString unknown(const QString& key) { return "{" + key + "} isn't a placeholder Vantrel knows."; }
QString braced(const QString& key) { return QStringLiteral("\u201C{") + key + QStringLiteral("}\u201D is empty or has a brace inside."); }

TEST(TemplateEngine, ExpandsWithResolveAndReportsInOrder) {
    const struct {
        QString body;
        QString output;
        QStringList keys;
        QStringList reports;
    } cases[] = {
        {"", "", {}, {}},
        {"{{hex}}", "{hex}", {}, {}},
        {"{{{hex}}}", "{<hex>}", {"hex"}, {}},
        {"}", "}", {}, {kUnmatched}},
        {"#{hex", "#{hex", {}, {kUnclosed}},
        {"{ hex\t}", "<hex>", {"hex"}, {}},
        {"{}", "<>", {""}, {braced("")}},
        {"{a{b}", "<a{b>", {"a{b"}, {braced("a{b")}},
        {"a}b{x}}", "a}b<x>}", {"x"}, {kUnmatched, kUnmatched}},
        // A combining mark makes the brace part of another character.
        {QStringLiteral("{\u0301x"), QStringLiteral("{\u0301x"), {}, {}},
    };
    for (const auto& c : cases) {
        QStringList keys, reports;
        const QString out = TemplateEngine::expand(
            c.body,
            [&](const QString& k) -> QString {
                keys << k;
                return "<" + k + ">";
            },
            [&](const QString& m) { reports << m; });
        EXPECT_EQ(out, c.output) << c.body.toStdString();
        EXPECT_EQ(keys, c.keys) << c.body.toStdString();
        EXPECT_EQ(reports, c.reports) << c.body.toStdString();
    }
}

TEST(TemplateEngine, ValidatesBodies) {
    const struct {
        QString body;
        QStringList messages;
    } cases[] = {
        {"", {"The template is empty."}},
        {" \t ", {"The template is empty."}},
        {"\n", {}},
        {"{HEX}", {unknown("HEX")}},
        {"{}", {braced(""), unknown("")}},
        {"{a{b}", {braced("a{b"), unknown("a{b")}},
        {"{format:oklch} {ok_h} {name}", {}},
        {"{format:OKLCH}{format:}{format: oklch}", {unknown("format:OKLCH"), unknown("format:"), unknown("format: oklch")}},
        {"{hex", {kUnclosed}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateEngine::validate(c.body), c.messages) << c.body.toStdString();
    EXPECT_EQ(TemplateEngine::placeholders().size(), 27u);
    for (const auto& p : TemplateEngine::placeholders())
        EXPECT_TRUE(TemplateEngine::isKnownKey(p.key)) << p.key.toStdString();
    for (const auto& t : CopyTemplate::builtIns())
        EXPECT_TRUE(TemplateEngine::validate(t.body).isEmpty()) << t.name.toStdString();
}

TEST(TemplateEngine, RendersPlaceholderValues) {
    const ColorValue blue{RGBSpace::sRGB, 0.2, 0.4, 0.6, 1};
    const ColorValue red{RGBSpace::sRGB, 1, 0, 0, 1};
    const ColorValue halfRed{RGBSpace::sRGB, 1, 0, 0, 0.5};
    FormatOptions lower;
    lower.uppercaseHex = false;
    FormatOptions noDecimals;
    noDecimals.precision = 0;
    const struct {
        QString body;
        ColorValue color;
        std::optional<QString> name;
        FormatOptions options;
        QString expected;
    } cases[] = {
        {"Color(0x{argb})", red, {}, {}, "Color(0xFFFF0000)"},
        {"Color(0x{argb})", red, {}, lower, "Color(0xffff0000)"},
        {"{hex} {hexa} {argb}", blue, {}, {}, "336699 336699FF FF336699"},
        {"{r},{g},{b} {a255}", blue, {}, {}, "51,102,153 255"},
        {"{rf} {h} {s} {l} {hsb_s} {hsb_b}", blue, {}, {}, "0.2 210 50 40 67 60"},
        {"{a}", halfRed, {}, {}, "0.5"},
        {"{a}", red, {}, {}, "1"},
        {"{a}", halfRed, {}, noDecimals, "0.5"},
        {"{name}", red, {}, {}, "color"},
        {"{name}", red, QString(), {}, "color"},
        {"{name}", red, "brand", {}, "brand"},
        {"{HEX} {format:oklch}", red, {}, {}, "{HEX} " + formatText(ColorFormat::oklch, red)},
        {"#{hex", red, {}, {}, "#{hex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renderTemplate(c.body, c.color, c.name, c.options), c.expected) << c.body.toStdString();
}

TEST(FormatChoice, ReadsAndWritesItsCode) {
    const QUuid id = CopyTemplate::builtIns()[2].id;
    EXPECT_EQ(FormatChoice::fromCode("builtin:hex"), FormatChoice::builtIn(ColorFormat::hex));
    EXPECT_EQ(FormatChoice::fromCode("builtin:displayP3"), FormatChoice::builtIn(ColorFormat::displayP3));
    EXPECT_EQ(FormatChoice::fromTemplate(id).code(), "template:6B1F4A6E-0003-4C0D-9C3A-5E0A1A0C0003");
    EXPECT_EQ(FormatChoice::fromCode("template:6b1f4a6e-0003-4c0d-9c3a-5e0a1a0c0003"), FormatChoice::fromTemplate(id));
    for (const char* bad : {"builtin:HEX", "builtin:", "template:x", "template:{6B1F4A6E-0003-4C0D-9C3A-5E0A1A0C0003}",
                            "hex", ""}) {
        EXPECT_FALSE(FormatChoice::fromCode(bad)) << bad;
        const auto decoded = FormatChoice::decode(nlohmann::json(bad));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), QStringLiteral("Unknown format ") + bad);
    }
    EXPECT_EQ(FormatChoice::decode(nlohmann::json("builtin:oklch")).value(), FormatChoice::builtIn(ColorFormat::oklch));
    EXPECT_EQ(FormatChoice::defaultChoice(), FormatChoice::builtIn(ColorFormat::hex));
    EXPECT_NE(qHash(FormatChoice::builtIn(ColorFormat::hex)), qHash(FormatChoice::builtIn(ColorFormat::rgb)));
}

TEST(CopyTemplate, JsonNeedsAllKeys) {
    const CopyTemplate& android = CopyTemplate::builtIns()[1];
    EXPECT_EQ(android.body.size(), 36);
    const auto j = toJson(android);
    EXPECT_EQ(j["id"], "6B1F4A6E-0002-4C0D-9C3A-5E0A1A0C0002");
    EXPECT_EQ(copyTemplateFromJson(nlohmann::json::parse(j.dump())), android);
    for (const char* key : {"id", "name", "body"}) {
        auto missing = nlohmann::json::parse(j.dump());
        missing.erase(key);
        EXPECT_FALSE(copyTemplateFromJson(missing)) << key;
    }
}

} // namespace
