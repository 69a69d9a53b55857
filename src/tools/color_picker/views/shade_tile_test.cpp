#include "tools/color_picker/views/shade_tile.h"

#include "kit/ui/view_test_support.h"
#include "kit/ui/widgets.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/shades_section.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QComboBox>
#include <QPushButton>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue rgb(int r, int g, int b, double a = 1) { return {RGBSpace::sRGB, r / 255.0, g / 255.0, b / 255.0, a}; }

TEST(ShadeContrast, RowsCutDownAndLevelsFromTheExactRatio) {
    struct Case {
        double ratio;
        QString row;
        QString help;
        QString spoken;
    };
    const std::vector<Case> cases{
        {4.499, "White 4.4 · AA Large", "Contrast with white text or background: 4.49:1", "On white: 4.49:1, AA Large"},
        {4.5, "White 4.5 · AA", "Contrast with white text or background: 4.50:1", "On white: 4.50:1, AA"},
        {3, "White 3 · AA Large", "Contrast with white text or background: 3.00:1", "On white: 3.00:1, AA Large"},
        {2.999, "White 2.9 · Fails", "Contrast with white text or background: 2.99:1", "On white: 2.99:1, Fails"},
        {7, "White 7 · AAA", "Contrast with white text or background: 7.00:1", "On white: 7.00:1, AAA"},
        {21, "White 21 · AAA", "Contrast with white text or background: 21.00:1", "On white: 21.00:1, AAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shadeContrastRowText("White", c.ratio), c.row);
        EXPECT_EQ(shadeContrastHelp("White", c.ratio), c.help);
        EXPECT_EQ(shadeContrastAccessible("White", c.ratio), c.spoken);
    }
    // Pure white: 1 on white, 21 on black; the star on it is black.
    EXPECT_EQ(shadeContrastRowText("White", shadeContrast(rgb(255, 255, 255), true)), "White 1 · Fails");
    EXPECT_EQ(shadeContrastRowText("Black", shadeContrast(rgb(255, 255, 255), false)), "Black 21 · AAA");
    EXPECT_FALSE(seedStarIsWhite(rgb(255, 255, 255)));
    EXPECT_TRUE(seedStarIsWhite(rgb(0, 0, 80)));
    // A translucent shade is composited first: half black on white is mid grey, not black.
    EXPECT_LT(shadeContrast(rgb(0, 0, 0, 0.5), true), 5.0);
    EXPECT_NEAR(shadeContrast(rgb(0, 0, 0, 1), true), 21.0, 1e-9);
}

TEST(ShadeTileActions, AddToPaletteMakesMyColoursAndLeavesNoUndo) {
    ColorPickerTestSupport t;
    const ShadeScale::Shade shade{500, rgb(26, 104, 234), false, true};
    addShadeToPalette(*t.store, shade);
    addShadeToPalette(*t.store, shade);
    ASSERT_EQ(t.store->library().palettes().size(), 1u);
    const Palette& p = t.store->library().palettes()[0];
    EXPECT_EQ(p.name, "My Colours");
    EXPECT_EQ(t.store->library().activeID(), p.id);
    ASSERT_EQ(p.swatches.size(), 2u);
    EXPECT_EQ(p.swatches[0].name, "500");
    EXPECT_EQ(p.swatches[1].name, "500 2");

    QStringList titles;
    for (const MenuEntry& e : shadeTileMenu(*t.store, shade))
        titles << e.title;
    EXPECT_EQ(titles, (QStringList{"Copy #1A68EA", "Copy As", "Edit in Editor", "Add to Palette"}));
    showShadeInEditor(*t.store, shade);
    EXPECT_EQ(t.store->editorColor(), shade.color);
    EXPECT_EQ(t.store->editorOrigin().kind, ColorOrigin::Kind::generated);
}

TEST(ShadeTileView, MarksTextsAndSimulation) {
    ColorPickerTestSupport t;
    const ShadeScale::Shade seed{500, rgb(26, 104, 234), true, true};
    ShadeTile tile(*t.store, seed, std::nullopt);
    showAt(&tile, 150);
    EXPECT_TRUE(tile.findChild<QWidget*>("seedStar")->isVisibleTo(&tile));
    EXPECT_TRUE(tile.findChild<QWidget*>("mappedMark")->isVisibleTo(&tile));
    EXPECT_EQ(tile.findChild<QWidget*>("mappedMark")->toolTip(), "Chroma lowered to fit sRGB");
    EXPECT_EQ(tile.findChild<QAbstractButton*>("tileSwatch")->accessibleName(),
              "Shade 500, the seed: " + descriptiveName(seed.color) + ", #1A68EA");
    EXPECT_EQ(tile.accessibleName(), "Shade 500, the seed, #1A68EA");
    const auto rows = tile.findChildren<QWidget*>("contrastRow");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0]->accessibleName().startsWith("On white: "));

    const ShadeScale::Shade plain{100, rgb(220, 230, 250), false, false};
    ShadeTile simulated(*t.store, plain, VisionDeficiency::tritanopia);
    showAt(&simulated, 150);
    EXPECT_FALSE(simulated.findChild<QWidget*>("seedStar")->isVisibleTo(&simulated));
    EXPECT_FALSE(simulated.findChild<QWidget*>("mappedMark")->isVisibleTo(&simulated));
    EXPECT_NE(simulated.findChild<SwatchView*>()->color(), plain.color);
    EXPECT_EQ(simulated.findChild<QLabel*>("shadeValue")->text(), "#DCE6FA");
}

TEST(ShadesSectionView, PreviewExportAndMappingNote) {
    ColorPickerTestSupport t;
    QUndoStack stack;
    UndoManager undo(&stack);
    EXPECT_EQ(shadesSimulationText(VisionDeficiency::protanopia),
              "Simulation preview (no red cones (about 1% of men)). Values and exports are unchanged.");
    EXPECT_EQ(shadesSimulationText(VisionDeficiency::tritanopia),
              "Simulation preview (no blue cones (rare)). Values and exports are unchanged.");
    EXPECT_EQ(shadesMappingNoteTail(RGBSpace::displayP3),
              " had their chroma lowered to fit Display P3. Choose Display P3 to keep more of it.");
    ShadesSection section(*t.store, &undo);
    std::vector<Palette> exported;
    section.setOpenExport([&](QWidget*, const Palette& p) { exported.push_back(p); });
    showAt(&section, 900);
    EXPECT_EQ(section.findChildren<ShadeTile*>().size(), 11);
    findButton(&section, "Export")->click();
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_TRUE(exported[0].notes.startsWith("OKLCH scale from #1A68EA"));
    EXPECT_TRUE(t.store->library().palettes().empty());

    section.setVision(VisionDeficiency::tritanopia);
    QApplication::processEvents();
    EXPECT_EQ(section.findChild<QLabel*>("simulationText")->text(), shadesSimulationText(VisionDeficiency::tritanopia));
    showAt(&section, 900);
    section.copyAll();
    EXPECT_TRUE(t.pasteboard.text()->startsWith("50  #"));

    // A vivid seed at full chroma does not fit sRGB: marked tiles and the note naming sRGB.
    t.store->setShadeSeed(rgb(0, 255, 0));
    ColorPickerSettings s = t.store->settings();
    s.shades.chromaScale = 1.5;
    t.store->setSettings(s);
    section.setVision(std::nullopt);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(section.findChild<QWidget*>("mappingNote"), nullptr);
    EXPECT_EQ(section.findChild<QLabel*>("mappingNoteTail")->text(),
              "had their chroma lowered to fit sRGB. Choose Display P3 to keep more of it.");
    const auto marks = section.findChildren<QWidget*>("mappedMark");
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [&](QWidget* w) { return w->isVisibleTo(&section); }));
    showAt(&section, 900);
}

} // namespace
