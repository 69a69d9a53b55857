#include "tools/color_picker/model/palette_library.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/services/files/serial_file_writer.h"
#include "tools/color_picker/model/color_history.h"
#include "tools/color_picker/model/undo_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }

Palette named(const QString& name, std::vector<QString> swatchNames = {}) {
    Palette p{QUuid::createUuid(), name, {}, {}, QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC)};
    for (const auto& s : swatchNames)
        p.swatches.push_back({QUuid::createUuid(), s, {}, grey(10)});
    return p;
}

QStringList names(const std::vector<Palette>& list) {
    QStringList out;
    for (const auto& p : list)
        out << p.name;
    return out;
}

QStringList names(const Palette& p) {
    QStringList out;
    for (const auto& s : p.swatches)
        out << s.name;
    return out;
}

struct LibraryTest : ::testing::Test {
    QTemporaryDir dir;
    VirtualClock clock;
    QString folder() const { return dir.filePath("Color Picker"); }
    QString file() const { return QDir(folder()).filePath("palettes.json"); }
    nlohmann::json onDisk(PaletteLibrary& l) {
        l.writer().waitForIdle();
        QFile f(file());
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(f.readAll().toStdString());
    }
    void place(const std::string& text) {
        QDir().mkpath(folder());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(text));
    }
};

TEST_F(LibraryTest, FirstPaletteIsCreatedOnDemandAndSaved) {
    PaletteLibrary lib(folder(), clock);
    lib.load();
    EXPECT_FALSE(lib.activePalette());
    const QUuid id = lib.activeOrNewPalette();
    EXPECT_EQ(lib.activeID(), id);
    EXPECT_EQ(lib.activePalette()->name, "My Colours");
    EXPECT_EQ(lib.activeOrNewPalette(), id);
    const auto json = onDisk(lib);
    EXPECT_EQ(json["activeID"], id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    EXPECT_EQ(json["palettes"][0]["name"], "My Colours");
    EXPECT_EQ(json["palettes"][0]["swatches"], nlohmann::json::array());

    PaletteLibrary reread(folder(), clock);
    reread.load();
    EXPECT_EQ(reread.palettes(), lib.palettes());
    EXPECT_EQ(reread.activeID(), lib.activeID());
}

TEST_F(LibraryTest, LoadingMendsFieldsOrRefusesTheFile) {
    const std::string colour = R"({"space":"sRGB","red":1,"green":0,"blue":0,"alpha":1})";
    const std::string good = R"({"id":"6B1F4A6E-0001-4C0D-9C3A-5E0A1A0C0001","name":"Reds","notes":"n","created":10,"swatches":[{"id":"6B1F4A6E-0001-4C0D-9C3A-5E0A1A0C0002","name":"Red","note":"","color":)" + colour + "}]}";
    const struct {
        const char* name;
        std::string text;
        bool loads;
        std::function<void(const PaletteLibrary&)> check;
    } cases[] = {
        {"active id names no palette", R"({"activeID":"6B1F4A6E-0009-4C0D-9C3A-5E0A1A0C0009","palettes":[)" + good + "]}", true,
         [](const PaletteLibrary& l) { EXPECT_EQ(l.activePalette()->name, "Reds"); }},
        {"no palettes key", R"({"activeID":"6B1F4A6E-0009-4C0D-9C3A-5E0A1A0C0009"})", false, {}},
        {"active id not a uuid", R"({"activeID":"x","palettes":[]})", false, {}},
        {"palette not an object", R"({"palettes":[1]})", false, {}},
        {"swatch without colour empties the list",
         R"({"palettes":[{"name":"P","notes":"n","swatches":[{"name":"ok","color":)" + colour + R"(},{"name":"bad"}]}]})", true,
         [&](const PaletteLibrary& l) {
             EXPECT_TRUE(l.palettes()[0].swatches.empty());
             EXPECT_EQ(l.palettes()[0].notes, "n");
         }},
        {"missing name and created", R"({"palettes":[{"swatches":[{"color":)" + colour + "}]}]}", true,
         [&](const PaletteLibrary& l) {
             EXPECT_EQ(l.palettes()[0].name, "Palette");
             EXPECT_EQ(l.palettes()[0].created, clock.now());
             EXPECT_FALSE(l.palettes()[0].id.isNull());
             EXPECT_EQ(l.palettes()[0].swatches[0].name, "");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString aside = damagedCopyPath(file(), clock.now());
        QFile::remove(aside);
        place(c.text);
        PaletteLibrary lib(folder(), clock);
        lib.load();
        EXPECT_EQ(!lib.palettes().empty() || lib.activeID(), c.loads);
        EXPECT_EQ(QFile::exists(aside), !c.loads);
        if (c.check)
            c.check(lib);
    }
}

// On its own stacks and on the window's QUndoStack alike.
struct UndoBackends : LibraryTest, ::testing::WithParamInterface<bool> {};

TEST_P(UndoBackends, UpdateRegistersUndoOnlyForChanges) {
    {
        const bool onStack = GetParam();
        QUndoStack stack;
        PaletteLibrary lib(folder(), clock);
        UndoManager undo(onStack ? &stack : nullptr);
        lib.update("Nothing", &undo, [](auto&) {});
        EXPECT_FALSE(undo.canUndo());
        lib.writer().waitForIdle();
        EXPECT_FALSE(QFile::exists(file()));

        lib.update("Add Palette", &undo, [](auto& list) { list.push_back(named("A")); });
        EXPECT_EQ(undo.undoActionName(), "Add Palette");
        undo.undo();
        EXPECT_TRUE(lib.palettes().empty());
        EXPECT_EQ(onDisk(lib)["palettes"].size(), 0u);
        EXPECT_EQ(undo.redoActionName(), "Add Palette");
        undo.redo();
        EXPECT_EQ(names(lib.palettes()), QStringList{"A"});
        EXPECT_EQ(onDisk(lib)["palettes"].size(), 1u);
        EXPECT_TRUE(undo.canUndo());
        // Back and forth again: each half keeps re-registering its mirror.
        undo.undo();
        undo.redo();
        EXPECT_EQ(names(lib.palettes()), QStringList{"A"});
        // A new change ends the redo chain.
        lib.update("Rename Palette", &undo, [](auto& list) { list[0].name = "B"; });
        undo.undo();
        EXPECT_EQ(undo.redoActionName(), "Rename Palette");
        lib.update("New Palette", &undo, [](auto& list) { list.push_back(named("C")); });
        EXPECT_FALSE(undo.canRedo());
        EXPECT_EQ(undo.undoActionName(), "New Palette");
        if (onStack) {
            EXPECT_EQ(stack.count(), 2);
            EXPECT_EQ(stack.undoText(), "New Palette");
            stack.undo();
            stack.undo();
            EXPECT_TRUE(lib.palettes().empty());
            stack.redo();
            EXPECT_EQ(names(lib.palettes()), QStringList{"A"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LibraryTest, UndoBackends, ::testing::Values(false, true));

TEST_F(LibraryTest, StepsOfAManagerThatIsGoneDoNothing) {
    QUndoStack stack;
    PaletteLibrary lib(folder(), clock);
    {
        UndoManager undo(&stack);
        lib.update("Add Palette", &undo, [](auto& list) { list.push_back(named("A")); });
    }
    ASSERT_TRUE(stack.canUndo());
    stack.undo();
    EXPECT_EQ(names(lib.palettes()), QStringList{"A"});
}

TEST_F(LibraryTest, DuplicateAndDeleteMoveTheActivePalette) {
    PaletteLibrary lib(folder(), clock);
    UndoManager undo;
    const Palette blues = named("Blues", {"Navy"});
    lib.update("Add", nullptr, [&](auto& list) {
        list = {blues, named("blues copy"), named("Greens")};
    });
    lib.setActiveID(blues.id);
    lib.duplicate(blues.id, &undo);
    EXPECT_EQ(names(lib.palettes()), (QStringList{"Blues", "Blues Copy 2", "blues copy", "Greens"}));
    const Palette copy = lib.palettes()[1];
    EXPECT_EQ(lib.activeID(), copy.id);
    EXPECT_NE(copy.swatches[0].id, blues.swatches[0].id);
    EXPECT_EQ(copy.created, blues.created);
    undo.undo();
    EXPECT_EQ(lib.palettes().size(), 3u);
    EXPECT_EQ(lib.activeID(), copy.id); // names no palette until another is picked
    EXPECT_EQ(lib.activePalette()->id, blues.id);

    lib.setActiveID(blues.id);
    lib.remove(blues.id, &undo);
    EXPECT_EQ(lib.activeID(), lib.palettes().front().id);
    undo.undo();
    EXPECT_EQ(lib.palettes().front().id, blues.id);
    EXPECT_NE(lib.activeID(), blues.id);
    for (const auto& p : std::vector<Palette>(lib.palettes()))
        lib.remove(p.id, nullptr);
    EXPECT_FALSE(lib.activeID());
    EXPECT_EQ(onDisk(lib), nlohmann::json::parse(R"({"palettes":[]})"));
}

TEST_F(LibraryTest, UniqueNames) {
    PaletteLibrary lib(folder(), clock);
    lib.update("Add", nullptr, [](auto& list) { list = {named("palette"), named("Reds")}; });
    const struct {
        QString base;
        QString expected;
    } cases[] = {{"  \t", "Palette 2"}, {"REDS", "REDS 2"}, {" Blues ", " Blues "}, {"", "Palette 2"}};
    for (const auto& c : cases)
        EXPECT_EQ(lib.uniqueName(c.base), c.expected) << c.base.toStdString();

    Palette p = named("P", {"Blue", "Colour"});
    EXPECT_EQ(p.uniqueSwatchName(""), "Colour 2");
    EXPECT_EQ(p.uniqueSwatchName("blue"), "blue 2");
    EXPECT_EQ(p.uniqueSwatchName("Blue", p.swatches[0].id), "Blue");
    EXPECT_EQ(p.uniqueSwatchName(" "), " ");
}

TEST_F(LibraryTest, SwatchEdits) {
    Palette p = named("P", {"A", "B", "C", "D"});
    const auto id = [&](int i) { return p.swatches[std::size_t(i)].id; };
    const auto ids = p.addSwatches({{"Blue", "", grey(1)}, {"Blue", "n", grey(2)}}, 1);
    EXPECT_EQ(names(p), (QStringList{"A", "Blue", "Blue 2", "B", "C", "D"}));
    EXPECT_EQ(ids, (std::vector<QUuid>{id(1), id(2)}));
    p.addSwatches({{"E", "", grey(3)}}, 99);
    EXPECT_EQ(names(p).back(), "E");
    p.removeSwatches({id(1), id(2), id(6)});
    EXPECT_EQ(names(p), (QStringList{"A", "B", "C", "D"}));

    p.shiftSwatch(id(0), -1);
    p.shiftSwatch(id(3), 1);
    EXPECT_EQ(names(p), (QStringList{"A", "B", "C", "D"}));
    p.shiftSwatch(id(0), 2); // an exchange, not a rotation
    EXPECT_EQ(names(p), (QStringList{"C", "B", "A", "D"}));
    p.moveSwatch(id(0), id(3));
    EXPECT_EQ(names(p), (QStringList{"B", "A", "C", "D"}));
    p.moveSwatch(id(0), std::nullopt);
    EXPECT_EQ(names(p), (QStringList{"A", "C", "D", "B"}));
    p.moveSwatch(QUuid::createUuid(), id(0));
    p.modifySwatch(id(1), [](Swatch& s) { s.note = "x"; });
    EXPECT_EQ(p.swatches[1].note, "x");

    std::vector<Palette> list{named("0"), named("1"), named("2"), named("3")};
    movePalettes(list, {0, 2}, 4);
    EXPECT_EQ(names(list), (QStringList{"1", "3", "0", "2"}));
    movePalettes(list, {3}, 1);
    EXPECT_EQ(names(list), (QStringList{"1", "2", "3", "0"}));
}

TEST_F(LibraryTest, QuickSavesLandInOrder) {
    PaletteLibrary lib(folder(), clock);
    for (int i = 0; i < 20; ++i)
        lib.update("Add", nullptr, [&](auto& list) { list.push_back(named(QString::number(i))); });
    EXPECT_EQ(onDisk(lib)["palettes"].size(), 20u);
}

} // namespace
