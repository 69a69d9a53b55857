#include "tools/color_picker/page/color_picker_view.h"

#include "kit/ui/notices.h"
#include "kit/ui/page_tab_memory.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_test_support.h"
#include "tools/color_picker/page/color_editor_card.h"
#include "tools/color_picker/views/color_picker_test_support.h"
#include "tools/color_picker/views/color_sliders.h"
#include "tools/color_picker/views/contrast_section.h"

#include <QLineEdit>
#include <QUndoStack>
#include "tools/color_picker/model/undo_manager.h"
#include "tools/color_picker/views/palettes_section.h"
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The page scrolls, so it is shot at a window's size rather than its size hint.
void shoot(QWidget* view) {
    view->setPalette(makePalette(ColorScheme::light));
    view->resize(980, 1500);
    view->show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    saveScreenshot(view, nextScreenshotName());
}

void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

struct ColorPickerViewTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    PageTabMemory tabs{t.defaults};
    std::unique_ptr<ColorPickerView> make() {
        ColorPickerPageServices services;
        services.defaults = &t.defaults;
        services.environment.tabMemory = &tabs;
        services.readClipboard = [this]() -> std::optional<QString> { return clipboard; };
        return std::make_unique<ColorPickerView>(store, services);
    }
    std::optional<QString> clipboard;
    QString status(ColorPickerView& view) { return view.page()->header()->statusText(); }
    void setOn(bool on) {
        ColorPickerSettings s = store.settings();
        s.isOn = on;
        store.setSettings(s);
    }
};

TEST(ColorPickerStatus, FollowsSwitchShortcutAndProblems) {
    ColorPickerSettings s;
    std::map<ColorShortcut, QString> problems;
    EXPECT_EQ(colorPickerStatus(s, problems), QStringLiteral("On · ") + s.shortcut->displayString());
    problems[ColorShortcut::pick] = QStringLiteral("taken");
    EXPECT_EQ(colorPickerStatus(s, problems), QStringLiteral("On"));
    problems.clear();
    s.shortcut.reset();
    EXPECT_EQ(colorPickerStatus(s, problems), QStringLiteral("On"));
    s.isOn = false;
    EXPECT_EQ(colorPickerStatus(s, problems), QStringLiteral("Off"));
}

TEST_F(ColorPickerViewTest, StatusStatesAndNotices) {
    auto view = make();
    shoot(view.get());
    EXPECT_TRUE(status(*view).startsWith(QStringLiteral("On · ")));
    EXPECT_EQ(view->page()->tabPicker()->segmentTitles(), (QStringList{"Colours", "Settings", "Shortcuts"}));
    // No permission yet, with the app's loupe as the engine: the notice shows.
    EXPECT_TRUE(view->findChild<QWidget*>(QStringLiteral("permissionNotice"))->isVisibleTo(view.get()));
    store.setProblem(QStringLiteral("The clipboard didn't accept the colour."));
    settle();
    auto* problem = view->findChild<ToolNotice*>(QStringLiteral("problemNotice"));
    EXPECT_TRUE(problem->isVisibleTo(view.get()));
    EXPECT_EQ(problem->messageLabel()->text(), QStringLiteral("The clipboard didn't accept the colour."));
    shoot(view.get());
    ColorPickerSettings s = store.settings();
    s.engine = PickerEngine::system;
    s.shortcut.reset();
    store.setSettings(s);
    store.setProblem(std::nullopt);
    settle();
    EXPECT_EQ(status(*view), QStringLiteral("On"));
    EXPECT_FALSE(view->findChild<QWidget*>(QStringLiteral("permissionNotice"))->isVisibleTo(view.get()));
    EXPECT_FALSE(problem->isVisibleTo(view.get()));
    shoot(view.get());
    setOn(false);
    settle();
    EXPECT_EQ(status(*view), QStringLiteral("Off"));
    shoot(view.get());
}

TEST_F(ColorPickerViewTest, SectionRequestSelectsColoursTabAndSurvives) {
    t.defaults.setValue(QStringLiteral("colorPickerSection"), QStringLiteral("nonsense"));
    tabs.remember(PageTabID::settings, ToolID::colorPicker);
    {
        auto view = make();
        EXPECT_EQ(view->section(), ColorPickerSection::history);
        view->show();
        settle();
        store.setRequestedSection(ColorPickerSection::contrast);
        settle();
        EXPECT_FALSE(store.requestedSection());
        EXPECT_EQ(tabs.tab(ToolID::colorPicker), PageTabID::use);
        EXPECT_TRUE(view->findChild<ContrastSection*>());
        // Already selected: still takes the request and shows the Colours tab.
        tabs.remember(PageTabID::settings, ToolID::colorPicker);
        store.setRequestedSection(ColorPickerSection::contrast);
        settle();
        EXPECT_FALSE(store.requestedSection());
        EXPECT_EQ(tabs.tab(ToolID::colorPicker), PageTabID::use);
        shoot(view.get());
    }
    EXPECT_EQ(make()->section(), ColorPickerSection::contrast);
}

TEST_F(ColorPickerViewTest, RequestLeftWhileHiddenIsTakenOnShow) {
    auto view = make();
    store.setRequestedSection(ColorPickerSection::contrast);
    settle();
    EXPECT_TRUE(store.requestedSection()) << "waits while the page is not shown";
    view->show();
    settle();
    EXPECT_FALSE(store.requestedSection());
    EXPECT_EQ(view->section(), ColorPickerSection::contrast);
}

TEST_F(ColorPickerViewTest, CheckContrastCarriesTheEditorColour) {
    auto view = make();
    view->show();
    settle();
    const ColorValue teal{RGBSpace::sRGB, 0, 0.5, 0.5, 1};
    store.setEditor(teal, ColorPickerStore::typedOrigin());
    settle();
    click(findButton(view.get(), QStringLiteral("Check Contrast")));
    settle();
    EXPECT_EQ(store.contrast().text(), teal);
    EXPECT_EQ(view->section(), ColorPickerSection::contrast);
    shoot(view.get());
}

TEST(ColorEditorLogic, OriginTexts) {
    ColorOrigin screen{ColorOrigin::Kind::screen, QStringLiteral("Display P3"), true, std::vector<double>{0.5, 0.25, 1}};
    EXPECT_EQ(originText(screen, {}), QStringLiteral("Picked with Vantrel's loupe, read in Display P3 as 0.5, 0.25, 1."));
    ColorOrigin unverified{ColorOrigin::Kind::systemSampler, std::nullopt, false, std::nullopt};
    EXPECT_EQ(originText(unverified, {}),
              QStringLiteral("Picked with macOS's sampler. The screen had no colour profile, so an unknown profile was "
                             "assumed: treat the value as approximate."));
    EXPECT_EQ(originText({ColorOrigin::Kind::image, std::nullopt, false, std::nullopt}, {}),
              QStringLiteral("From an image with no colour profile, read as sRGB."));
    EXPECT_EQ(originText(ColorPickerStore::typedOrigin(), {RGBSpace::displayP3, 0, 1, 0, 1}), QStringLiteral("A Display P3 colour."));
}

TEST_F(ColorPickerViewTest, EditorInputProblemKeepsColour) {
    auto view = make();
    shoot(view.get());
    auto* card = view->findChild<ColorEditorCard*>();
    const ColorValue before = store.editorColor();
    card->setInput(QStringLiteral("#12"));
    card->commitInput();
    settle();
    EXPECT_EQ(store.editorColor(), before);
    auto* problem = view->findChild<QLabel*>(QStringLiteral("inputProblem"));
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->text().endsWith(QStringLiteral(" The colour above is unchanged.")));
    shoot(view.get());
    // Paste takes a readable colour.
    clipboard = QStringLiteral("#336699");
    card->pasteInput();
    settle();
    EXPECT_EQ(store.editorColor(), (ColorValue{RGBSpace::sRGB, 0x33 / 255.0, 0x66 / 255.0, 0x99 / 255.0, 1}));
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("inputProblem")));
}

TEST_F(ColorPickerViewTest, TypingKeepsTheFieldAndSlidersKeepTheirHue) {
    auto view = make();
    view->show();
    view->activateWindow();
    settle();
    auto* card = view->findChild<ColorEditorCard*>();
    card->field()->setFocus();
    QTest::keyClicks(card->field(), QStringLiteral("#1a6"));
    settle();
    EXPECT_EQ(store.editorColor(), (ColorValue{RGBSpace::sRGB, 0x11 / 255.0, 0xAA / 255.0, 0x66 / 255.0, 1}));
    EXPECT_EQ(card->field()->text(), QStringLiteral("#1a6"));
    if (QApplication::focusWidget()) {
        EXPECT_EQ(QApplication::focusWidget(), card->field()) << "the field keeps the keyboard while the colour follows it";
    }

    store.setEditor({RGBSpace::sRGB, 0.5, 0.5, 0.5, 1}, ColorPickerStore::typedOrigin());
    settle();
    auto* sliders = view->findChild<ColorSliders*>();
    sliders->setModel(SliderModel::hsl);
    sliders->setChannel(0, 200);
    settle();
    EXPECT_EQ(view->findChild<ColorSliders*>(), sliders);
    EXPECT_DOUBLE_EQ(sliders->stickyHue(), 200);
}

TEST_F(ColorPickerViewTest, EditorStates) {
    auto view = make();
    // A Display P3 colour outside sRGB shows the mapped warning and the sliders' warning.
    store.setEditor({RGBSpace::displayP3, 0, 1, 0, 1}, ColorPickerStore::typedOrigin());
    settle();
    shoot(view.get());
    EXPECT_TRUE(showsText(view.get(),
                          QStringLiteral("Mapped to sRGB. This colour is outside sRGB, so this format shows the nearest sRGB colour.")));
    // A template format has no caption.
    ColorPickerSettings s = store.settings();
    s.format = FormatChoice::fromTemplate(s.templates.front().id);
    store.setSettings(s);
    settle();
    EXPECT_FALSE(view->findChild<QLabel*>(QStringLiteral("formatCaption")));
    shoot(view.get());
    auto* card = view->findChild<ColorEditorCard*>();
    card->setShowsAllFormats(true);
    settle();
    auto* list = view->findChild<QWidget*>(QStringLiteral("allFormatsList"));
    ASSERT_TRUE(list);
    shoot(view.get());
}

} // namespace

namespace {

TEST_F(ColorPickerViewTest, PalettesSectionOnThePageUndoesThroughTheWindowStack) {
    QUndoStack stack;
    UndoManager undo(&stack);
    ColorPickerPageServices services;
    services.defaults = &t.defaults;
    services.environment.tabMemory = &tabs;
    services.undo = &undo;
    ColorPickerView view(store, services);
    view.setSection(ColorPickerSection::palettes);
    shoot(&view);
    auto* section = view.findChild<PalettesSection*>();
    ASSERT_NE(section, nullptr);
    findButton(section, "New Palette")->click();
    settle();
    ASSERT_EQ(store.library().palettes().size(), 1u);
    findButton(section, "Add Colour")->click();
    settle();
    EXPECT_EQ(stack.undoText(), "Add to Palette");
    shoot(&view);
    stack.undo();
    EXPECT_TRUE(store.library().palettes()[0].swatches.empty());
    stack.undo();
    settle();
    EXPECT_TRUE(store.library().palettes().empty());
    EXPECT_TRUE(findLabel(section, "No palettes yet")->isVisible());
}

} // namespace
