#include "tools/color_picker/model/export_naming.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(ExportNaming, SplitsNamesIntoWords) {
    const struct {
        QString name;
        QStringList words;
    } cases[] = {
        {"darkBlue", {"dark", "Blue"}},
        {"RGBTeal", {"RGBTeal"}},
        {"Blue2Dark", {"Blue2Dark"}},
        {"sky-blue 50%", {"sky", "blue", "50"}},
        {" .,;! ", {}},
        {QStringLiteral("\u7A7A\u8272 \u0663\u0664"), {QStringLiteral("\u7A7A\u8272"), QStringLiteral("\u0663\u0664")}},
        {QStringLiteral("caf\u00e9Noir\U0001F600x"), {QStringLiteral("caf\u00e9"), "Noir", "x"}},
        {QStringLiteral("e\u0301Grande"), {QStringLiteral("e\u0301"), "Grande"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportNaming::words(c.name), c.words) << c.name.toStdString();
}

TEST(ExportNaming, BuildsIdentifiers) {
    const struct {
        QString name;
        QString kebab, type, member;
    } cases[] = {
        {"Sky Blue", "sky-blue", "SkyBlue", "skyBlue"},
        {"my RGB colours", "my-rgb-colours", "MyRGBColours", "myRgbColours"},
        {"2024 brand", "2024-brand", "_2024Brand", "_2024Brand"},
        {"50% Grey", "50-grey", "_50Grey", "_50Grey"},
        {"Default", "default", "Default", "`default`"},
        {"class", "class", "Class", "`class`"},
        {"Classic", "classic", "Classic", "classic"},
        {"!!", "fb", "Fb", "fb"},
        {QStringLiteral("\u0663 x"), QStringLiteral("\u0663-x"), QStringLiteral("_\u0663X"), QStringLiteral("_\u0663X")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportNaming::kebab(c.name, "fb"), c.kebab) << c.name.toStdString();
        EXPECT_EQ(ExportNaming::typeName(c.name, "Fb"), c.type) << c.name.toStdString();
        EXPECT_EQ(ExportNaming::memberName(c.name, "fb"), c.member) << c.name.toStdString();
    }
    // Fallbacks are returned as given, even when they would not be identifiers.
    EXPECT_EQ(ExportNaming::memberName("--", "class"), "class");
    EXPECT_EQ(ExportNaming::typeName("--", "9x"), "_9x");
}

TEST(ExportNaming, SlugsNumberRepeatsPerBase) {
    const struct {
        QStringList names;
        QStringList slugs;
    } cases[] = {
        {{"Blue", "blue", "BLUE"}, {"blue", "blue-2", "blue-3"}},
        {{"Blue", "Blue", "Blue 2"}, {"blue", "blue-2", "blue-2"}},
        {{"", "%", "Color"}, {"color", "color-2", "color-3"}},
        {{"Sky Blue", "skyBlue"}, {"sky-blue", "sky-blue-2"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportNaming::slugs(c.names), c.slugs) << c.names.join('|').toStdString();
}

} // namespace
