#include "tools/color_picker/page/color_history_section.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/history_tile.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

ColorValue grey(int byte) { return {RGBSpace::sRGB, byte / 255.0, byte / 255.0, byte / 255.0, 1}; }

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const auto& e : entries)
        out << (e.kind == MenuEntry::Kind::divider ? QStringLiteral("—") : e.title);
    return out;
}

struct HistorySectionTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    UndoManager undo;
    bool answer = false;
    int asked = -1;
    std::unique_ptr<ColorHistorySection> make() {
        return std::make_unique<ColorHistorySection>(store, &undo, [this](QWidget*, int count) {
            asked = count;
            return answer;
        });
    }
    QString text(QWidget* root, const char* name) {
        auto* l = root->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QString();
    }
};

TEST(HistoryCount, Texts) {
    EXPECT_EQ(historyCountText(0), QStringLiteral("No colours yet"));
    EXPECT_EQ(historyCountText(1), QStringLiteral("1 colour"));
    EXPECT_EQ(historyCountText(12), QStringLiteral("12 colours"));
    EXPECT_EQ(clearHistoryQuestion(1), QStringLiteral("Clear all 1 colours from History?"));
}

TEST_F(HistorySectionTest, EmptyOffAndTiles) {
    auto section = make();
    showAt(section.get(), 760);
    EXPECT_EQ(text(section.get(), "historyCount"), QStringLiteral("No colours yet"));
    EXPECT_FALSE(section->findChild<QWidget*>(QStringLiteral("clearHistory"))->isEnabled());
    EXPECT_FALSE(text(section.get(), "historyEmpty").isEmpty());

    for (int i = 1; i <= 6; ++i)
        store.history().add(grey(i * 30), ColorPickerStore::typedOrigin(), 50);
    store.setEditor(grey(180), ColorPickerStore::typedOrigin());
    settle();
    EXPECT_EQ(text(section.get(), "historyCount"), QStringLiteral("6 colours"));
    EXPECT_EQ(section->findChildren<HistoryTile*>().size(), 6);
    showAt(section.get(), 760);

    ColorPickerSettings off = store.settings();
    off.keepsHistory = false;
    store.setSettings(off);
    settle();
    EXPECT_FALSE(text(section.get(), "historyOff").isEmpty());
    showAt(section.get(), 760);
}

TEST_F(HistorySectionTest, ClearAsksAndCancelKeepsEverything) {
    store.history().add(grey(10), ColorPickerStore::typedOrigin(), 50);
    store.history().add(grey(20), ColorPickerStore::typedOrigin(), 50);
    t.settle();
    auto section = make();
    section->show();
    settle();
    click(section->findChild<QAbstractButton*>(QStringLiteral("clearHistory")));
    EXPECT_EQ(asked, 2);
    t.settle();
    EXPECT_EQ(store.history().entries().size(), 2u);
    answer = true;
    click(section->findChild<QAbstractButton*>(QStringLiteral("clearHistory")));
    t.settle();
    EXPECT_TRUE(store.history().entries().empty());
    EXPECT_FALSE(QFile::exists(store.history().path()));
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(HistorySectionTest, TileMenuAndPaletteUndoSteps) {
    const ColorHistoryEntry entry = store.history().add(grey(0x40), ColorPickerStore::typedOrigin(), 50);
    auto menu = historyTileMenu(store, entry, &undo);
    EXPECT_EQ(titles(menu), (QStringList{"Copy #404040", "Copy As", "Edit", "Add to Palette", "—", "Remove from History"}));
    EXPECT_EQ(titles(menu[3].children), QStringList{"New Palette"});
    menu[3].children[0].run();
    ASSERT_EQ(store.library().palettes().size(), 1u);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Add to Palette"));
    undo.undo();
    EXPECT_TRUE(store.library().palettes()[0].swatches.empty());
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Palette"));
    // Edit shows it in the editor with its own origin; selection needs the very same colour.
    menu[2].run();
    EXPECT_EQ(store.editorColor(), entry.color);
    EXPECT_TRUE(isTileSelected(store.editorColor(), entry.color));
    ColorValue translucent = entry.color;
    translucent.alpha = 0.99;
    EXPECT_FALSE(isTileSelected(translucent, entry.color));
    menu.back().run();
    EXPECT_TRUE(store.history().entries().empty());
}

} // namespace
