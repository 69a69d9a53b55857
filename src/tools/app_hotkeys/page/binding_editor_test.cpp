// The binding editor's two steps and the app picker, offscreen against a
// real store and fixture bundles on the simulated Mac.
#include "tools/app_hotkeys/page/binding_editor.h"

#include "kit/services/shortcuts/shortcut_recorder.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/view_test_support.h"
#include "tools/app_hotkeys/core/app_hotkeys_store_test_support.h"
#include "tools/app_hotkeys/core/app_shortcuts_page_model.h"
#include "tools/app_hotkeys/page/app_hotkeys_page.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace vantrel {
namespace {

using namespace vantrel::testing;

struct EditorTest : StoreTest {
    DesktopAppLookup lookup{nullptr};
    EditorServices services;
    std::unique_ptr<BindingEditor> editor;

    EditorTest() {
        app("Safari", "com.apple.Safari");
        app("Mail", "com.apple.mail");
        services.home = root;
        services.lookup = &lookup;
    }
    void open(std::optional<AppBinding> original = std::nullopt, bool choosesApp = false) {
        editor = std::make_unique<BindingEditor>(*store, services, original, choosesApp);
        editor->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            loop.runPending();
            QApplication::processEvents();
        }
    }
    QString step() const { return editor->findChild<QLabel*>("stepText")->text(); }
    QPushButton* button(const char* name) const { return editor->findChild<QPushButton*>(name); }
    QString appsPath(const QString& name) const { return root + "/Applications/" + name + ".app"; }
    void record(std::uint32_t keyCode) {
        auto* recorder = editor->findChild<ShortcutRecorder*>();
        recorder->startRecording();
        recorder->handleKeyDown(keyCode, kCmd | kOpt);
        settle();
    }
};

TEST_F(EditorTest, ANewBindingGoesFromThePickerToTheFormAndSavesTurnedOn) {
    make();
    open();
    EXPECT_EQ(editor->windowTitle(), "Add App Shortcut");
    EXPECT_EQ(step(), "Step 1 of 2 · Choose the app");
    ASSERT_NE(editor->picker(), nullptr);
    EXPECT_FALSE(editor->picker()->model().isLoading);
    EXPECT_FALSE(button("pickerNext")->isEnabled());
    saveScreenshot(editor.get(), "app_hotkeys_editor_step1");
    editor->picker()->setSearch("  SAFARI ");
    editor->picker()->returnPressed();
    settle();
    EXPECT_EQ(step(), "Step 2 of 2 · Set the shortcut");
    EXPECT_EQ(editor->model().target->bundleID, "com.apple.Safari");
    EXPECT_EQ(button("confirm")->text(), "Add Shortcut");
    EXPECT_FALSE(button("confirm")->isEnabled());
    record(2);
    EXPECT_TRUE(button("confirm")->isEnabled());
    editor->model().scopeKind = ScopeKind::onlyIn;
    EXPECT_FALSE(editor->model().canConfirm()) << "a limited scope needs an app";
    editor->model().scopeKind = ScopeKind::everywhere;
    saveScreenshot(editor.get(), "app_hotkeys_editor_step2");
    editor->confirm();
    ASSERT_EQ(store->settings().bindings.size(), 1u);
    const AppBinding saved = store->settings().bindings.front();
    EXPECT_TRUE(saved.isEnabled);
    EXPECT_EQ(saved.scope, HotkeyScope::everywhere());
    EXPECT_EQ(store->highlighted(), saved.id);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
}

TEST_F(EditorTest, CancellingThePickerClosesOrReturnsByHowTheSheetWasOpened) {
    AppBinding off = binding("Safari", 3);
    off.target = *AppTarget::fromAppPath(appsPath("Safari"));
    off.isEnabled = false;
    seed({off});
    make();
    struct Case {
        const char* name;
        std::optional<AppBinding> original;
        bool choosesApp;
        bool closes;
    };
    for (const Case& c : std::vector<Case>{{"new", std::nullopt, false, true}, {"edit", off, false, false}, {"app only", off, true, true}}) {
        SCOPED_TRACE(c.name);
        open(c.original, c.choosesApp);
        if (!editor->picker()) {
            button("changeApp")->click();
            settle();
        }
        ASSERT_NE(editor->picker(), nullptr);
        editor->findChild<QPushButton*>("pickerCancel")->click();
        settle();
        EXPECT_EQ(editor->isVisible(), !c.closes);
        if (!c.closes) {
            EXPECT_EQ(editor->model().target->path, off.target.path);
        }
    }
    EXPECT_EQ(store->settings().bindings, std::vector<AppBinding>{off}) << "nothing is saved before Save";
    // Another app keeps the keys; the edited binding stays off.
    open(off, true);
    editor->picker()->select(QFileInfo(appsPath("Mail")).canonicalFilePath());
    editor->picker()->next();
    settle();
    EXPECT_EQ(button("confirm")->text(), "Save");
    editor->confirm();
    ASSERT_EQ(store->settings().bindings.size(), 1u);
    EXPECT_EQ(store->settings().bindings[0].target.bundleID, "com.apple.mail");
    EXPECT_EQ(store->settings().bindings[0].shortcut, off.shortcut);
    EXPECT_FALSE(store->settings().bindings[0].isEnabled);
}

TEST_F(EditorTest, ARefusalStaysInTheSheetAboveTheButtons) {
    AppBinding mail = binding("Mail", 4);
    seed({mail});
    make();
    open();
    editor->picker()->setSearch("safari");
    editor->picker()->returnPressed();
    settle();
    editor->model().shortcut = mail.shortcut; // the field would refuse it; the store decides on save
    editor->confirm();
    settle();
    ASSERT_TRUE(editor->model().problem);
    EXPECT_TRUE(editor->model().problem->endsWith(" already opens Mail."))
        << editor->model().problem->toStdString();
    EXPECT_NE(editor->findChild<QWidget*>("shortcutProblem"), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(store->settings().bindings.size(), 1u);
}

TEST(AppPickerModelTest, SearchTrimsSpacesAndDuplicateNamesShowTheirFolder) {
    AppPickerModel m;
    m.isLoading = false;
    m.apps = {{"Mail", "com.apple.mail", "/Applications/Mail.app"},
              {"Notes", "com.apple.Notes", "/Applications/Notes.app"},
              {"Notes", "org.other.notes", "/home/u/Apps/Notes.app"}};
    struct Case {
        QString search;
        QStringList paths;
    };
    for (const Case& c : std::vector<Case>{{" \tmail ", {"/Applications/Mail.app"}},
                                           {"OTHER", {"/home/u/Apps/Notes.app"}},
                                           {"", {"/Applications/Mail.app", "/Applications/Notes.app", "/home/u/Apps/Notes.app"}}}) {
        m.search = c.search;
        QStringList got;
        for (const auto& a : m.visibleApps()) got << a.path;
        EXPECT_EQ(got, c.paths) << c.search.toStdString();
    }
    m.search = "other";
    EXPECT_EQ(m.rowLabel(m.apps[2], "/home/u"), "Notes, in ~/Apps") << "still a duplicate while the other is hidden";
    EXPECT_EQ(m.rowLabel(m.apps[0], "/home/u"), "Mail");
    m.search = " zz";
    EXPECT_EQ(m.emptyText(), QString("No apps match “ zz”"));
}

TEST_F(EditorTest, ThePickerListsAnAppOutsideTheFoldersAndPreselectsIt) {
    make();
    const QString elsewhere = makeBundle(root + "/Elsewhere/Tool.app", "org.example.tool");
    AppBinding b = binding("Tool", 5);
    b.target = *AppTarget::fromAppPath(elsewhere);
    open(b, true);
    const AppPickerModel& m = editor->picker()->model();
    EXPECT_TRUE(m.app(QFileInfo(elsewhere).canonicalFilePath()));
    EXPECT_EQ(m.selection, QFileInfo(elsewhere).canonicalFilePath());
}

struct EditorPageTest : StoreTest {};

TEST_F(EditorPageTest, AddShortcutAndTheNewBindingRequestOpenTheEditor) {
    make();
    AppHotkeysPageContext context;
    context.home = root;
    std::unique_ptr<QWidget> page(makeAppHotkeysPage(*store, context));
    page->resize(960, 640);
    page->show();
    QApplication::processEvents();
    EXPECT_EQ(appHotkeysEditor(page.get()), nullptr);
    for (auto* b : page->findChildren<QPushButton*>())
        if (b->text() == "Add Shortcut…") b->click();
    QApplication::processEvents();
    QDialog* editor = appHotkeysEditor(page.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Add App Shortcut");
    editor->reject();
    QApplication::processEvents();
    EXPECT_FALSE(appHotkeysPageModel(page.get())->editing());
    store->setWantsNewBinding(true);
    QApplication::processEvents();
    ASSERT_NE(appHotkeysEditor(page.get()), nullptr);
    EXPECT_TRUE(appHotkeysEditor(page.get())->isVisible());
}

} // namespace
} // namespace vantrel
