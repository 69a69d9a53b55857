#include "kit/ui/page_tab_memory.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/view_test_support.h"
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/page/color_editor_card.h"
#include "tools/color_picker/page/color_import_sheet.h"
#include "tools/color_picker/page/color_picker_view.h"
#include "tools/color_picker/page/your_formats_block.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/image_pick_sheet.h"
#include "tools/color_picker/views/template_editor_sheet.h"

#include <QImage>
#include <QMimeData>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

void settle() {
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

void shoot(QWidget* view, int height = 1300) {
    view->setPalette(makePalette(ColorScheme::light));
    view->resize(980, height);
    view->show();
    settle();
    saveScreenshot(view, nextScreenshotName());
}

SettingsRow* rowTitled(QWidget* root, const QString& title) {
    for (auto* row : root->findChildren<SettingsRow*>())
        if (row->titleLabel()->text() == title && row->isVisibleTo(root))
            return row;
    return nullptr;
}

struct PageSheetsTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    PageTabMemory tabs{t.defaults};
    UndoManager undo;
    std::optional<QString> chosenImage;
    bool confirms = true;
    std::unique_ptr<ColorPickerView> make(PageTabID tab) {
        tabs.remember(tab, ToolID::colorPicker);
        ColorPickerPageServices services;
        services.defaults = &t.defaults;
        services.environment.tabMemory = &tabs;
        services.owners = &t.owners;
        services.undo = &undo;
        services.chooseImage = [this] { return chosenImage; };
        services.confirmResetFormats = [this](QWidget*) { return confirms; };
        services.runInBackground = [](std::function<void()> job) { job(); };
        return std::make_unique<ColorPickerView>(store, services);
    }
    void edit(const std::function<void(ColorPickerSettings&)>& change) {
        ColorPickerSettings s = store.settings();
        change(s);
        store.setSettings(s);
    }
};

TEST_F(PageSheetsTest, FormatRowsPreviewTheEditorColour) {
    const ColorValue red{RGBSpace::sRGB, 1, 0, 0, 1};
    ColorPickerSettings s;
    s.uppercaseHex = false;
    struct Case { const char* body; const char* preview; };
    for (const Case& c : {Case{"{{hex}} #{hex}", "{hex} #ff0000"}, Case{"{ nope\t}", "{nope}"}, Case{"a {hex", "a {hex"},
                          Case{"}}{name}", "}color"}})
        EXPECT_EQ(formatRowPreview(s, {QUuid::createUuid(), QStringLiteral("x"), QString::fromLatin1(c.body)}, red),
                  QString::fromLatin1(c.preview))
            << c.body;
    const CopyTemplate f = newFormat();
    EXPECT_EQ(f.name, QStringLiteral("New Format"));
    EXPECT_EQ(f.body, QStringLiteral("#{hex}"));
    EXPECT_NE(f.id, newFormat().id);
}

TEST_F(PageSheetsTest, DeleteAndResetKeepFormatAndRulesButDropFavourites) {
    const auto examples = CopyTemplate::builtIns();
    ASSERT_GE(examples.size(), 2u);
    const CopyTemplate mine{QUuid::createUuid(), QStringLiteral("Mine"), QStringLiteral("0x{hex}")};
    edit([&](ColorPickerSettings& s) {
        s.templates.push_back(mine);
        s.format = FormatChoice::fromTemplate(mine.id);
        s.favourites.push_back(FormatChoice::fromTemplate(mine.id));
        s.favourites.push_back(FormatChoice::fromTemplate(examples[0].id));
        s.appRules.push_back({QStringLiteral("com.example.app"), FormatChoice::fromTemplate(mine.id)});
    });
    const auto favouritesBefore = store.settings().favourites.size();
    deleteFormat(store, mine.id);
    EXPECT_FALSE(store.settings().templateWithID(mine.id));
    EXPECT_EQ(store.settings().format, FormatChoice::fromTemplate(mine.id));
    EXPECT_EQ(store.settings().appRules.size(), 1u);
    EXPECT_EQ(store.settings().favourites.size(), favouritesBefore - 1);
    // Copies then come out in HEX.
    EXPECT_EQ(store.settings().render(store.editorColor(), store.settings().format), QStringLiteral("#1A68EA"));
    // A kept example's favourite goes with the reset, although the example comes back.
    resetFormatsToExamples(store);
    EXPECT_EQ(store.settings().templates, examples);
    for (const FormatChoice& c : store.settings().favourites)
        EXPECT_EQ(c.kind, FormatChoice::Kind::builtIn);
}

TEST_F(PageSheetsTest, YourFormatsBlockOnTheSettingsTab) {
    auto view = make(PageTabID::settings);
    shoot(view.get(), 1700);
    const CopyTemplate first = store.settings().templates.front();
    SettingsRow* row = rowTitled(view.get(), first.name);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->detailLabel()->text(), formatRowPreview(store.settings(), first, store.editorColor()));
    // HEX letters change every preview at once.
    edit([](ColorPickerSettings& s) { s.uppercaseHex = false; });
    settle();
    row = rowTitled(view.get(), first.name);
    EXPECT_EQ(row->detailLabel()->text(), formatRowPreview(store.settings(), first, store.editorColor()));

    // Add Format, then Cancel: nothing changes; then Save appends it.
    const auto count = store.settings().templates.size();
    auto* block = view->findChild<QWidget*>(QStringLiteral("yourFormatsBlock"));
    findButton(block, QStringLiteral("Add Format"))->click();
    auto* sheet = view->findChild<TemplateEditorSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isExisting());
    EXPECT_EQ(sheet->body(), QStringLiteral("#{hex}"));
    sheet->reject();
    settle();
    EXPECT_EQ(store.settings().templates.size(), count);
    block = view->findChild<QWidget*>(QStringLiteral("yourFormatsBlock"));
    findButton(block, QStringLiteral("Add Format"))->click();
    sheet = view->findChild<TemplateEditorSheet*>();
    ASSERT_TRUE(sheet);
    sheet->setName(QStringLiteral("Hex Literal"));
    sheet->setBody(QStringLiteral("0x{hex}"));
    sheet->save();
    settle();
    EXPECT_EQ(store.settings().templates.size(), count + 1);
    EXPECT_TRUE(rowTitled(view.get(), QStringLiteral("Hex Literal")));

    // Edit opens the stored template.
    block = view->findChild<QWidget*>(QStringLiteral("yourFormatsBlock"));
    findButton(rowTitled(view.get(), QStringLiteral("Hex Literal")), QStringLiteral("Edit"))->click();
    sheet = view->findChild<TemplateEditorSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isExisting());
    sheet->reject();
    settle();

    // Delete every row: only the footer is left.
    while (!store.settings().templates.empty()) {
        findButton(rowTitled(view.get(), store.settings().templates.front().name), QStringLiteral("Delete"))->click();
        settle();
    }
    block = view->findChild<QWidget*>(QStringLiteral("yourFormatsBlock"));
    EXPECT_TRUE(block->findChildren<SettingsRow*>().isEmpty());
    shoot(view.get(), 1500);
    // Reset asks first.
    confirms = false;
    findButton(block, QStringLiteral("Reset to Examples"))->click();
    settle();
    EXPECT_TRUE(store.settings().templates.empty());
    confirms = true;
    block = view->findChild<QWidget*>(QStringLiteral("yourFormatsBlock"));
    findButton(block, QStringLiteral("Reset to Examples"))->click();
    settle();
    EXPECT_EQ(store.settings().templates, CopyTemplate::builtIns());
}

TEST_F(PageSheetsTest, PickFromImageThenExtractItsPalette) {
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(0x1A, 0x68, 0xEA));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixelColor(x, y, QColor(0xF5, 0xA6, 0x23));
    const QString path = t.dir.filePath(QStringLiteral("brand-board.png"));
    ASSERT_TRUE(picture.save(path));
    auto view = make(PageTabID::use);
    shoot(view.get());
    int opened = 0;
    store.openPage = [&] { ++opened; };
    auto* card = view->findChild<ColorEditorCard*>();
    ASSERT_TRUE(card);
    // Cancelled: nothing.
    card->pickFromImage();
    EXPECT_FALSE(store.imageToPick());
    EXPECT_EQ(opened, 0);
    chosenImage = path;
    findButton(card, QStringLiteral("Pick from Image"))->click();
    settle();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(store.imageToPick()); // the page took it
    ImagePickSheet* pick = view->imagePickSheet();
    ASSERT_TRUE(pick);
    EXPECT_TRUE(pick->image());
    EXPECT_EQ(pick->pixel(), (ImagePixel{30, 20}));
    pick->copyPixel();
    EXPECT_EQ(store.editorOrigin().kind, ColorOrigin::Kind::image);
    pick->resize(900, 560);
    settle();
    saveScreenshot(pick, nextScreenshotName());

    findButton(pick, QStringLiteral("Extract Palette"))->click();
    settle();
    auto* import = pick->findChild<ColorImportSheet*>();
    ASSERT_TRUE(import);
    EXPECT_EQ(import->state().rows.size(), 2u);
    EXPECT_EQ(import->state().newName, QStringLiteral("Brand Board"));
    saveScreenshot(import, nextScreenshotName());
    import->importAndClose();
    settle();
    EXPECT_EQ(store.library().palettes().back().name, QStringLiteral("Brand Board"));
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("New Palette"));
    // The page moved to its Palettes section.
    EXPECT_EQ(view->section(), ColorPickerSection::palettes);
    EXPECT_FALSE(store.requestedSection());

    // A second request replaces the open sheet.
    store.setImageToPick(path);
    settle();
    EXPECT_NE(view->imagePickSheet(), pick);
}

TEST_F(PageSheetsTest, ThePalettesImportButtonOpensTheImportSheet) {
    auto view = make(PageTabID::use);
    view->setSection(ColorPickerSection::palettes);
    view->show();
    settle();
    auto* section = view->findChild<PalettesSection*>();
    ASSERT_TRUE(section);
    EXPECT_FALSE(view->findChild<ColorImportSheet*>());
    auto* import = findButton(section, QStringLiteral("Import"));
    ASSERT_TRUE(import);
    import->click();
    settle();
    EXPECT_TRUE(view->findChild<ColorImportSheet*>());
}

TEST_F(PageSheetsTest, EditorSwatchDragsItsCSSText) {
    std::unique_ptr<QMimeData> data(editorSwatchDragData(store.editorColor()));
    EXPECT_EQ(data->text(), cssColorText(store.editorColor()));
    EXPECT_TRUE(data->text().startsWith(QStringLiteral("color(")));
}

} // namespace
