#include "tools/color_picker/page/color_export_sheet.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

const ExportChoice kColourList{std::nullopt};

TEST(ExportState, RestoreAndRemember) {
    struct Case { const char* stored; ExportChoice choice; ColorFormat values; };
    for (const Case& c : {Case{"tailwind4", {ExportFormat::tailwind4}, ColorFormat::oklch},
                          Case{"clr", kColourList, ColorFormat::hex},
                          Case{"bogus", {ExportFormat::cssVariables}, ColorFormat::hex},
                          Case{"", {ExportFormat::cssVariables}, ColorFormat::hex},
                          Case{"plainText", {ExportFormat::plainText}, ColorFormat::hex}}) {
        const ExportState s = restoreExport(QString::fromLatin1(c.stored));
        EXPECT_EQ(s.choice, c.choice) << c.stored;
        EXPECT_EQ(s.valueFormat, c.values) << c.stored;
    }
    // A value format picked by hand lasts until the format changes.
    ExportState s{{ExportFormat::cssVariables}, ColorFormat::rgb};
    s = chosen(chosen(s, {ExportFormat::plainText}), {ExportFormat::cssVariables});
    EXPECT_EQ(s.valueFormat, ColorFormat::hex);
    s.valueFormat = ColorFormat::lab;
    EXPECT_EQ(chosen(s, kColourList).valueFormat, ColorFormat::lab);
    EXPECT_EQ(rememberedName(kColourList), QStringLiteral("clr"));
    EXPECT_EQ(rememberedName({ExportFormat::designTokensHex}), QStringLiteral("designTokensHex"));
}

TEST(ExportState, ProposedNames) {
    EXPECT_EQ(proposedExportName(kColourList, QStringLiteral("My Brand Colours")), QStringLiteral("My Brand Colours.clr"));
    // A name from an imported file cannot reach another folder.
    EXPECT_EQ(proposedExportName(kColourList, QStringLiteral("../../etc/x\ny")), QStringLiteral("..-..-etc-x-y.clr"));
    EXPECT_EQ(proposedExportName(kColourList, QStringLiteral("..")), QStringLiteral("palette.clr"));
    EXPECT_TRUE(proposedExportName({ExportFormat::cssVariables}, QStringLiteral("My Brand")).endsWith(QStringLiteral(".css")));
}

struct ExportSheetTest : ::testing::Test {
    ColorPickerTestSupport t;
    Palette palette() {
        Palette p;
        p.id = QUuid::createUuid();
        p.name = QStringLiteral("Brand");
        p.swatches.push_back({QUuid::createUuid(), QStringLiteral("Blue"), QString(),
                              {RGBSpace::sRGB, 0x1A / 255.0, 0x68 / 255.0, 0xEA / 255.0, 1}});
        return p;
    }
};

TEST_F(ExportSheetTest, EachFormatRemembersAndSaves) {
    std::optional<QString> target = t.dir.filePath(QStringLiteral("out"));
    ColorExportSheet sheet(*t.store, &t.defaults, palette(), [&](const QString&) { return target; });
    showAt(&sheet, 640);
    EXPECT_TRUE(sheet.exportText().contains(QStringLiteral("#1A68EA")));
    // Starting on CSS variables: the last format chosen is the first one again.
    for (auto it = kExportFormats.rbegin(); it != kExportFormats.rend(); ++it) {
        const ExportFormat f = *it;
        sheet.choose({f});
        QApplication::processEvents();
        EXPECT_EQ(t.defaults.string(QStringLiteral("colorPickerExportFormat")), rawValue(f));
        showAt(&sheet, 640);
    }
    sheet.choose(kColourList);
    showAt(&sheet, 640);
    EXPECT_EQ(restoreExport(t.defaults.string(QStringLiteral("colorPickerExportFormat"))).choice, kColourList);

    sheet.choose({ExportFormat::plainText});
    sheet.save();
    QFile saved(*target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), sheet.exportText());
}

TEST_F(ExportSheetTest, FailedSaveShowsTheReasonAndStaysOpen) {
    std::optional<QString> target = t.dir.filePath(QStringLiteral("missing/folder/out.txt"));
    ColorExportSheet sheet(*t.store, &t.defaults, palette(), [&](const QString&) { return target; });
    sheet.show();
    sheet.save();
    ASSERT_TRUE(sheet.problem());
    EXPECT_TRUE(sheet.problem()->startsWith(QStringLiteral("The file couldn't be saved: ")));
    EXPECT_TRUE(sheet.isVisible());
    showAt(&sheet, 640);
    // Cancelling the panel keeps the earlier problem.
    target.reset();
    sheet.save();
    EXPECT_TRUE(sheet.problem());
}

} // namespace
