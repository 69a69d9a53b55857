#include "tools/color_picker/picking/color_picker_settings.h"

#include "platform/core/user_defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using nlohmann::json;

namespace {

const KeyCombo kPickCombo{8, 0x1C0000, "C"};
const QUuid kTemplate = QUuid::fromString(QStringLiteral("{6B1F4A6E-0001-4C0D-9C3A-5E0A1A0C0001}"));

} // namespace

TEST(ColorPickerSettings, DecodingFallsBackFieldByField) {
    const ColorPickerSettings d;
    struct Case {
        const char* stored;
        std::function<void(ColorPickerSettings&)> expect; // turns the defaults into the expected record
    };
    const std::vector<Case> cases{
        {R"({})", [](ColorPickerSettings&) {}},
        {R"({"isOn": true})", [](ColorPickerSettings& s) { s.shortcut.reset(); }},
        {R"({"shortcut": null})", [](ColorPickerSettings& s) { s.shortcut.reset(); }},
        {R"({"shortcut": {"keyCode": 1}})", [](ColorPickerSettings& s) { s.shortcut.reset(); }},
        {R"({"shortcut": {"keyCode": 3, "modifiers": 1048576, "key": "F"}, "isOn": false})",
         [](ColorPickerSettings& s) { s.shortcut = KeyCombo{3, 0x100000, "F"}; s.isOn = false; }},
        {R"({"precision": 9})", [](ColorPickerSettings& s) { s.precision = 6; }},
        {R"({"precision": -2})", [](ColorPickerSettings& s) { s.precision = 0; }},
        {R"({"historyLimit": 60, "loupeCells": 16})", [](ColorPickerSettings&) {}},
        {R"({"historyLimit": 250, "loupeCells": 31})", [](ColorPickerSettings& s) { s.historyLimit = 250; s.loupeCells = 31; }},
        {R"({"favourites": ["builtin:hex", "builtin:teal"]})", [](ColorPickerSettings&) {}},
        {R"({"favourites": []})", [](ColorPickerSettings& s) { s.favourites.clear(); }},
        {R"({"favourites": ["builtin:lab"]})", [](ColorPickerSettings& s) { s.favourites = {FormatChoice::builtIn(ColorFormat::lab)}; }},
        {R"({"appRules": [{"bundleID": "a", "format": "builtin:rgb"}, {"bundleID": "b"}]})", [](ColorPickerSettings&) {}},
        {R"({"appRules": [{"bundleID": "a", "format": "builtin:rgb"}]})",
         [](ColorPickerSettings& s) { s.appRules = {{"a", FormatChoice::builtIn(ColorFormat::rgb)}}; }},
        {R"({"templates": [{"id": "6B1F4A6E-0001-4C0D-9C3A-5E0A1A0C0001", "name": "x"}]})", [](ColorPickerSettings&) {}},
        {R"({"alpha": "sometimes", "engine": 3, "uppercaseHex": false, "loupeSize": "large"})",
         [](ColorPickerSettings& s) { s.uppercaseHex = false; s.loupeSize = LoupeSize::large; }},
        {R"({"samplingSpace": "sRGB", "engine": "system", "alpha": "never", "shades": 4, "unknownKey": 1})",
         [](ColorPickerSettings& s) { s.samplingSpace = SamplingSpace::sRGB; s.engine = PickerEngine::system; s.alpha = AlphaMode::never; }},
    };
    for (const Case& c : cases) {
        ColorPickerSettings expected = d;
        c.expect(expected);
        EXPECT_EQ(ColorPickerSettings::decode(json::parse(c.stored)), expected) << c.stored;
    }
    EXPECT_EQ(d.shortcut, kPickCombo);
}

TEST(ColorPickerSettings, SavesAndLoadsThroughTheDefaults) {
    MemoryUserDefaults defaults;
    EXPECT_EQ(ColorPickerSettings::load(defaults), ColorPickerSettings());
    defaults.setValue("colorPickerSettings", QByteArray("[1, 2]"));
    EXPECT_EQ(ColorPickerSettings::load(defaults), ColorPickerSettings()) << "not an object";
    defaults.setValue("colorPickerSettings", QByteArray("{ broken"));
    EXPECT_EQ(ColorPickerSettings::load(defaults), ColorPickerSettings());

    ColorPickerSettings s;
    s.shortcut.reset();
    s.multiShortcut = KeyCombo{9, 0x140000, "V"};
    s.format = FormatChoice::fromTemplate(kTemplate);
    s.appRules = {{"com.figma.Desktop", FormatChoice::builtIn(ColorFormat::oklch)}};
    s.precision = 5;
    s.save(defaults);
    const json stored = json::parse(defaults.value("colorPickerSettings").toByteArray().toStdString());
    EXPECT_FALSE(stored.contains("shortcut")) << "a cleared shortcut is left out";
    EXPECT_FALSE(stored.contains("paletteShortcut"));
    EXPECT_EQ(stored.size(), 21u);
    EXPECT_EQ(ColorPickerSettings::load(defaults), s);
}

TEST(ColorPickerSettings, RendersAndNamesChoices) {
    ColorPickerSettings s;
    const ColorValue blue{RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1};
    EXPECT_EQ(s.render(blue, FormatChoice::builtIn(ColorFormat::hex)), "#1A68EA");
    EXPECT_EQ(s.render(blue, FormatChoice::fromTemplate(kTemplate)), "bg-[#1A68EA]");
    s.uppercaseHex = false;
    EXPECT_EQ(s.render(blue, FormatChoice::fromTemplate(kTemplate)), "bg-[#1a68ea]");

    const FormatChoice gone = FormatChoice::fromTemplate(QUuid::createUuid());
    EXPECT_EQ(s.render(blue, gone), s.render(blue, FormatChoice::builtIn(ColorFormat::hex)));
    EXPECT_EQ(s.displayName(gone), "Deleted Format");
    EXPECT_EQ(s.displayName(FormatChoice::fromTemplate(kTemplate)), "Tailwind Class");
    EXPECT_EQ(s.displayName(FormatChoice::builtIn(ColorFormat::hsb)), "HSB / HSV");
    EXPECT_EQ(s.displayName(FormatChoice::builtIn(ColorFormat::openGL)), "OpenGL (normalized)");

    s.templates.resize(2);
    const auto choices = s.formatChoices();
    ASSERT_EQ(choices.size(), 13u);
    EXPECT_EQ(choices[0], FormatChoice::builtIn(ColorFormat::hex));
    EXPECT_EQ(choices[11], FormatChoice::fromTemplate(kTemplate));

    const ColorValue wide{RGBSpace::displayP3, 1, 0, 0, 1};
    EXPECT_TRUE(s.isMapped(wide, FormatChoice::fromTemplate(kTemplate)));
    EXPECT_TRUE(s.isMapped(wide, gone)) << "answers as for HEX";
    EXPECT_FALSE(s.isMapped(wide, FormatChoice::builtIn(ColorFormat::displayP3)));
    EXPECT_FALSE(s.isMapped(blue, FormatChoice::fromTemplate(kTemplate)));
}

TEST(ColorPickerSettings, AppRulesPickTheFirstMatch) {
    ColorPickerSettings s;
    s.format = FormatChoice::builtIn(ColorFormat::lab);
    s.appRules = {{"com.a", FormatChoice::builtIn(ColorFormat::rgb)},
                  {"com.a", FormatChoice::builtIn(ColorFormat::hsl)},
                  {"com.b", FormatChoice::fromTemplate(QUuid::createUuid())}};
    EXPECT_EQ(s.formatForApp(QString("com.a")), FormatChoice::builtIn(ColorFormat::rgb));
    EXPECT_EQ(s.formatForApp(std::nullopt), FormatChoice::builtIn(ColorFormat::lab));
    EXPECT_EQ(s.formatForApp(QString("com.c")), FormatChoice::builtIn(ColorFormat::lab));
    EXPECT_EQ(s.formatForApp(QString("com.b")), FormatChoice::builtIn(ColorFormat::hex)) << "a deleted template resolves to HEX";
}
