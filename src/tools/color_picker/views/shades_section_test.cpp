#include "tools/color_picker/views/shades_section.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

TEST(ShadesTexts, CopyTextPaletteAndValues) {
    ColorPickerSettings settings;
    const ColorValue seed{RGBSpace::sRGB, 26 / 255.0, 104 / 255.0, 234 / 255.0, 1};
    const Shades shades = ShadeScale::shades(seed, settings.shades);
    const QString text = shadesCopyText(settings, shades);
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("50  #")));
    EXPECT_TRUE(lines.back().startsWith(QStringLiteral("950  #")));
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')));
    const Palette p = shadesPalette(settings, seed, shades);
    EXPECT_TRUE(p.name.endsWith(QStringLiteral(" Shades")));
    EXPECT_EQ(p.notes, QStringLiteral("OKLCH scale from #1A68EA"));
    ASSERT_EQ(p.swatches.size(), 11u);
    EXPECT_EQ(p.swatches[5].name, QStringLiteral("500"));
    int seeds = 0;
    for (const auto& sw : p.swatches)
        seeds += sw.note == QStringLiteral("Seed");
    EXPECT_EQ(seeds, 1);
    EXPECT_EQ(shadeValueText(0.97, 1), QStringLiteral("97%"));
    EXPECT_EQ(shadeValueText(0.925, 1), QStringLiteral("92.5%"));
    EXPECT_EQ(shadeValueText(1.0, 0), QStringLiteral("100%"));
}

TEST(ShadesSectionView, DefaultsAndSaveAsPalette) {
    ColorPickerTestSupport t;
    UndoManager undo;
    ShadesSection section(*t.store, &undo);
    showAt(&section, 900);
    EXPECT_EQ(section.findChild<QWidget*>(QStringLiteral("shadeTiles"))->layout()->count(), 11);
    section.saveAsPalette();
    ASSERT_EQ(t.store->library().palettes().size(), 1u);
    EXPECT_TRUE(t.store->library().palettes()[0].notes.isEmpty());
    EXPECT_EQ(t.store->library().activeID(), t.store->library().palettes()[0].id);
    EXPECT_EQ(t.store->requestedSection(), ColorPickerSection::palettes);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Palette"));
}

} // namespace
