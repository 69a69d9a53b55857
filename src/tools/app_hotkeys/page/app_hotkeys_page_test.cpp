// The App Shortcuts page offscreen: header, list, detail area and dialogs
// for the store's states, with screenshots.
#include "tools/app_hotkeys/page/app_hotkeys_page.h"

#include "kit/ui/chips.h"
#include "kit/ui/view_test_support.h"
#include "tools/app_hotkeys/core/app_hotkeys_store_test_support.h"
#include "tools/app_hotkeys/core/app_shortcuts_page_model.h"
#include "tools/app_hotkeys/page/binding_fields.h"
#include "tools/app_hotkeys/page/change_shortcut_popover.h"
#include "kit/ui/key_caps.h"
#include <QComboBox>
#include <QPushButton>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>

namespace vantrel {
namespace {

using namespace vantrel::testing;
using Filter = AppShortcutsPageModel::Filter;

struct PageTest : StoreTest {
    bool opensAtLogin = true;
    int generalOpened = 0;
    std::unique_ptr<QWidget> page;

    void open() {
        AppHotkeysPageContext context;
        context.home = root;
        context.opensAtLogin = [this] { return opensAtLogin; };
        context.openGeneralSettings = [this] { ++generalOpened; };
        page.reset(makeAppHotkeysPage(*store, context));
        page->setPalette(makePalette(ColorScheme::light));
        page->setAutoFillBackground(true);
        page->resize(960, 640);
        page->show();
        QApplication::processEvents();
    }
    void shoot(const QString& name) {
        QApplication::processEvents();
        saveScreenshot(page.get(), "app_hotkeys_" + name);
    }
    QString status() const { return page->findChild<QLabel*>("statusText")->text(); }
    QString count() const { return page->findChild<QLabel*>("countText")->text(); }
    QString detailProblem() const {
        auto* box = page->findChild<QWidget*>("detailProblem");
        return box ? box->findChild<QLabel*>("problemText")->text() : QString();
    }
    AppShortcutsPageModel& model() const { return *appHotkeysPageModel(page.get()); }
    QStringList rows() const {
        QStringList out;
        auto* list = page->findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i) {
            QWidget* row = list->itemWidget(list->item(i));
            out << row->accessibleName() + " | " + row->accessibleDescription();
        }
        return out;
    }
};

TEST_F(PageTest, EmptyPageAndTheLoginNote) {
    opensAtLogin = false;
    make();
    open();
    EXPECT_EQ(status(), "On · No shortcuts yet");
    EXPECT_EQ(count(), "No shortcuts");
    EXPECT_TRUE(showsText(page.get(), "No App Shortcuts Yet"));
    EXPECT_TRUE(showsText(page.get(), "No shortcuts yet."));
    for (auto* chip : page->findChildren<FilterChip*>()) EXPECT_TRUE(chip->accessibleName().endsWith(", 0 shortcuts"));
    EXPECT_EQ(page->findChild<QLabel*>("permissionsNote")->text(),
              "No permissions needed. Vantrel doesn't open at login, so shortcuts work once you open it.");
    click(findButton(page.get(), "General Settings"));
    EXPECT_EQ(generalOpened, 1);
    shoot("empty");
}

TEST_F(PageTest, HeaderListAndFilters) {
    app("Notes", "com.example.notes");
    QDir().mkpath(root + "/Downloads");
    auto xcodeHere = binding("Xcode", 7);
    xcodeHere.target.path = testing::makeBundle(root + "/Applications/Xcode.app", "com.example.xcode");
    auto xcodeThere = binding("Xcode", 16, kCmd | kOpt);
    xcodeThere.target.path = testing::makeBundle(root + "/Downloads/Xcode.app", "com.example.xcode");
    auto off = binding("Notes", 2);
    off.isEnabled = false;
    const auto clash = binding("Notes", 7); // Xcode's keys: refused
    const auto gone = binding("Gone", 3);
    seed({xcodeHere, xcodeThere, off, clash, gone, binding("Notes", 4, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.mail"}))});
    make();
    open();
    EXPECT_EQ(status(), "On · 5 shortcuts · 2 need attention");
    EXPECT_EQ(count(), "6 shortcuts");
    const QStringList shown = rows();
    EXPECT_TRUE(shown.contains("Xcode, Option Command X | Working, in ~/Applications")) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains("Xcode, Option Command X | Working, in ~/Downloads")) << shown.join("\n").toStdString();
    EXPECT_TRUE(shown.contains("Gone, Option Command X | App missing"));
    EXPECT_TRUE(shown.contains("Notes, Option Command X | Keys taken"));
    EXPECT_TRUE(shown.contains("Notes, Option Command X | In its apps only"));
    EXPECT_TRUE(shown.contains("Notes, Option Command X | Off"));
    EXPECT_EQ(page->findChild<FilterChip*>("chip_conflicts")->text(), "Conflicts");
    EXPECT_EQ(page->findChild<FilterChip*>("chip_conflicts")->countText(), "1");
    EXPECT_EQ(page->findChild<FilterChip*>("chip_all")->accessibleName(), "All, 6 shortcuts");
    EXPECT_EQ(page->findChild<FilterChip*>("chip_conflicts")->accessibleName(), "Conflicts, 1 shortcut");
    // The first of the list is selected when the page comes on screen.
    EXPECT_EQ(model().selection(), model().visibleBindings(*store).front().id);
    shoot("list_statuses");
    // Missing app first, also over a refused shortcut.
    model().setSelection(gone.id);
    EXPECT_EQ(detailProblem(), "Gone can't be found. It may have been moved or deleted.");
    model().setSelection(clash.id);
    EXPECT_EQ(detailProblem(), store->status(clash.id).message);
    shoot("detail");

    model().setQuery("xyz");
    model().setFilter(Filter::active);
    EXPECT_TRUE(showsText(page.get(), "No shortcuts match “xyz”."));
    EXPECT_TRUE(findButton(page.get(), "Show All Shortcuts"));
    EXPECT_EQ(count(), "0 of 6 shortcuts");
    shoot("no_match");
    click(findButton(page.get(), "Clear Search"));
    EXPECT_EQ(model().query(), "");

    model().setFilter(Filter::conflicts);
    EXPECT_EQ(count(), "1 of 6 shortcuts");
    shoot("conflicts");

    store->togglePause();
    EXPECT_EQ(status(), "Paused");
    shoot("paused");
}

TEST_F(PageTest, RemovalConfirmationAndToggleProblem) {
    seed({binding("Notes", 1)});
    make();
    open();
    const AppBinding only = store->settings().bindings.front();
    model().setRemoving(only);
    auto* box = page->findChild<QMessageBox*>("removeConfirmation");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), "Remove the shortcut for “Notes”?");
    EXPECT_EQ(box->informativeText(), "The app isn't touched. You can add the shortcut again at any time.");
    box->reject(); // dismissed: nothing removed
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(store->settings().bindings.size(), 1u);
    EXPECT_FALSE(model().removing());

    model().setRemoving(only);
    box = page->findChild<QMessageBox*>("removeConfirmation");
    ASSERT_TRUE(box);
    ASSERT_TRUE(findButton(box, "Remove Shortcut"));
    findButton(box, "Remove Shortcut")->click();
    QApplication::processEvents();
    EXPECT_TRUE(store->settings().bindings.empty());
    EXPECT_TRUE(showsText(page.get(), "No App Shortcuts Yet"));

    model().setToggleProblem(QStringLiteral("⌥⌘X already opens Mail."));
    auto* alert = page->findChild<QMessageBox*>("toggleProblemAlert");
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), "Couldn't turn on the shortcut");
    alert->accept();
    QApplication::processEvents();
    EXPECT_FALSE(model().toggleProblem());
}

TEST_F(PageTest, NewBindingRequestsAndHighlights) {
    seed({binding("A", 1), binding("B", 2)});
    make();
    store->setWantsNewBinding(true);
    open();
    EXPECT_FALSE(store->wantsNewBinding());
    ASSERT_TRUE(model().editing());
    EXPECT_FALSE(model().editing()->binding);
    model().setEditing(std::nullopt);
    store->setWantsNewBinding(true); // while shown: at once
    EXPECT_TRUE(model().editing());

    const QUuid b = store->settings().bindings[1].id;
    model().setQuery("zzz");
    store->setHighlighted(b);
    EXPECT_EQ(model().selection(), b);
    EXPECT_EQ(model().query(), "");
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

struct DetailTest : PageTest {
    void settle() {
        for (int i = 0; i < 3; ++i) {
            loop.runPending();
            QApplication::processEvents();
        }
    }
    ScopeFields* scope() const { return page->findChild<ScopeFields*>(); }
    AppBinding stored(const QUuid& id) const {
        for (const AppBinding& b : store->settings().bindings)
            if (b.id == id) return b;
        return {};
    }
};

TEST_F(DetailTest, PendingScopeWaitsForAnAppAndARefusalPutsItBack) {
    const auto safari = binding("Safari", 1);
    const auto mailOnly = binding("Mail", 2, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.mail"}));
    auto sameKeys = binding("Notes", 2, kCmd | kOpt, HotkeyScope::onlyIn({"com.apple.Safari"}));
    seed({safari, mailOnly, sameKeys});
    make();
    open();
    model().setSelection(safari.id);
    settle();
    scope()->setKind(ScopeKind::onlyIn);
    settle();
    EXPECT_EQ(stored(safari.id).scope, HotkeyScope::everywhere()) << "nothing is saved while the list is empty";
    EXPECT_TRUE(showsText(page.get(), "Until you add one, the shortcut keeps working as before: in every app."));
    shoot("detail_waiting");
    page->findChild<ScopeFields*>()->removeApp("none"); // an edit with the list still empty
    settle();
    EXPECT_EQ(stored(safari.id).scope, HotkeyScope::everywhere());

    // Widening Notes to every app meets Mail's keys in Mail: refused, the saved scope comes back.
    model().setSelection(sameKeys.id);
    settle();
    scope()->setKind(ScopeKind::everywhere);
    settle();
    EXPECT_EQ(stored(sameKeys.id).scope, sameKeys.scope);
    ASSERT_NE(page->findChild<QWidget*>("scopeProblem"), nullptr);
    EXPECT_EQ(page->findChild<ScopeFields*>()->apps(), QStringList{"com.apple.Safari"});
    shoot("detail_scope_refused");
}

TEST_F(DetailTest, PausedMissingAppDimsTheKeysAndBehaviourWritesThrough) {
    const auto gone = binding("Gone", 3);
    seed({gone}, true);
    make();
    open();
    settle();
    EXPECT_NE(page->findChild<QWidget*>("pausedNotice"), nullptr);
    EXPECT_EQ(detailProblem(), "Gone can't be found. It may have been moved or deleted.");
    EXPECT_NE(page->findChild<QWidget*>("detailProblem")->findChild<QAbstractButton*>("problemFix"), nullptr);
    EXPECT_DOUBLE_EQ(page->findChild<KeyCapRow*>("detailKeys")->opacity(), 0.55);
    auto* picker = page->findChild<QComboBox*>("whenPressed");
    Q_EMIT picker->activated(2);
    settle();
    EXPECT_EQ(stored(gone.id).behavior, HotkeyBehavior::returnToPrevious);
    shoot("detail_paused_missing");
}

TEST_F(DetailTest, ThePopoverSavesFreeKeysAndShowsTheStoresRefusal) {
    const auto safari = binding("Safari", 1);
    const auto mail = binding("Mail", 2);
    seed({safari, mail});
    make();
    open();
    model().setSelection(safari.id);
    settle();
    page->findChild<QAbstractButton*>("changeShortcut")->click();
    settle();
    auto* popover = page->findChild<ChangeShortcutPopover*>();
    ASSERT_NE(popover, nullptr);
    popover->setShortcut(mail.shortcut);
    popover->save();
    settle();
    ASSERT_TRUE(popover->problem());
    EXPECT_TRUE(popover->problem()->endsWith(" already opens Mail."));
    EXPECT_TRUE(popover->isVisible());
    saveScreenshot(popover, "app_hotkeys_popover_refusing");
    popover->setShortcut(std::nullopt);
    EXPECT_FALSE(popover->saveButton()->isEnabled());
    popover->setShortcut(KeyCombo{9, kCmd | kOpt, "V"});
    popover->save();
    settle();
    EXPECT_EQ(stored(safari.id).shortcut.keyCode, 9u);
    EXPECT_FALSE(popover->isVisible());
}

} // namespace
} // namespace vantrel
