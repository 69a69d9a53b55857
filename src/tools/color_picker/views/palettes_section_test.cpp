#include "tools/color_picker/views/palettes_section.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/palette_detail.h"
#include "tools/color_picker/views/palette_drops.h"
#include "tools/color_picker/views/swatch_tile.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue rgb(int r, int g, int b) { return {RGBSpace::sRGB, r / 255.0, g / 255.0, b / 255.0, 1}; }

Palette paletteOf(const QString& name, std::vector<std::pair<QString, ColorValue>> swatches) {
    Palette p{QUuid::createUuid(), name, {}, {}, QDateTime::currentDateTimeUtc()};
    for (auto& [n, c] : swatches)
        p.swatches.push_back({QUuid::createUuid(), n, {}, c});
    return p;
}

struct SectionFixture {
    ColorPickerTestSupport t;
    QUndoStack stack;
    UndoManager undo{&stack};
    std::vector<QString> confirmed;
    bool answer = true;
    std::vector<QString> exported;

    PalettesSectionServices services() {
        PalettesSectionServices s;
        s.confirmDelete = [this](QWidget*, const Palette& p) {
            confirmed.push_back(p.name);
            return answer;
        };
        s.openExport = [this](QWidget*, const Palette& p) { exported.push_back(p.name); };
        return s;
    }
    PaletteLibrary& lib() { return t.store->library(); }
    void set(std::vector<Palette> list) {
        lib().update("Setup", nullptr, [&](auto& l) { l = std::move(list); });
    }
    QStringList names() {
        QStringList out;
        for (const auto& p : lib().palettes())
            out << p.name;
        return out;
    }
    QStringList steps() {
        QStringList out;
        for (int i = 0; i < stack.count(); ++i)
            out << stack.command(i)->text();
        return out;
    }
    void settle() { QApplication::processEvents(); }
};

TEST(PaletteCopyText, PadsByCharactersSoValuesLineUp) {
    ColorPickerSettings settings;
    const Palette two = paletteOf("Sea", {{"Sky", rgb(135, 206, 235)}, {"Deep Sea", rgb(0, 70, 110)}});
    EXPECT_EQ(paletteCopyText(settings, two), "Sky       #87CEEB\nDeep Sea  #00466E");
    EXPECT_EQ(paletteCopyText(settings, paletteOf("One", {{"Sky", rgb(135, 206, 235)}})), "Sky  #87CEEB");
    // A character outside the basic plane counts once; a family emoji is one character too.
    const Palette wide = paletteOf("W", {{"\U0001F30A", rgb(0, 0, 0)}, {"ab", rgb(255, 255, 255)},
                                         {"\U0001F468\u200D\U0001F469\u200D\U0001F467", rgb(1, 1, 1)}});
    EXPECT_EQ(paletteCopyText(settings, wide), "\U0001F30A   #000000\nab  #FFFFFF\n"
                                                "\U0001F468\u200D\U0001F469\u200D\U0001F467   #010101");
    EXPECT_EQ(paletteCopyDetail(two), "Sea · 2 colours");
    EXPECT_EQ(deletePaletteTitle(two), "Delete “Sea”?");
    EXPECT_EQ(deletePaletteMessage(two), "Its 2 colours go too. You can undo this with ⌘Z.");
    EXPECT_EQ(paletteRowAccessibleName(two), "Sea, 2 colours");
}

TEST(PalettesSectionView, EmptyStateAndADroppedColour) {
    SectionFixture f;
    PalettesSection section(*f.t.store, &f.undo, f.services());
    showAt(&section, 900);
    EXPECT_TRUE(findLabel(&section, "No palettes yet"));
    EXPECT_FALSE(findButton(&section, "Export")->isEnabled());
    EXPECT_FALSE(findButton(&section, "Copy Palette")->isEnabled());
    EXPECT_TRUE(section.dropOnEmptyState({"#3366CC"}));
    ASSERT_EQ(f.names(), QStringList{"My Colours"});
    EXPECT_EQ(f.lib().activeID(), f.lib().palettes()[0].id);
    EXPECT_EQ(f.lib().palettes()[0].swatches.size(), 1u);
    EXPECT_EQ(f.steps(), (QStringList{"New Palette", "Add Colour"}));
    // Nothing usable: not accepted, but the new palette stays.
    EXPECT_FALSE(section.dropOnEmptyState({"not a colour"}));
    EXPECT_EQ(f.names(), (QStringList{"My Colours", "My Colours 2"}));
    f.settle();
    EXPECT_FALSE(findLabel(&section, "No palettes yet")->isVisible());
}

TEST(PalettesSectionView, NewPaletteTwiceAndCopyPalette) {
    SectionFixture f;
    PalettesSection section(*f.t.store, &f.undo, f.services());
    section.newPalette();
    section.newPalette();
    EXPECT_EQ(f.names(), (QStringList{"New Palette", "New Palette 2"}));
    EXPECT_EQ(f.lib().activeID(), f.lib().palettes()[1].id);
    EXPECT_EQ(f.steps(), (QStringList{"New Palette", "New Palette"}));
    // Undoing the second leaves the first showing as active.
    f.stack.undo();
    EXPECT_EQ(f.lib().activePalette()->name, "New Palette");

    f.set({paletteOf("Sea", {{"Sky", rgb(135, 206, 235)}, {"Deep Sea", rgb(0, 70, 110)}})});
    section.copyPalette();
    EXPECT_EQ(f.t.pasteboard.text(), QString("Sky       #87CEEB\nDeep Sea  #00466E"));
    EXPECT_TRUE(f.t.store->history().entries().empty());
}

TEST(PalettesSectionView, ListRowsSelectionDeleteMoveAndExport) {
    SectionFixture f;
    std::vector<std::pair<QString, ColorValue>> fourteen;
    for (int i = 0; i < 14; ++i)
        fourteen.push_back({QString("C%1").arg(i), rgb(i * 18, 255 - i * 18, 120)});
    const Palette big = paletteOf("Fourteen", fourteen);
    const Palette empty = paletteOf("Nothing Yet", {});
    const Palette sea = paletteOf("Sea", {{"Sky", rgb(135, 206, 235)}, {"Deep Sea", rgb(0, 70, 110)}});
    f.set({big, empty, sea});
    PalettesSection section(*f.t.store, &f.undo, f.services());
    showAt(&section, 1000);
    const auto rows = section.findChildren<QWidget*>("paletteRow");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0]->findChildren<SwatchView*>().size(), 10);
    EXPECT_TRUE(findLabel(rows[1], "Empty"));
    EXPECT_EQ(rows[2]->accessibleName(), "Sea, 2 colours");

    section.select(sea.id);
    f.settle();
    EXPECT_EQ(section.detail()->palette()->id, sea.id);
    EXPECT_EQ(section.detail()->nameField()->text(), "Sea");
    section.select(std::nullopt);
    f.settle();
    EXPECT_EQ(section.detail()->palette()->id, big.id);

    // The toolbar's Export needs swatches; the row menu's does not.
    section.select(empty.id);
    f.settle();
    EXPECT_FALSE(findButton(&section, "Export")->isEnabled());
    section.exportPalette(empty);
    EXPECT_EQ(f.exported, std::vector<QString>{"Nothing Yet"});

    section.movePalettes({2}, 0);
    EXPECT_EQ(f.names(), (QStringList{"Sea", "Fourteen", "Nothing Yet"}));
    f.stack.undo();
    EXPECT_EQ(f.names(), (QStringList{"Fourteen", "Nothing Yet", "Sea"}));
    EXPECT_EQ(f.stack.undoText(), "");
    EXPECT_EQ(f.stack.redoText(), "Move Palette");

    f.answer = false;
    section.requestDelete(sea);
    EXPECT_EQ(f.names().size(), 3);
    f.answer = true;
    section.select(big.id);
    section.requestDelete(big);
    EXPECT_EQ(f.confirmed, (std::vector<QString>{"Sea", "Fourteen"}));
    EXPECT_EQ(f.names(), (QStringList{"Nothing Yet", "Sea"}));
    EXPECT_EQ(f.lib().activeID(), empty.id);
    f.stack.undo();
    EXPECT_EQ(f.names(), (QStringList{"Fourteen", "Nothing Yet", "Sea"}));

    // A dropped non-colour changes nothing; a swatch from the detail is copied to a row's end.
    EXPECT_FALSE(section.dropOnRow(sea.id, {"nothing"}));
    EXPECT_TRUE(section.dropOnRow(sea.id, {swatchDragText(big.id, big.swatches[0].id)}));
    EXPECT_EQ(f.lib().palette(sea.id)->swatches.back().name, "C0");

    section.duplicate(sea.id);
    EXPECT_EQ(f.names(), (QStringList{"Fourteen", "Nothing Yet", "Sea", "Sea Copy"}));
    EXPECT_EQ(f.lib().activePalette()->name, "Sea Copy");
    f.settle();
    showAt(&section, 1000);
}

TEST(PaletteDetailView, NamesNotesAndTheirSteps) {
    SectionFixture f;
    const Palette sea = paletteOf("Sea", {{"Sky", rgb(135, 206, 235)}});
    f.set({sea});
    PaletteDetail detail(*f.t.store, &f.undo);
    detail.setPalette(sea);
    showAt(&detail, 700);
    struct Case {
        QString typed;
        QString stored;
        QStringList steps;
    };
    const std::vector<Case> cases{
        {" \tOcean \t", "Ocean", {"Rename Palette"}},
        {"   ", "Ocean", {"Rename Palette"}},
        {"Ocean", "Ocean", {"Rename Palette"}},
    };
    for (const Case& c : cases) {
        detail.nameField()->setText(c.typed);
        detail.commitName();
        detail.setPalette(*f.lib().palette(sea.id));
        EXPECT_EQ(f.lib().palette(sea.id)->name, c.stored);
        EXPECT_EQ(detail.nameField()->text(), c.stored);
        EXPECT_EQ(f.steps(), c.steps);
    }
    detail.notesField()->setPlainText("Waves  ");
    detail.commitNotes();
    detail.commitNotes();
    EXPECT_EQ(f.lib().palette(sea.id)->notes, "Waves  ");
    EXPECT_EQ(f.steps(), (QStringList{"Rename Palette", "Change Notes"}));

    // Leaving the page commits what was typed without Return.
    detail.nameField()->setText("Deep");
    detail.hide();
    EXPECT_EQ(f.lib().palette(sea.id)->name, "Deep");
    EXPECT_EQ(f.stack.undoText(), "Rename Palette");
    detail.setPalette(*f.lib().palette(sea.id));

    // Undo elsewhere shows in the fields.
    f.stack.undo();
    detail.setPalette(*f.lib().palette(sea.id));
    EXPECT_EQ(detail.nameField()->text(), "Ocean");

    f.t.store->setEditor(rgb(255, 0, 0), ColorPickerStore::typedOrigin());
    detail.addEditorColor();
    EXPECT_EQ(f.lib().palette(sea.id)->swatches.back().color, rgb(255, 0, 0));
    EXPECT_EQ(f.stack.undoText(), "Add to Palette");
}

TEST(PaletteDetailView, VisionPreviewCaptionsAndScreenshots) {
    SectionFixture f;
    const Palette sea = paletteOf("Sea", {{"Sky", rgb(135, 206, 235)}, {"Coral", rgb(255, 127, 80)},
                                          {"Grass", rgb(60, 170, 60)}, {"Deep Sea", rgb(0, 70, 110)}});
    f.set({sea});
    PalettesSection section(*f.t.store, &f.undo, f.services());
    showAt(&section, 1000);
    PaletteDetail* detail = section.detail();
    EXPECT_EQ(paletteSimulationCaption(VisionDeficiency::deuteranopia),
              "Simulation preview: deuteranopia (no green cones (about 1% of men)). The palette's values are unchanged.");
    EXPECT_EQ(paletteSimulationCaption(VisionDeficiency::tritanopia),
              "Simulation preview: tritanopia (no blue cones (rare)). The palette's values are unchanged.");
    auto* picker = detail->findChild<QComboBox*>("visionPicker");
    QStringList items;
    for (int i = 0; i < picker->count(); ++i)
        items << picker->itemText(i);
    EXPECT_EQ(items, (QStringList{"Normal Vision", "", "Protanopia", "Deuteranopia", "Tritanopia", "Achromatopsia"}));
    for (VisionDeficiency v : kVisionDeficiencies) {
        picker->setCurrentIndex(picker->findData(int(v)));
        f.settle();
        EXPECT_EQ(detail->vision(), v);
        auto* caption = detail->findChild<QLabel*>("simulationCaption");
        EXPECT_TRUE(caption->isVisible());
        EXPECT_EQ(caption->text(), paletteSimulationCaption(v));
        showAt(&section, 1000);
    }
    EXPECT_EQ(f.lib().palette(sea.id)->swatches[0].color, rgb(135, 206, 235));
    picker->setCurrentIndex(0);
    EXPECT_FALSE(detail->findChild<QLabel*>("simulationCaption")->isVisible());
    EXPECT_FALSE(detail->vision());
}

TEST(PalettesSectionView, FloatingPaletteToggleShowsAndHidesIt) {
    SectionFixture f;
    std::vector<bool> asked;
    f.t.store->showFloatingPalette = [&](bool show) {
        asked.push_back(show);
        f.t.store->setFloatingPaletteVisible(show);
    };
    PalettesSection section(*f.t.store, &f.undo, f.services());
    showAt(&section, 900);
    auto* toggle = section.findChild<QAbstractButton*>("floatingPalette");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->toolTip(), "A small palette that stays on screen while you work in other apps");
    toggle->click();
    toggle->click();
    EXPECT_EQ(asked, (std::vector<bool>{true, false}));
    // It follows the store when the palette is shown elsewhere.
    f.t.store->setFloatingPaletteVisible(true);
    f.settle();
    EXPECT_TRUE(toggle->isChecked());
}

TEST(PaletteDetailView, PickMakesThePaletteActiveEvenWhenNoPickStarts) {
    SectionFixture f;
    const Palette a = paletteOf("A", {});
    const Palette b = paletteOf("B", {});
    f.set({a, b});
    PaletteDetail detail(*f.t.store, &f.undo);
    detail.setPalette(b);
    showAt(&detail, 700);
    detail.pick(PickMode::toPalette);
    EXPECT_EQ(f.lib().activeID(), b.id);
    EXPECT_TRUE(findLabel(&detail, "Drag colours here from History, or use Add Colour."));
    EXPECT_TRUE(detail.dropOnGrid({"#FF8800"}));
    EXPECT_EQ(f.lib().palette(b.id)->swatches.size(), 1u);
}

} // namespace
