#include "tools/clipboard_history/page/clipboard_history_view.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"
#include "platform/core/user_defaults.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "tools/clipboard_history/engine/clipboard_history_store.h"
#include "tools/clipboard_history/page/clipboard_page_state.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/key_caps.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct Rig {
    VirtualMainLoop loop;
    SimPasteboard board;
    MemoryUserDefaults defaults;
    std::unique_ptr<ClipboardHistoryStore> store;
    std::unique_ptr<ClipboardPageState> page;
    bool canPaste = true;
    const AppLookup* apps = nullptr;
    QStringList chosen;
    std::unique_ptr<ClipboardHistoryView> view;

    Rig() {
        ClipboardHistoryStore::Environment env;
        env.loop = &loop;
        env.pasteboard = &board;
        env.defaults = &defaults;
        env.root = vantrel::testing::makeTempDir("page") + "/Clipboard History";
        env.inlineQueues = true;
        store = std::make_unique<ClipboardHistoryStore>(env);
        loop.runPending();
        page = std::make_unique<ClipboardPageState>(&defaults);
    }
    void open() {
        ClipboardHistoryView::Environment env;
        env.loop = &loop;
        env.canPaste = [this] { return canPaste; };
        env.apps = apps;
        env.chooseApps = [this](bool) { return chosen; };
        view = std::make_unique<ClipboardHistoryView>(*store, *page, env);
        view->resize(860, 900);
        view->show();
        settle();
    }
    void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    void copy(const QString& text) {
        board.appWriteText(text);
        loop.advance(0.5);
        settle();
    }
    void shot() {
        settle();
        vantrel::testing::saveScreenshot(view.get(), vantrel::testing::nextScreenshotName());
    }
    QString status() {
        auto* label = view->findChild<QLabel*>("clipboardStatus");
        return label ? label->text() : QString();
    }
    template <class T>
    T* find(const char* name) {
        for (T* w : view->findChildren<T*>(name))
            if (w->isVisibleTo(view.get())) return w;
        return nullptr;
    }
};

} // namespace

TEST(ClipboardPageText, StatusRetentionCountsAndBytes) {
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now(QDate(2026, 5, 1), QTime(14, 0), Qt::LocalTime);
    ClipboardSettings s;
    EXPECT_EQ(ClipboardPageText::status(s, 1, now, english), QString::fromUtf8("On \u00B7 1 item"));
    EXPECT_EQ(ClipboardPageText::status(s, 1204, now, english), QString::fromUtf8("On \u00B7 1,204 items"));
    s.pausedUntil = now.addSecs(-60);
    EXPECT_EQ(ClipboardPageText::status(s, 0, now, english), QString::fromUtf8("On \u00B7 0 items"));
    s.pausedUntil = now.addSecs(900);
    EXPECT_TRUE(ClipboardPageText::status(s, 0, now, english).startsWith("Paused until "));
    s.isOn = false;
    EXPECT_EQ(ClipboardPageText::status(s, 0, now, english), "Off");
    const std::pair<std::int64_t, const char*> wordings[] = {{0, "No age limit"}, {1, "A day"},  {7, "A week"},
                                                             {30, "A month"},     {90, "3 months"}, {365, "A year"},
                                                             {45, "45 days"}};
    for (const auto& [days, text] : wordings) EXPECT_EQ(ClipboardPageText::retention(days), text);
    EXPECT_EQ(ClipboardPageText::pinboardCount(0, english), "Empty");
    EXPECT_EQ(ClipboardPageText::pinboardCount(1204, english), "1,204 items");
    EXPECT_EQ(ClipboardPageText::bytes(0, english), "0 bytes");
    EXPECT_EQ(ClipboardPageText::bytes(500LL * 1'048'576, english), "524.3 MB");
    EXPECT_EQ(ClipboardPageText::bytes(1000LL * 1'048'576, english), "1 GB");
    EXPECT_EQ(ClipboardPageText::deletePinboard("Work", 1).second,
              "Kept items are unpinned and follow the history limits again. Deleting removes its 1 item from this Mac.");
    EXPECT_EQ(ClipboardPageText::deletePinboard("Work", 0).second, "It's empty.");
}

TEST(ClipboardPageState, TheSectionIsRememberedAndBadValuesOpenTheOverview) {
    MemoryUserDefaults defaults;
    {
        ClipboardPageState page(&defaults);
        EXPECT_EQ(page.section(), ClipboardPageSection::overview);
        page.setSection(ClipboardPageSection::privacy);
    }
    EXPECT_EQ(ClipboardPageState(&defaults).section(), ClipboardPageSection::privacy);
    defaults.setValue(ClipboardPageState::kDefaultsKey, "Settings");
    EXPECT_EQ(ClipboardPageState(&defaults).section(), ClipboardPageSection::overview);
}

TEST(ClipboardHistoryView, HeaderStatesAndTheNotice) {
    Rig rig;
    rig.canPaste = false;
    rig.open();
    EXPECT_TRUE(rig.status().startsWith("On"));
    EXPECT_TRUE(rig.find<QWidget>("accessibilityNotice"));
    rig.shot();
    rig.store->pause(0, true);
    rig.settle();
    EXPECT_EQ(rig.status(), "Paused");
    EXPECT_TRUE(rig.find<QWidget>("resumeButton"));
    rig.shot();
    auto s = rig.store->settings();
    s.isOn = false;
    rig.store->setSettings(s);
    rig.settle();
    EXPECT_EQ(rig.status(), "Off");
    EXPECT_FALSE(rig.find<QWidget>("openHistory")->isEnabled());
    EXPECT_EQ(rig.find<QWidget>("openHistory")->toolTip(), "Turn Clipboard History on first");
    EXPECT_FALSE(rig.find<QWidget>("accessibilityNotice"));
    rig.shot();
    // Access granted while the page is open: the notice goes within 2 s.
    s.isOn = true;
    s.pausedUntil.reset();
    rig.store->setSettings(s);
    rig.settle();
    EXPECT_TRUE(rig.find<QWidget>("accessibilityNotice"));
    rig.canPaste = true;
    rig.loop.advance(2);
    rig.settle();
    EXPECT_FALSE(rig.find<QWidget>("accessibilityNotice"));
}

TEST(ClipboardHistoryView, EverySection) {
    Rig rig;
    rig.copy("Meeting notes");
    rig.copy("https://example.com");
    rig.store->pin({rig.store->items().front().id});
    rig.open();
    EXPECT_TRUE(rig.find<QWidget>("overviewSection"));
    rig.shot();
    for (const char* tab : {"tab_pinboards", "tab_privacy", "tab_settings"}) {
        rig.find<QPushButton>(tab)->click();
        rig.settle();
        rig.shot();
    }
    EXPECT_TRUE(rig.find<QWidget>("settingsSection"));
    EXPECT_EQ(rig.defaults.value(ClipboardPageState::kDefaultsKey).toString(), "settings");
}

TEST(ClipboardHistoryView, PinboardDialogsAndClearing) {
    Rig rig;
    rig.copy("a");
    rig.copy("b");
    rig.store->pin({rig.store->items().front().id});
    rig.page->setSection(ClipboardPageSection::pinboards);
    rig.open();
    rig.shot();
    for (QPushButton* b : rig.view->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8("Rename\u2026") && b->isVisibleTo(rig.view.get())) {
            b->click();
            break;
        }
    rig.settle();
    auto* rename = rig.view->findChild<QDialog*>("renamePinboard");
    ASSERT_TRUE(rename);
    vantrel::testing::saveScreenshot(rename, vantrel::testing::nextScreenshotName());
    auto* field = rename->findChild<QLineEdit*>();
    field->setText("  Keep  ");
    QTest::keyClick(field, Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(rig.store->pinboards().front().name, "Keep");

    for (QPushButton* b : rig.view->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8("Delete\u2026") && b->isVisibleTo(rig.view.get())) {
            b->click();
            break;
        }
    rig.settle();
    auto* confirm = rig.view->findChild<QMessageBox*>("deletePinboard");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(confirm->text(), QString::fromUtf8("Delete the pinboard \u201CKeep\u201D?"));
    vantrel::testing::saveScreenshot(confirm, vantrel::testing::nextScreenshotName());
    for (QAbstractButton* b : confirm->buttons())
        if (b->text() == "Delete Pinboard, Keep Items in History") b->click();
    rig.settle();
    EXPECT_TRUE(rig.store->pinboards().empty());
    EXPECT_EQ(rig.store->items().size(), 2u);
    EXPECT_FALSE(rig.store->items().front().isPinned());
    rig.shot();

    rig.page->setSection(ClipboardPageSection::privacy);
    rig.settle();
    rig.find<QPushButton>("clearEverything")->click();
    rig.settle();
    auto* erase = rig.view->findChild<QMessageBox*>("confirmErase");
    ASSERT_TRUE(erase);
    EXPECT_EQ(erase->informativeText(), "All 2 items, including pinned ones, are deleted from this Mac. This can't be undone.");
    vantrel::testing::saveScreenshot(erase, vantrel::testing::nextScreenshotName());
    for (QAbstractButton* b : erase->buttons())
        if (b->text() == "Delete Everything") b->click();
    rig.settle();
    EXPECT_TRUE(rig.store->items().empty());
}

namespace {

class InstalledApps final : public AppLookup {
public:
    std::optional<QString> applicationPath(const QString& bundleID) const override {
        if (bundleID.startsWith("com.example.")) return "/Applications/" + bundleID.section('.', -1) + ".app";
        return std::nullopt;
    }
    QString displayName(const QString& path) const override { return path.section('/', -1); }
    QImage icon(const QString&) const override {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(70, 130, 200));
        return image;
    }
};

} // namespace

TEST(ClipboardHistoryView, ExcludedAppsAreEditedInTheAppListPopover) {
    Rig rig;
    InstalledApps apps;
    rig.apps = &apps;
    ClipboardSettings settings = rig.store->settings();
    settings.excludedApps = {"com.example.Keeper", "org.gone.Vault"};
    rig.store->setSettings(settings);
    rig.page->setSection(ClipboardPageSection::privacy);
    rig.open();
    auto chipNames = [&] {
        QStringList names;
        if (auto* row = rig.view->findChild<QWidget*>("excludedAppChips"))
            for (auto* chip : row->findChildren<AppChip*>()) names << chip->nameLabel()->text();
        return names;
    };
    EXPECT_EQ(chipNames(), QStringList{"Keeper"}); // the app that isn't installed keeps its entry, without a chip
    rig.shot();

    rig.find<QPushButton>("editExcludedApps")->click();
    rig.settle();
    auto* popover = rig.view->findChild<AppListPopover*>("excludedApps");
    ASSERT_TRUE(popover);
    vantrel::testing::saveScreenshot(popover, vantrel::testing::nextScreenshotName());
    rig.chosen = {"com.example.Notes"};
    popover->addButton()->click();
    rig.settle();
    EXPECT_EQ(rig.store->settings().excludedApps, (QStringList{"com.example.Keeper", "org.gone.Vault", "com.example.Notes"}));
    popover->removeButtons().front()->click();
    rig.settle();
    EXPECT_EQ(rig.store->settings().excludedApps, (QStringList{"org.gone.Vault", "com.example.Notes"}));
    popover->close();
    rig.settle();
    EXPECT_EQ(chipNames(), QStringList{"Notes"});
    rig.shot();
}

TEST(ClipboardHistoryView, TheOverviewDrawsTheShortcutAsKeyCaps) {
    Rig rig;
    rig.open();
    auto* caps = rig.view->findChild<KeyCaps*>("overviewShortcutCaps");
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->text(), rig.store->settings().shortcut->displayString());
    EXPECT_FALSE(caps->isCompact());
    EXPECT_FALSE(rig.view->findChild<QLabel*>("overviewShortcut"));
    rig.shot();

    ClipboardSettings settings = rig.store->settings();
    settings.shortcutCleared = true; // a stored combination no longer counts
    rig.store->setSettings(settings);
    rig.settle();
    auto* none = rig.view->findChild<QLabel*>("overviewShortcut");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text(), "No shortcut");
    EXPECT_FALSE(rig.view->findChild<KeyCaps*>("overviewShortcutCaps"));
}
