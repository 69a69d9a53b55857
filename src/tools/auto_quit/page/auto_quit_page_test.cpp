// The page offscreen: what it shows for the store's states, with screenshots.
#include "tools/auto_quit/page/auto_quit_page.h"

#include "kit/ui/notices.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_environment.h"
#include "tools/auto_quit/core/auto_quit_test_support.h"

#include "tools/auto_quit/core/auto_quit_menu_items.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AutoQuitMac;
using testing::ruleFor;

nlohmann::json apps() {
    return nlohmann::json::parse(R"({"apps": [
        {"pid": 1, "name": "Front", "bundleId": "com.example.front", "frontmost": true},
        {"pid": 2, "name": "Notes", "bundleId": "com.example.notes"},
        {"pid": 3, "name": "Player", "bundleId": "com.example.player", "audio": {"output": true}},
        {"pid": 4, "name": "Editor", "bundleId": "com.example.editor", "path": "/Applications/Editor.app"},
        {"pid": 5, "name": "Editor", "bundleId": "com.example.editor2", "path": "/Users/me/Downloads/Editor.app"}]})");
}

QStringList texts(QWidget* root) {
    QStringList out;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root)) out << label->text();
    for (auto* button : root->findChildren<QAbstractButton*>())
        if (button->isVisibleTo(root)) out << button->text();
    return out;
}

void shoot(QWidget* page, const QString& name) {
    page->resize(900, 1000);
    page->show();
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + "/auto_quit_" + name + ".png");
}

void turnOn(AutoQuitStore& store, std::vector<AutoQuitRule> rules) {
    AutoQuitSettings s = store.settings();
    s.isOn = true;
    s.activeProfile().rules = std::move(rules);
    store.setSettings(s);
}

TEST(AutoQuitPage, EmptyRulesTabAndTheLoginItemNotices) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    LoginItemStatus status = LoginItemStatus::enabled;
    store->loginItemStatusOverride = [&] { return status; };
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
    EXPECT_TRUE(texts(page.get()).contains("No rules in Default yet: add an app, then choose Hide or Quit and how long it can stay unused."));
    EXPECT_TRUE(texts(page.get()).contains("Nothing yet. Each hide, quit and skip shows here with its reason."));
    EXPECT_FALSE(page->findChild<QWidget*>("loginItemNotice"));
    EXPECT_FALSE(page->findChild<QWidget*>("pauseControl")->isEnabled());
    shoot(page.get(), "rules_empty");

    turnOn(*store, {});
    struct Case {
        LoginItemStatus status;
        const char* action;
    };
    for (const Case c : {Case{LoginItemStatus::enabled, nullptr}, Case{LoginItemStatus::requiresApproval, "Open Login Items"},
                         Case{LoginItemStatus::notRegistered, "Open at Login"}}) {
        status = c.status;
        Q_EMIT store->changed();
        QApplication::processEvents();
        auto* notice = page->findChild<ToolNotice*>("loginItemNotice");
        if (!c.action) {
            EXPECT_FALSE(notice);
            continue;
        }
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->kind(), c.status == LoginItemStatus::requiresApproval ? ToolNotice::Kind::warning : ToolNotice::Kind::info);
        EXPECT_TRUE(texts(notice).contains(QString::fromLatin1(c.action)));
        shoot(page.get(), c.status == LoginItemStatus::requiresApproval ? "notice_approval" : "notice_open_at_login");
    }
}

TEST(AutoQuitPage, RulesInEveryToneAndTheActivityList) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    AutoQuitRule player = ruleFor("com.example.player", "Player", RuleAction::quit, 1);
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 1), player,
                    ruleFor("com.example.editor", "Editor", RuleAction::keepOpen, 30),
                    ruleFor("com.example.editor2", "Editor", RuleAction::hide, 60),
                    ruleFor("com.apple.finder", "Finder", RuleAction::hide, 15)});
    AutoQuitSettings s = store->settings();
    s.protections = {true, false, false, false};
    store->setSettings(s);
    mac.loop.advance(62);
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
    QApplication::processEvents();
    const QStringList shown = texts(page.get());
    for (const char* text : {"Hidden", "Playing audio", "Kept open", "Due in 59m", "Can't be managed", "in ? · com.example.editor",
                             "Show Again"}) {
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text << "\n" << shown.join(" / ").toStdString();
    }
    shoot(page.get(), "rules_tones");
}

TEST(AutoQuitPage, SettingsTabWarnsWithoutAccessibility) {
    AutoQuitMac mac(apps());
    mac.permissions.setAllowed(SimSystemPermissions::Kind::accessibility, false);
    auto store = mac.makeStore();
    AutoQuitSettings s = store->settings();
    s.isOn = true;
    s.protections.unsavedChanges = true;
    s.alwaysKeepOpen = {"com.example.notes", "com.example.player"};
    store->setSettings(s);
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
    auto* tool = qobject_cast<ToolPage*>(page.get());
    ASSERT_TRUE(tool);
    tool->tabPicker()->segment(PageTabID::settings)->click();
    QApplication::processEvents();
    EXPECT_TRUE(page->findChild<QWidget*>("allowAccessibility"));
    EXPECT_TRUE(texts(page.get()).contains("Needs Accessibility; until then, Quit rules count as \"activity unknown\"."));
    EXPECT_TRUE(texts(page.get()).contains("Edit…"));
    shoot(page.get(), "settings_warning");
    mac.permissions.setAllowed(SimSystemPermissions::Kind::accessibility, true);
    Q_EMIT store->changed();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(texts(page.get()).contains("Document windows that say they have unsaved changes."));
}

// The activity list full (30 rows shown), one hidden app still hidden.
TEST(AutoQuitPage, ActivityWithThirtyRowsOffersShowAgainForTheHiddenApp) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    nlohmann::json scenario = apps();
    scenario["apps"][1]["hidden"] = true;
    scenario["apps"][1]["launchDate"] = 700000000;
    AutoQuitMac mac(scenario);
    const QDateTime now = mac.loop.clock().now();
    using K = AutoQuitEvent::Kind;
    const K kinds[] = {K::skipped, K::quit, K::quitNotConfirmed, K::activityUnknown, K::hideNotConfirmed, K::quitAfterDelay, K::shownAgain};
    std::vector<AutoQuitEvent> events;
    // The newest: Notes hidden, and still hidden now.
    events.push_back({newIdentifier(), now.addSecs(-60), "com.example.notes", "Notes", K::hidden, "Unused for 15m.", 2,
                      fromReferenceSeconds(700000000)});
    for (int i = 1; i < 34; ++i) {
        const K kind = kinds[i % std::size(kinds)];
        events.push_back({newIdentifier(), now.addSecs(-600 * i), "com.example.editor", "Editor", kind,
                          kind == K::skipped ? "Has unsaved changes. It wasn't quit; Vantrel will check again in 1m." : "Unused for 1h 30m.",
                          4, std::nullopt});
    }
    // An old hide of an app that runs no more: nothing to show again.
    events.push_back({newIdentifier(), now.addDays(-3), "com.example.gone", "Gone", K::hidden, "Unused for 2h.", 99, std::nullopt});
    QFile file(mac.folder + "/auto-quit-activity.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AutoQuitLog::encode(events));
    file.close();

    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15)});
    ASSERT_EQ(store->events().size(), events.size());
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
    QApplication::processEvents();
    auto* activity = page->findChild<QWidget*>("activityBlock");
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->findChildren<QWidget*>("eventRow").size(), 30);
    QList<QAbstractButton*> showAgain;
    for (auto* button : activity->findChildren<QAbstractButton*>())
        if (button->text() == "Show Again") showAgain << button;
    ASSERT_EQ(showAgain.size(), 1);
    page->resize(900, 2500);
    page->show();
    QApplication::processEvents();
    page->grab().save(vantrel::testing::screenshotDir() + "/auto_quit_activity_30_rows.png");

    showAgain.front()->click();
    EXPECT_FALSE(mac.windows.workspaceApp(2)->hidden);
    EXPECT_EQ(store->events().front().kind, K::shownAgain);
}

// Runs `trigger`, which opens a modal dialog; grabs the dialog, then answers it with `answer`.
QImage grabModal(const std::function<void()>& trigger, const std::function<void(QDialog*)>& answer) {
    QImage shot;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shot = dialog->grab().toImage();
        answer(dialog);
    });
    trigger();
    return shot;
}

QAction* optionsAction(QWidget* page, const QString& prefix) {
    auto* options = page->findChild<QToolButton*>("profileOptions");
    if (!options || !options->menu()) return nullptr;
    for (auto* a : options->menu()->actions())
        if (a->text().startsWith(prefix)) return a;
    return nullptr;
}

TEST(AutoQuitPage, NameDialogAndDeleteConfirmation) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15)});
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
    page->show();
    QApplication::processEvents();

    QAction* add = optionsAction(page.get(), "New Profile");
    ASSERT_TRUE(add);
    const QImage nameDialog = grabModal([add] { add->trigger(); }, [](QDialog* d) { d->accept(); });
    ASSERT_FALSE(nameDialog.isNull());
    nameDialog.save(vantrel::testing::screenshotDir() + "/auto_quit_name_dialog.png");
    ASSERT_EQ(store->settings().profiles.size(), 2u);
    EXPECT_EQ(store->settings().activeProfile().name, "Work");
    QApplication::processEvents();

    QAction* remove = optionsAction(page.get(), "Delete “Work”");
    ASSERT_TRUE(remove);
    EXPECT_TRUE(remove->isEnabled());
    QStringList shown;
    const QImage confirm = grabModal([remove] { remove->trigger(); }, [&shown](QDialog* d) {
        shown = texts(d);
        d->reject();
    });
    ASSERT_FALSE(confirm.isNull());
    confirm.save(vantrel::testing::screenshotDir() + "/auto_quit_delete_confirmation.png");
    EXPECT_TRUE(shown.contains("Its rules are deleted with it. Apps it would have hidden or quit are left alone.")) << shown.join(" / ").toStdString();
    EXPECT_TRUE(shown.contains("Delete Profile"));
    EXPECT_TRUE(shown.contains("Delete “Work”?"));
    // Cancelled: the profile stays.
    EXPECT_EQ(store->settings().profiles.size(), 2u);
}

// The menu items as a Qt menu shows them, for the screenshots.
void fill(QMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::divider: menu->addSeparator(); break;
        case MenuEntry::Kind::submenu:
        case MenuEntry::Kind::section: fill(menu->addMenu(e.title), e.children); break;
        default: {
            QAction* a = menu->addAction(e.title);
            a->setEnabled(e.enabled && e.kind != MenuEntry::Kind::text);
            a->setCheckable(e.kind == MenuEntry::Kind::toggle);
            a->setChecked(e.checked);
        }
        }
    }
}

QStringList titles(const std::vector<MenuEntry>& entries) {
    QStringList out;
    for (const MenuEntry& e : entries) out << e.title;
    return out;
}

TEST(AutoQuitMenu, ItemsOffOnPausedAndWithTwoProfiles) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    auto shoot = [&](const QString& name) {
        const auto entries = autoQuitMenuItems(*store);
        QMenu menu;
        fill(&menu, entries);
        QImage image(menu.sizeHint(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        menu.resize(menu.sizeHint());
        menu.render(&image);
        image.save(vantrel::testing::screenshotDir() + "/auto_quit_menu_" + name + ".png");
        // A picker's choices open beside it: shown too.
        for (const MenuEntry& e : entries) {
            if (!e.exclusive) continue;
            QMenu choices;
            fill(&choices, e.children);
            QImage sub(choices.sizeHint(), QImage::Format_ARGB32);
            sub.fill(Qt::white);
            choices.resize(choices.sizeHint());
            choices.render(&sub);
            sub.save(vantrel::testing::screenshotDir() + "/auto_quit_menu_" + name + "_profiles.png");
        }
        return entries;
    };

    EXPECT_EQ(titles(shoot("off")), QStringList{"Auto Quit"});
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15)});
    auto on = shoot("on");
    ASSERT_EQ(on.size(), 3u);
    EXPECT_TRUE(on[0].checked);
    EXPECT_EQ(on[2].title, "Pause Auto Quit");
    EXPECT_EQ(titles(on[2].children), (QStringList{"For 15 Minutes", "For 1 Hour", "For 2 Hours", "Until Tomorrow", "Until I Resume"}));

    store->pause(60);
    auto paused = shoot("paused");
    ASSERT_EQ(paused.size(), 3u);
    EXPECT_EQ(paused[2].title, "Resume Auto Quit");
    paused[2].run();
    EXPECT_FALSE(store->settings().isPaused());

    store->selectProfile(store->addProfile("Work"));
    auto two = shoot("two_profiles");
    ASSERT_EQ(two.size(), 4u);
    EXPECT_EQ(two[3].title, "Auto Quit Profile");
    ASSERT_EQ(two[3].children.size(), 2u);
    EXPECT_FALSE(two[3].children[0].checked);
    EXPECT_TRUE(two[3].children[1].checked);
    two[3].children[0].toggle(true);
    EXPECT_EQ(store->settings().activeProfile().name, "Default");
}

} // namespace
} // namespace vantrel
