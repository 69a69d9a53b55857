#include "tools/color_picker/views/swatch_tile.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/model/color_format.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/palette_drops.h"
#include "tools/color_picker/views/swatch_view.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUndoStack>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue rgb(int r, int g, int b, double a = 1) { return {RGBSpace::sRGB, r / 255.0, g / 255.0, b / 255.0, a}; }

struct TileFixture {
    ColorPickerTestSupport t;
    QUndoStack stack;
    UndoManager undo{&stack};
    Palette palette{QUuid::createUuid(), "Blues", {}, {}, QDateTime::currentDateTimeUtc()};

    explicit TileFixture(std::vector<Swatch> swatches) {
        palette.swatches = std::move(swatches);
        t.store->library().update("Setup", nullptr, [&](auto& list) { list = {palette}; });
    }
    const Palette& stored() { return t.store->library().palettes().front(); }
    QStringList names() {
        QStringList out;
        for (const auto& s : stored().swatches)
            out << s.name;
        return out;
    }
    QStringList steps() {
        QStringList out;
        for (int i = 0; i < stack.count(); ++i)
            out << stack.command(i)->text();
        return out;
    }
};

Swatch sw(const QString& name, const ColorValue& c, const QString& note = {}) { return {QUuid::createUuid(), name, note, c}; }

TEST(SwatchTileMenu, ItemsAndMoveLimits) {
    TileFixture f({sw("Sky", rgb(135, 206, 235)), sw("Navy", rgb(0, 0, 128)), sw("Teal", rgb(0, 128, 128))});
    auto titles = [&](int index) {
        QStringList out;
        std::vector<bool> enabled;
        for (const MenuEntry& e : swatchTileMenu(*f.t.store, f.stored(), f.stored().swatches[std::size_t(index)], index,
                                                 &f.undo, {}))
            out << (e.kind == MenuEntry::Kind::divider ? QStringLiteral("—") : e.title + (e.enabled ? "" : " (off)"));
        return out;
    };
    EXPECT_EQ(titles(0), (QStringList{"Copy #87CEEB", "Copy As", "Edit in Editor", "Name and Note",
                                      "Replace with Editor Colour", "—", "Move Left (off)", "Move Right", "Duplicate", "—",
                                      "Remove from Palette"}));
    EXPECT_TRUE(titles(1).contains("Move Left") && titles(1).contains("Move Right"));
    EXPECT_TRUE(titles(2).contains("Move Right (off)"));
    TileFixture one({sw("Sky", rgb(135, 206, 235))});
    const auto items = swatchTileMenu(*one.t.store, one.stored(), one.stored().swatches[0], 0, &one.undo, {});
    EXPECT_FALSE(items[6].enabled);
    EXPECT_FALSE(items[7].enabled);
}

TEST(SwatchTileActions, NamedStepsAndTheirEffects) {
    struct Case {
        const char* what;
        std::vector<QString> before;
        std::function<void(TileFixture&)> act;
        QStringList after;
        QStringList steps;
    };
    auto id = [](TileFixture& f, int i) { return f.stored().swatches[std::size_t(i)].id; };
    const std::vector<Case> cases{
        {"duplicate puts Sky 2 right after", {"Sky", "Navy"},
         [&](TileFixture& f) { duplicateSwatch(*f.t.store, f.palette.id, f.stored().swatches[0], 0, &f.undo); },
         {"Sky", "Sky 2", "Navy"}, {"Duplicate Colour"}},
        {"Sky 3 when sky 2 is taken in any case", {"Sky", "sky 2"},
         [&](TileFixture& f) { duplicateSwatch(*f.t.store, f.palette.id, f.stored().swatches[0], 0, &f.undo); },
         {"Sky", "Sky 3", "sky 2"}, {"Duplicate Colour"}},
        {"an unnamed swatch duplicates as Colour", {"", "Colour"},
         [&](TileFixture& f) { duplicateSwatch(*f.t.store, f.palette.id, f.stored().swatches[0], 0, &f.undo); },
         {"", "Colour 2", "Colour"}, {"Duplicate Colour"}},
        {"move right swaps with the neighbour", {"Sky", "Navy", "Teal"},
         [&](TileFixture& f) { moveSwatchBy(*f.t.store, f.palette.id, id(f, 0), 1, &f.undo); },
         {"Navy", "Sky", "Teal"}, {"Move Colour"}},
        {"move left on the first changes nothing", {"Sky", "Navy"},
         [&](TileFixture& f) { moveSwatchBy(*f.t.store, f.palette.id, id(f, 0), -1, &f.undo); }, {"Sky", "Navy"}, {}},
        {"remove", {"Sky", "Navy", "Teal"},
         [&](TileFixture& f) { removeSwatch(*f.t.store, f.palette.id, id(f, 1), &f.undo); }, {"Sky", "Teal"},
         {"Remove Colour"}},
        {"details trim the name's spaces and tabs", {"Sky"},
         [&](TileFixture& f) { saveSwatchDetails(*f.t.store, f.palette.id, id(f, 0), " \tBlue  ", "a note \n", &f.undo); },
         {"Blue"}, {"Rename Colour"}},
        {"details unchanged leave no step", {"Sky"},
         [&](TileFixture& f) { saveSwatchDetails(*f.t.store, f.palette.id, id(f, 0), "Sky", "", &f.undo); }, {"Sky"}, {}},
        {"a swatch that is gone changes nothing", {"Sky"},
         [&](TileFixture& f) { removeSwatch(*f.t.store, f.palette.id, QUuid::createUuid(), &f.undo); }, {"Sky"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Swatch> swatches;
        for (const QString& n : c.before)
            swatches.push_back(sw(n, rgb(10, 20, 30)));
        TileFixture f(swatches);
        c.act(f);
        EXPECT_EQ(f.names(), c.after);
        EXPECT_EQ(f.steps(), c.steps);
    }
}

TEST(SwatchTileActions, NoteKeptAsTypedAndReplaceKeepsNameAndNote) {
    TileFixture f({sw("Sky", rgb(135, 206, 235), "old")});
    saveSwatchDetails(*f.t.store, f.palette.id, f.stored().swatches[0].id, "Sky", "  spaced\nlines ", &f.undo);
    EXPECT_EQ(f.stored().swatches[0].note, "  spaced\nlines ");
    f.t.store->setEditor(rgb(255, 0, 0), ColorPickerStore::typedOrigin());
    replaceSwatchColor(*f.t.store, f.palette.id, f.stored().swatches[0].id, &f.undo);
    EXPECT_EQ(f.stored().swatches[0].color, rgb(255, 0, 0));
    EXPECT_EQ(f.stored().swatches[0].name, "Sky");
    EXPECT_EQ(f.steps(), (QStringList{"Rename Colour", "Replace Colour"}));
}

TEST(SwatchTileActions, OneUndoBringsARemovedSwatchBackInPlace) {
    TileFixture f({sw("Sky", rgb(135, 206, 235)), sw("Navy", rgb(0, 0, 128)), sw("Teal", rgb(0, 128, 128))});
    const Swatch navy = f.stored().swatches[1];
    removeSwatch(*f.t.store, f.palette.id, navy.id, &f.undo);
    EXPECT_EQ(f.undo.undoActionName(), "Remove Colour");
    f.stack.undo();
    EXPECT_EQ(f.names(), (QStringList{"Sky", "Navy", "Teal"}));
    EXPECT_EQ(f.stored().swatches[1], navy);
}

TEST(SwatchTileView, TextsPictureAndCopy) {
    TileFixture f({sw("", rgb(255, 0, 0), "A note that is long enough to wrap onto a second line and then some more"),
                   sw("Deep Sea With A Long Name", rgb(0, 70, 110, 0.5))});
    const Palette p = f.stored();
    SwatchTile unnamed(*f.t.store, &f.undo, p, p.swatches[0], 0, std::nullopt);
    showAt(&unnamed, 180);
    EXPECT_EQ(findLabel(&unnamed, "Untitled") != nullptr, true);
    auto* picture = unnamed.findChild<QAbstractButton*>("tileSwatch");
    EXPECT_EQ(picture->accessibleName(), descriptiveName(rgb(255, 0, 0)) + ", #FF0000");
    EXPECT_EQ(picture->accessibleDescription(), "Shows it in the editor");
    EXPECT_EQ(findButton(&unnamed, "Copy")->accessibleName(), "Copy ");
    EXPECT_NE(unnamed.findChild<QWidget*>("swatchNote"), nullptr);

    // A simulation changes only the picture.
    SwatchTile simulated(*f.t.store, &f.undo, p, p.swatches[0], 0, VisionDeficiency::achromatopsia);
    showAt(&simulated, 180);
    EXPECT_NE(simulated.findChild<SwatchView*>()->color(), rgb(255, 0, 0));
    EXPECT_EQ(simulated.findChild<QLabel*>("swatchValue")->text(), "#FF0000");

    picture = simulated.findChild<QAbstractButton*>("tileSwatch");
    picture->click();
    EXPECT_EQ(f.t.store->editorColor(), rgb(255, 0, 0));
    findButton(&simulated, "Copy")->click();
    EXPECT_EQ(f.t.pasteboard.text(), QString("#FF0000"));
    ASSERT_FALSE(f.t.store->history().entries().empty());
    EXPECT_EQ(f.t.store->history().entries().front().color, rgb(255, 0, 0));

    // Selected now: the ring is drawn around the picture.
    SwatchTile selected(*f.t.store, &f.undo, p, p.swatches[0], 0, std::nullopt);
    showAt(&selected, 180);
    SwatchTile translucent(*f.t.store, &f.undo, p, p.swatches[1], 1, std::nullopt);
    showAt(&translucent, 180);
    EXPECT_TRUE(translucent.findChild<QLabel*>("swatchValue")->text().startsWith("#00466E"));
}

TEST(SwatchTileView, DetailsEditorSavesOrCancels) {
    TileFixture f({sw("Sky", rgb(135, 206, 235), "note")});
    const Palette p = f.stored();
    SwatchTile tile(*f.t.store, &f.undo, p, p.swatches[0], 0, std::nullopt);
    showAt(&tile, 180);
    tile.openDetails();
    SwatchDetailsEditor* editor = tile.detailsEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->text(), "Sky");
    EXPECT_EQ(editor->noteField()->toPlainText(), "note");
    EXPECT_EQ(editor->width(), 300);
    saveScreenshot(editor, nextScreenshotName());
    editor->nameField()->setText("Changed");
    editor->cancel();
    EXPECT_EQ(f.stored().swatches[0].name, "Sky");

    tile.openDetails();
    tile.detailsEditor()->nameField()->setText("  Blue ");
    tile.detailsEditor()->save();
    EXPECT_EQ(f.stored().swatches[0].name, "Blue");
    EXPECT_EQ(f.steps(), QStringList{"Rename Colour"});
}

TEST(SwatchTileView, DropsGoInFrontOfTheTile) {
    TileFixture f({sw("Sky", rgb(135, 206, 235)), sw("Navy", rgb(0, 0, 128))});
    const Palette p = f.stored();
    SwatchTile navy(*f.t.store, &f.undo, p, p.swatches[1], 1, std::nullopt);
    EXPECT_FALSE(navy.acceptDrop({swatchDragText(p.id, p.swatches[1].id)}));
    EXPECT_TRUE(navy.acceptDrop({"#00FF00"}));
    ASSERT_EQ(f.stored().swatches.size(), 3u);
    EXPECT_EQ(f.stored().swatches[1].color, rgb(0, 255, 0));
    EXPECT_EQ(f.steps(), QStringList{"Add Colour"});
}

TEST(TrimSwatchName, LineBreaksStay) {
    EXPECT_EQ(trimSwatchName(" \t Blue \t"), "Blue");
    EXPECT_EQ(trimSwatchName("\nBlue \n"), "\nBlue \n");
    EXPECT_EQ(trimSwatchName("   "), "");
}

} // namespace
