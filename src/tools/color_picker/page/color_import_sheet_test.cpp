#include "tools/color_picker/page/color_import_sheet.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/model/color_parser.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue parsed(const char* text) { return ColorParser::parse(QString::fromLatin1(text)).value().color; }

QStringList swatchNames(const Palette& p) {
    QStringList out;
    for (const auto& s : p.swatches)
        out << s.name;
    return out;
}

struct ImportTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    PaletteLibrary& library = store.library();
    UndoManager undo;
    QUuid brand;

    void SetUp() override {
        Palette p;
        p.id = brand = QUuid::createUuid();
        p.name = QStringLiteral("Brand");
        p.swatches.push_back({QUuid::createUuid(), QStringLiteral("Red"), QStringLiteral("Warnings"), parsed("#FF0000")});
        p.swatches.push_back({QUuid::createUuid(), QStringLiteral("Blue"), QString(), parsed("#0000FF")});
        library.update(QStringLiteral("New Palette"), nullptr, [&](std::vector<Palette>& all) { all.push_back(p); });
    }
    Palette brandPalette() { return *library.palette(brand); }
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = t.dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    ColorImportSheet::Services services() {
        ColorImportSheet::Services s;
        s.undo = &undo;
        s.readClipboard = [this] { return clipboard; };
        s.chooseFile = [this] { return chosen; };
        // The extraction runs at once; its result still arrives through the event loop.
        s.runInBackground = [](std::function<void()> job) { job(); };
        return s;
    }
    std::optional<QString> clipboard;
    std::optional<QString> chosen;
};

TEST_F(ImportTest, DecisionsFollowTheDestination) {
    ImportSheetState s;
    s.text = QStringLiteral("red #FF0000\ngreen #00FF00\nblue #0000FE");
    s.apply(PaletteImporter::read(s.text), library);
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.importTitle(), QStringLiteral("Import 3 Colours"));
    // Without a destination every row is Add and reads only New.
    for (const auto& r : s.rows) {
        EXPECT_EQ(r.action, ImportAction::add);
        EXPECT_EQ(s.rowStatus(library, r), std::make_pair(QStringLiteral("New"), false));
    }
    s.setDestination(brand, library);
    // A colour the palette holds starts on Skip and says where it is, even though its name clashes too.
    EXPECT_EQ(s.rows[0].action, ImportAction::skip);
    EXPECT_EQ(s.rowNote(library, s.rows[0]), QStringLiteral("Already here as “Red”"));
    EXPECT_EQ(s.rows[1].action, ImportAction::add);
    EXPECT_EQ(s.rowNote(library, s.rows[1]), std::nullopt);
    // "blue" against "Blue": Replace is offered, and the note names the unique name until it is chosen.
    EXPECT_TRUE(s.swatchNamed(library, s.rows[2].name));
    EXPECT_EQ(s.rowNote(library, s.rows[2]), QStringLiteral("Name taken: added as “blue 2”"));
    s.rows[2].action = ImportAction::replace;
    EXPECT_EQ(s.rowNote(library, s.rows[2]), QStringLiteral("Replaces the colour with this name"));
    EXPECT_EQ(s.importTitle(), QStringLiteral("Import 2 Colours"));
    // Choosing the destination again overwrites the choices made in the rows.
    s.setDestination(brand, library);
    EXPECT_EQ(s.rows[2].action, ImportAction::add);
    s.rows[1].action = s.rows[2].action = ImportAction::skip;
    EXPECT_EQ(s.importTitle(), QStringLiteral("Import"));
    EXPECT_FALSE(s.canImport());
    s.rows[1].action = ImportAction::add;
    EXPECT_EQ(s.importTitle(), QStringLiteral("Import 1 Colour"));
    s.setDestination(std::nullopt, library);
    EXPECT_EQ(s.rows[0].action, ImportAction::add);
    EXPECT_EQ(s.header(), QStringLiteral("Found 3 colours (") + s.kind + QStringLiteral(")."));
}

TEST_F(ImportTest, NamesFromReadersAndFiles) {
    EXPECT_EQ(suggestedPaletteName(QStringLiteral("brand-colours")), QStringLiteral("Brand Colours"));
    EXPECT_EQ(suggestedPaletteName(QStringLiteral("MY-palette x")), QStringLiteral("My Palette X"));
    struct Case { const char* file; const char* body; const char* startName; const char* name; };
    for (const Case& c : {Case{"palette.css", ":root { --a: #123456; }", "Imported Colours", "palette"},
                          Case{"brand.tokens.json", R"(["#fff"])", "Imported Colours", "brand"},
                          Case{"palette.css", ":root { --a: #123456; }", "Mine", "Mine"},
                          // A reader's suggestion wins over what the user typed.
                          Case{"x.json", R"({"brand-colours": {"a": {"$value": "#fff"}}})", "Mine", "Brand Colours"}}) {
        ImportSheetState s;
        s.newName = QString::fromLatin1(c.startName);
        EXPECT_FALSE(s.importFile(write(QString::fromLatin1(c.file), c.body), library));
        EXPECT_EQ(s.newName, QString::fromLatin1(c.name)) << c.file;
        EXPECT_TRUE(s.hasParsed);
    }
}

TEST_F(ImportTest, OversizedAndWrongFilesAreRefusedWithoutBeingRead) {
    ImportSheetState s;
    s.apply(PaletteImporter::read(QStringLiteral("#123456")), library);
    // One byte over the limit: refused, and the earlier rows stay.
    QByteArray big(kMaxImportTextSize + 1, ' ');
    big.prepend("#ABCDEF ");
    EXPECT_FALSE(s.importFile(write(QStringLiteral("huge.txt"), big), library));
    EXPECT_EQ(s.problems, QStringList{QStringLiteral("That file is too big to read colours from.")});
    EXPECT_EQ(s.rows.size(), 1u);
    // A picture whose header claims more pixels than may be decoded.
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 9000);
    put32(22, 9000);
    bmp[26] = 1;
    bmp[28] = 24;
    s.problems.clear();
    EXPECT_FALSE(s.importFile(write(QStringLiteral("giant.bmp"), bmp), library));
    EXPECT_EQ(s.problems, QStringList{QStringLiteral("That image couldn't be opened.")});
    EXPECT_FALSE(s.image);
    EXPECT_EQ(s.rows.size(), 1u);
    // Text dressed as a picture.
    EXPECT_FALSE(s.importFile(write(QStringLiteral("not.png"), "#FFFFFF"), library));
    EXPECT_EQ(s.problems, QStringList{QStringLiteral("That image couldn't be opened.")});
    // A FIFO never blocks the reading: it counts as empty text.
    const QString fifo = t.dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(s.importFile(fifo, library));
    EXPECT_TRUE(s.rows.empty());
    EXPECT_EQ(s.problems, PaletteImporter::read(QString()).problems);
    // Bytes that aren't UTF-8 count as empty text too.
    EXPECT_FALSE(s.importFile(write(QStringLiteral("latin.txt"), "#FFFFFF caf\xE9"), library));
    EXPECT_TRUE(s.rows.empty());
}

TEST_F(ImportTest, MergeReplacesByNameAndAddsUniquely) {
    Palette p = brandPalette();
    const QUuid redID = p.swatches[0].id;
    mergeRows(p, {{QUuid::createUuid(), QStringLiteral("red"), QString(), parsed("#EE0000"), false, ImportAction::replace},
                  {QUuid::createUuid(), QStringLiteral("BLUE"), QStringLiteral("Links"), parsed("#0000EE"), false,
                   ImportAction::replace},
                  {QUuid::createUuid(), QStringLiteral("Red"), QString(), parsed("#DD0000"), false, ImportAction::add},
                  {QUuid::createUuid(), QStringLiteral("Green"), QString(), parsed("#00FF00"), false, ImportAction::replace},
                  {QUuid::createUuid(), QStringLiteral("green"), QString(), parsed("#00EE00"), false, ImportAction::add}});
    EXPECT_EQ(swatchNames(p), (QStringList{"Red", "Blue", "Red 2", "Green", "green 2"}));
    EXPECT_EQ(p.swatches[0].id, redID);
    EXPECT_EQ(p.swatches[0].color, parsed("#EE0000"));
    EXPECT_EQ(p.swatches[0].note, QStringLiteral("Warnings")); // an empty note keeps the old one
    EXPECT_EQ(p.swatches[1].note, QStringLiteral("Links"));
}

TEST_F(ImportTest, ImportIntoANewPaletteIsOneUndoStep) {
    ImportSheetState s;
    s.apply(PaletteImporter::read(QStringLiteral("Blue #0000FF\nBlue #1111FF\nx #222222")), library);
    ASSERT_EQ(s.rows.size(), 3u);
    s.rows[2].name.clear();
    s.rows[1].action = ImportAction::replace; // means nothing in a new palette
    ImportSheetState again = s;
    ASSERT_TRUE(importColours(store, s, &undo));
    const Palette made = library.palettes().back();
    EXPECT_EQ(made.name, QStringLiteral("Imported Colours"));
    EXPECT_EQ(swatchNames(made), (QStringList{"Blue", "Blue 2", "Colour"}));
    EXPECT_EQ(library.activeID(), made.id);
    EXPECT_EQ(store.requestedSection(), ColorPickerSection::palettes);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Palette"));
    ASSERT_TRUE(importColours(store, again, &undo));
    EXPECT_EQ(library.palettes().back().name, QStringLiteral("Imported Colours 2"));
    undo.undo();
    undo.undo();
    EXPECT_EQ(library.palettes().size(), 1u);
    // Into an existing palette: "Import Colours", and undo restores the swatches.
    s.setDestination(brand, library);
    const Palette before = brandPalette();
    ASSERT_TRUE(importColours(store, s, &undo));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Import Colours"));
    EXPECT_EQ(brandPalette().swatches.size(), 4u); // Blue #0000FF was already there
    undo.undo();
    EXPECT_EQ(brandPalette(), before);
    // Nothing to import: nothing changes.
    for (auto& r : s.rows)
        r.action = ImportAction::skip;
    EXPECT_FALSE(importColours(store, s, &undo));
}

TEST_F(ImportTest, SheetReadsTextFilesAndPictures) {
    ColorImportSheet sheet(store, services());
    showAt(&sheet, 600);
    EXPECT_TRUE(showsText(&sheet, QStringLiteral("Import Colours")));
    EXPECT_FALSE(findButton(&sheet, QStringLiteral("Find Colours"))->isEnabled());
    EXPECT_FALSE(findButton(&sheet, QStringLiteral("Import"))->isEnabled());

    clipboard = QStringLiteral(":root {\n  --brand-red: #FF0000;\n  --brand-sky: #5AC8FA;\n}");
    sheet.pasteText();
    QApplication::processEvents();
    EXPECT_EQ(sheet.state().kind, QStringLiteral("CSS variables"));
    EXPECT_TRUE(findButton(&sheet, QStringLiteral("Import 2 Colours"))->isEnabled());
    showAt(&sheet, 600);
    sheet.setDestination(brand);
    QApplication::processEvents();
    sheet.setRowAction(1, ImportAction::skip);
    QApplication::processEvents();
    EXPECT_TRUE(findButton(&sheet, QStringLiteral("Import")));
    showAt(&sheet, 600);
    // Renaming a row to a swatch's name offers Replace without changing the decision.
    sheet.setRowName(1, QStringLiteral("blue"));
    auto combos = sheet.findChildren<QComboBox*>(QStringLiteral("rowAction"));
    ASSERT_EQ(combos.size(), 2);
    EXPECT_EQ(combos[1]->count(), 3);
    EXPECT_EQ(sheet.state().rows[1].action, ImportAction::skip);

    sheet.setDestination(std::nullopt);
    sheet.setText(QStringLiteral(R"({"brand": {"$type": "color", "ink": {"$value": "#1D1D1F"}, "sky": {"$value": "#5AC8FA"}}})"));
    sheet.findColours();
    EXPECT_EQ(sheet.state().kind, QStringLiteral("Design tokens"));
    EXPECT_EQ(sheet.state().newName, QStringLiteral("Brand"));
    showAt(&sheet, 600);
    sheet.setText(QStringLiteral("{\"brand\": "));
    sheet.findColours();
    ASSERT_FALSE(sheet.state().problems.isEmpty());
    EXPECT_TRUE(sheet.state().problems.front().startsWith(QStringLiteral("The JSON couldn't be read: ")));
    showAt(&sheet, 600);

    // A text file of colours, some unreadable.
    chosen = write(QStringLiteral("swatches.txt"), "Sky #5AC8FA\nInk rgb(29, 29, 31)\nBroken rgb(1, 2)\n");
    sheet.chooseFile();
    QApplication::processEvents();
    EXPECT_EQ(sheet.state().rows.size(), 2u);
    EXPECT_FALSE(sheet.state().problems.isEmpty());
    showAt(&sheet, 600);

    // An Apple colour list from a file.
    Palette clr = brandPalette();
    clr.name = QStringLiteral("brand-colours");
    const QString clrPath = t.dir.filePath(QStringLiteral("brand-colours.clr"));
    ASSERT_TRUE(ColorListFile::write(clr, clrPath));
    chosen = clrPath;
    sheet.chooseFile();
    EXPECT_EQ(sheet.state().kind, QStringLiteral("Apple Color List"));
    EXPECT_EQ(sheet.state().newName, QStringLiteral("Brand Colours"));
    showAt(&sheet, 600);

    // A picture: its main colours, named after the file.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(0x1A, 0x68, 0xEA));
    for (int y = 0; y < 20; ++y)
        for (int x = 30; x < 40; ++x)
            picture.setPixelColor(x, y, QColor(0xF5, 0xA6, 0x23));
    const QString png = t.dir.filePath(QStringLiteral("sunset-beach.png"));
    ASSERT_TRUE(picture.save(png));
    chosen = png;
    sheet.chooseFile();
    EXPECT_EQ(sheet.pendingExtractions(), 1);
    QApplication::processEvents();
    EXPECT_EQ(sheet.pendingExtractions(), 0);
    EXPECT_EQ(sheet.state().newName, QStringLiteral("Sunset Beach"));
    EXPECT_TRUE(sheet.state().kind.startsWith(QStringLiteral("image")));
    ASSERT_GE(sheet.state().rows.size(), 2u);
    EXPECT_EQ(sheet.state().rows[0].note, QStringLiteral("75% of the image"));
    EXPECT_EQ(sheet.state().rows[1].note, QStringLiteral("25% of the image"));
    QApplication::processEvents();
    EXPECT_TRUE(showsText(&sheet, QStringLiteral("Main colours of sunset-beach.png")));
    showAt(&sheet, 600);
    // Two quick steps: only the newest extraction's colours are applied.
    sheet.setImageCount(3);
    sheet.setImageCount(13);
    EXPECT_EQ(sheet.state().imageCount, 12);
    QApplication::processEvents();
    EXPECT_EQ(sheet.pendingExtractions(), 0);

    sheet.importAndClose();
    EXPECT_EQ(library.palettes().back().name, QStringLiteral("Sunset Beach"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Palette"));
    EXPECT_FALSE(sheet.isVisible());
}

TEST_F(ImportTest, OpenedWithAPictureReadsItWhenShown) {
    const QString png = t.dir.filePath(QStringLiteral("photo.png"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(png));
    ColorImportSheet sheet(store, services(), png);
    EXPECT_FALSE(sheet.state().hasParsed);
    sheet.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(sheet.state().image);
    EXPECT_EQ(sheet.state().rows.size(), 1u);
    // A picture that can't be opened: only that problem, and the text entry comes back.
    chosen = write(QStringLiteral("broken.jpg"), "not a picture");
    sheet.chooseFile();
    QApplication::processEvents();
    EXPECT_EQ(sheet.state().problems, QStringList{QStringLiteral("That image couldn't be opened.")});
    EXPECT_EQ(sheet.state().rows.size(), 1u);
    EXPECT_TRUE(findButton(&sheet, QStringLiteral("Open File")));
    showAt(&sheet, 600);
}

} // namespace
