#include "tools/color_picker/views/palette_drops.h"

#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <QUndoStack>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue rgb(int r, int g, int b) { return {RGBSpace::sRGB, r / 255.0, g / 255.0, b / 255.0, 1}; }

struct DropFixture {
    ColorPickerTestSupport t;
    QUndoStack stack;
    UndoManager undo{&stack};
    Palette a{QUuid::createUuid(), "A", {}, {}, QDateTime::currentDateTimeUtc()};
    Palette b{QUuid::createUuid(), "B", {}, {}, QDateTime::currentDateTimeUtc()};
    Palette empty{QUuid::createUuid(), "Empty", {}, {}, QDateTime::currentDateTimeUtc()};

    DropFixture() {
        a.swatches = {{QUuid::createUuid(), "Sky", {}, rgb(135, 206, 235)},
                      {QUuid::createUuid(), "Navy", {}, rgb(0, 0, 128)},
                      {QUuid::createUuid(), "Teal", {}, rgb(0, 128, 128)}};
        b.swatches = {{QUuid::createUuid(), "Sky", "from B", rgb(1, 2, 3)}};
        t.store->library().update("Setup", nullptr, [&](auto& list) { list = {a, b, empty}; });
    }
    Palette palette(const QUuid& id) { return *t.store->library().palette(id); }
    QStringList names(const QUuid& id) {
        QStringList out;
        for (const auto& s : palette(id).swatches)
            out << s.name;
        return out;
    }
};

TEST(SwatchDragText, UpperCaseIds) {
    const QUuid p = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    const QUuid s = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000abcd"));
    EXPECT_EQ(swatchDragText(p, s),
              "swatch:E621E1F8-C36C-495A-93FC-0C247A3E6E5F:00000000-0000-4000-8000-00000000ABCD");
}

TEST(PaletteDrops, EachKindOfItem) {
    struct Case {
        const char* what;
        std::function<QStringList(DropFixture&)> items;
        std::function<QUuid(DropFixture&)> receiver;
        std::function<std::optional<QUuid>(DropFixture&)> target;
        bool taken;
        QStringList namesAfter;  // of the receiving palette
        QStringList steps;       // undo names, oldest first
    };
    const auto aID = [](DropFixture& f) { return f.a.id; };
    const auto none = [](DropFixture&) { return std::optional<QUuid>(); };
    const std::vector<Case> cases{
        {"a recent colour onto an empty palette", [](DropFixture&) { return QStringList{"color(srgb 1 0 0)"}; },
         [](DropFixture& f) { return f.empty.id; }, none, true, {"Red"}, {"Add Colour"}},
        {"a swatch of B onto a tile of A is copied in front of it, its name made unique",
         [](DropFixture& f) { return QStringList{swatchDragText(f.b.id, f.b.swatches[0].id)}; }, aID,
         [](DropFixture& f) { return std::optional<QUuid>(f.a.swatches[1].id); }, true, {"Sky", "Sky 2", "Navy", "Teal"},
         {"Copy Colour"}},
        {"a swatch dropped on itself", [](DropFixture& f) { return QStringList{swatchDragText(f.a.id, f.a.swatches[1].id)}; },
         aID, [](DropFixture& f) { return std::optional<QUuid>(f.a.swatches[1].id); }, false, {"Sky", "Navy", "Teal"}, {}},
        {"a swatch dropped on the grid moves to the end",
         [](DropFixture& f) { return QStringList{swatchDragText(f.a.id, f.a.swatches[0].id)}; }, aID, none, true,
         {"Navy", "Teal", "Sky"}, {"Move Colour"}},
        {"a swatch moved in front of another",
         [](DropFixture& f) { return QStringList{swatchDragText(f.a.id, f.a.swatches[2].id)}; }, aID,
         [](DropFixture& f) { return std::optional<QUuid>(f.a.swatches[0].id); }, true, {"Teal", "Sky", "Navy"},
         {"Move Colour"}},
        {"the last swatch moved to the end changes nothing",
         [](DropFixture& f) { return QStringList{swatchDragText(f.a.id, f.a.swatches[2].id)}; }, aID, none, true,
         {"Sky", "Navy", "Teal"}, {}},
        {"swatch: without two UUIDs is no colour either",
         [](DropFixture&) { return QStringList{"swatch:red", "swatch:#FF0000:#00FF00", "swatch:1:2:3"}; }, aID, none, false,
         {"Sky", "Navy", "Teal"}, {}},
        {"text that is no colour", [](DropFixture&) { return QStringList{"hello there"}; }, aID, none, false,
         {"Sky", "Navy", "Teal"}, {}},
        {"three colours onto one tile keep their order, three steps",
         [](DropFixture&) { return QStringList{"#FF0000", "#00FF00", "#0000FF"}; }, aID,
         [](DropFixture& f) { return std::optional<QUuid>(f.a.swatches[1].id); }, true,
         {"Sky", "Red", "Green", "Blue", "Navy", "Teal"}, {"Add Colour", "Add Colour", "Add Colour"}},
        {"a swatch of a palette that is gone is taken, nothing changes",
         [](DropFixture& f) { return QStringList{swatchDragText(QUuid::createUuid(), f.b.swatches[0].id)}; }, aID, none,
         true, {"Sky", "Navy", "Teal"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropFixture f;
        const QUuid receiver = c.receiver(f);
        EXPECT_EQ(acceptPaletteDrop(c.items(f), receiver, c.target(f), *f.t.store, &f.undo), c.taken);
        // Suggested names come from the colour's description; they are compared by the word they hold.
        EXPECT_EQ(f.names(receiver).size(), c.namesAfter.size());
        for (int i = 0; i < c.namesAfter.size() && i < f.names(receiver).size(); ++i)
            EXPECT_TRUE(f.names(receiver)[i].contains(c.namesAfter[i], Qt::CaseInsensitive))
                << f.names(receiver)[i].toStdString() << " / " << c.namesAfter[i].toStdString();
        QStringList steps;
        for (int i = 0; i < f.stack.count(); ++i)
            steps << f.stack.command(i)->text();
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(f.palette(f.b.id).swatches.size(), 1u); // the source keeps its swatch
    }
}

TEST(PaletteDrops, OneUndoTakesBackOneItem) {
    DropFixture f;
    acceptPaletteDrop({"#FF0000", "#00FF00"}, f.a.id, std::nullopt, *f.t.store, &f.undo);
    EXPECT_EQ(f.palette(f.a.id).swatches.size(), 5u);
    f.stack.undo();
    EXPECT_EQ(f.palette(f.a.id).swatches.size(), 4u);
    EXPECT_EQ(f.palette(f.a.id).swatches.back().color, rgb(255, 0, 0));
}

TEST(PaletteDrops, WithoutAnUndoManagerTheChangeIsStillSaved) {
    DropFixture f;
    EXPECT_TRUE(acceptPaletteDrop({"#123456"}, f.a.id, std::nullopt, *f.t.store, nullptr));
    EXPECT_EQ(f.palette(f.a.id).swatches.size(), 4u);
    EXPECT_EQ(f.stack.count(), 0);
}

TEST(DroppedTexts, OneItemPerLine) {
    EXPECT_EQ(droppedTexts("#FF0000\n\n  #00FF00 \r\n"), (QStringList{"#FF0000", "#00FF00"}));
}

} // namespace
