// The page offscreen: what it shows for the store's states, with screenshots.
#include "tools/auto_quit/page/auto_quit_page.h"

#include "kit/ui/app_chooser.h"
#include "kit/ui/app_lists.h"
#include "kit/ui/notices.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_environment.h"
#include "tools/auto_quit/core/auto_quit_test_support.h"

#include "tools/auto_quit/core/auto_quit_menu_items.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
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
    // The add menu's label: the words beside the "plus" symbol, not a typed "+".
    auto* add = page->findChild<QToolButton*>("addApp");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text(), "Add App");
    EXPECT_FALSE(add->icon().isNull());
    EXPECT_EQ(add->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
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


// Apps the desktop knows by name, each with an icon of its own colour.
class FakeApps final : public AppLookup {
public:
    std::optional<QString> applicationPath(const QString& bundleID) const override {
        const QString name = names().value(bundleID);
        if (name.isEmpty()) return std::nullopt;
        return "/fake-apps/" + name + ".app";
    }
    QString displayName(const QString& path) const override { return QFileInfo(path).fileName(); }
    QImage icon(const QString& path) const override {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor::fromHsv(int(qHash(path) % 360), 160, 220));
        return image;
    }
    static QHash<QString, QString> names() {
        return {{"com.example.notes", "Notes"}, {"com.example.player", "Player"}, {"com.example.mail", "Mail"}};
    }
};

void makeBundle(const QString& path, const std::optional<QString>& id) {
    QDir().mkpath(path + "/Contents");
    if (!id) return;
    QFile plist(path + "/Contents/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<plist><dict><key>CFBundleIdentifier</key><string>" + id->toUtf8() + "</string></dict></plist>");
}

QStringList visibleTexts(QWidget* root) {
    QApplication::processEvents();
    return texts(root);
}

// The always-open list is edited in the kit's app-list popover; the chooser
// it runs hands back bundles whose identifiers join the list.
TEST(AutoQuitPage, AlwaysKeepOpenIsEditedInTheAppListPopover) {
    clearFileIconCache();
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    const QString folder = vantrel::testing::makeTempDir("keep-open-apps");
    makeBundle(folder + "/Mail.app", QString("com.example.mail"));
    makeBundle(folder + "/Player.app", QString("com.example.player"));
    makeBundle(folder + "/Bare.app", std::nullopt);
    FakeApps fakeApps;
    QStringList answer;
    int asked = 0;
    AutoQuitPageServices services;
    services.apps = &fakeApps;
    services.chooseAppBundles = [&](bool multiple, QWidget*) {
        ++asked;
        EXPECT_TRUE(multiple);
        return answer;
    };
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}, nullptr, services));
    qobject_cast<ToolPage*>(page.get())->tabPicker()->segment(PageTabID::settings)->click();
    page->resize(900, 1000);
    page->show();
    QApplication::processEvents();

    auto* edit = page->findChild<QPushButton*>("keepOpenEdit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), "Add App…");
    EXPECT_FALSE(page->findChild<QWidget*>("keepOpenChips"));
    edit->click();
    auto* popover = page->findChild<AppListPopover*>("keepOpenPopover");
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(visibleTexts(popover).contains("Always keep open"));
    EXPECT_TRUE(visibleTexts(popover).contains("Never hidden or quit, in any profile."));

    // Cancelled: nothing changes. Chosen: new identifiers are appended, bundles without one skipped.
    popover->addButton()->click();
    EXPECT_TRUE(store->settings().alwaysKeepOpen.empty());
    answer = {folder + "/Mail.app", folder + "/Bare.app", folder + "/Player.app"};
    popover->addButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(store->settings().alwaysKeepOpen, (std::vector<QString>{"com.example.mail", "com.example.player"}));
    answer = {folder + "/Mail.app"};
    popover->addButton()->click();
    EXPECT_EQ(store->settings().alwaysKeepOpen.size(), 2u);
    QApplication::processEvents();
    // The popover outlives the redraw of the block behind it.
    ASSERT_EQ(page->findChild<AppListPopover*>("keepOpenPopover"), popover);
    EXPECT_TRUE(visibleTexts(popover).contains("Mail"));
    popover->grab().save(vantrel::testing::screenshotDir() + "/auto_quit_keep_open_popover.png");

    auto* chips = page->findChild<QWidget*>("keepOpenChips");
    ASSERT_TRUE(chips);
    EXPECT_EQ(chips->findChildren<AppChip*>().size(), 2);
    EXPECT_EQ(page->findChild<QPushButton*>("keepOpenEdit")->text(), "Edit…");
    shoot(page.get(), "settings_keep_open_chips");

    popover->removeButtons().front()->click();
    EXPECT_EQ(store->settings().alwaysKeepOpen, (std::vector<QString>{"com.example.player"}));
    popover->close();
    QApplication::processEvents();
    EXPECT_EQ(page->findChild<QWidget*>("keepOpenChips")->findChildren<AppChip*>().size(), 1);
}

QAction* addMenuAction(QWidget* page, const QString& text) {
    auto* add = page->findChild<QToolButton*>("addApp");
    if (!add || !add->menu()) return nullptr;
    Q_EMIT add->menu()->aboutToShow();
    for (auto* a : add->menu()->actions())
        if (a->text() == text) return a;
    return nullptr;
}

// "Choose an App…" takes one bundle from the app chooser and adds it, or says why not.
TEST(AutoQuitPage, ChooseAnAppAddsTheChosenBundleOrSaysWhyNot) {
    const QString folder = vantrel::testing::makeTempDir("chosen-apps");
    makeBundle(folder + "/Mail.app", QString("com.example.mail"));
    makeBundle(folder + "/Notes.app", QString("com.example.notes"));
    makeBundle(folder + "/Bare.app", std::nullopt);
    struct Case {
        const char* chosen; // empty: cancelled
        const char* problem; // empty: none shown
        bool added;
    };
    const Case cases[] = {
        {"", "", false},
        {"Bare.app", "That app has no bundle ID, so Vantrel can't tell it apart from others.", false},
        {"Notes.app", "Notes already has a rule in this profile.", false},
        {"Mail.app", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        AutoQuitMac mac(apps());
        auto store = mac.makeStore();
        store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
        turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15)});
        AutoQuitPageServices services;
        bool askedForOne = false;
        services.chooseAppBundles = [&](bool multiple, QWidget*) {
            askedForOne = !multiple;
            return *c.chosen ? QStringList{folder + "/" + c.chosen} : QStringList{};
        };
        std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}, nullptr, services));
        QAction* choose = addMenuAction(page.get(), "Choose an App…");
        ASSERT_TRUE(choose);
        choose->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(askedForOne);
        auto* problem = page->findChild<QLabel*>("addProblem");
        EXPECT_EQ(problem ? problem->text() : QString(), QString::fromUtf8(c.problem));
        EXPECT_EQ(store->settings().activeProfile().rules.size(), c.added ? 2u : 1u);
        if (c.added) {
            EXPECT_EQ(store->settings().activeProfile().rules.back().app.path, folder + "/Mail.app");
        }
    }
}

// Without a stand-in the kit's app chooser itself runs, over the Applications folder given.
TEST(AutoQuitPage, ChooseAnAppRunsTheKitsAppChooser) {
    const QString folder = vantrel::testing::makeTempDir("applications");
    makeBundle(folder + "/Mail.app", QString("com.example.mail"));
    makeBundle(folder + "/Zed.app", QString("com.example.zed"));
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    AutoQuitPageServices services;
    services.applicationsFolder = folder;
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}, nullptr, services));
    page->show();
    QAction* choose = addMenuAction(page.get(), "Choose an App…");
    ASSERT_TRUE(choose);
    QStringList offered;
    const QImage shot = grabModal([choose] { choose->trigger(); }, [&offered](QDialog* d) {
        auto* chooser = qobject_cast<AppChooserDialog*>(d);
        ASSERT_TRUE(chooser);
        for (int i = 0; i < chooser->list()->count(); ++i) offered << chooser->list()->item(i)->text();
        chooser->list()->item(1)->setSelected(true);
        chooser->accept();
    });
    ASSERT_FALSE(shot.isNull());
    shot.save(vantrel::testing::screenshotDir() + "/auto_quit_app_chooser.png");
    EXPECT_EQ(offered, (QStringList{"Mail", "Zed"}));
    ASSERT_EQ(store->settings().activeProfile().rules.size(), 1u);
    EXPECT_EQ(store->settings().activeProfile().rules.front().app.bundleID, "com.example.zed");
}

// Rule rows and activity rows show the app's icon; an unknown app leaves the frame empty.
TEST(AutoQuitPage, RuleAndActivityRowsShowTheAppsIcon) {
    clearFileIconCache();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    AutoQuitMac mac(apps());
    using K = AutoQuitEvent::Kind;
    const QDateTime now = mac.loop.clock().now();
    QFile file(mac.folder + "/auto-quit-activity.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AutoQuitLog::encode({{newIdentifier(), now.addSecs(-60), "com.example.player", "Player", K::quit, "Unused for 30m.", 3, std::nullopt},
                                    {newIdentifier(), now.addSecs(-120), "com.example.front", "Front", K::skipped, "Unused for 1h.", 1, std::nullopt}}));
    file.close();
    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15), ruleFor("com.example.player", "Player", RuleAction::quit, 30),
                    ruleFor("com.example.front", "Front", RuleAction::hide, 60)});
    FakeApps fakeApps;
    AutoQuitPageServices services;
    services.apps = &fakeApps;
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}, nullptr, services));
    QApplication::processEvents();
    std::vector<bool> drawn;
    for (auto* row : page->findChildren<QWidget*>("ruleRow")) {
        auto* icon = row->findChild<AppIcon*>("ruleIcon");
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->parentWidget()->size(), QSize(24, 24));
        drawn.push_back(!icon->isEmpty());
    }
    EXPECT_EQ(drawn, (std::vector<bool>{true, true, false}));
    std::vector<bool> eventIcons;
    for (auto* row : page->findChildren<QWidget*>("eventRow")) {
        auto* icon = row->findChild<AppIcon*>();
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->parentWidget()->size(), QSize(22, 22));
        eventIcons.push_back(!icon->isEmpty());
    }
    EXPECT_EQ(eventIcons, (std::vector<bool>{true, false}));
    // The "Open Now" items carry the icon of the apps the desktop knows.
    QAction* notes = nullptr;
    turnOn(*store, {});
    QApplication::processEvents();
    notes = addMenuAction(page.get(), "Notes");
    ASSERT_TRUE(notes);
    EXPECT_FALSE(notes->icon().isNull());
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15), ruleFor("com.example.player", "Player", RuleAction::quit, 30),
                    ruleFor("com.example.front", "Front", RuleAction::hide, 60)});
    QApplication::processEvents();
    shoot(page.get(), "rules_with_icons");
}

QAction* customAction(QWidget* row) {
    auto* minutes = row->findChild<QToolButton*>("unusedTime");
    if (!minutes || !minutes->menu()) return nullptr;
    for (auto* a : minutes->menu()->actions())
        if (a->text() == "Custom…") return a;
    return nullptr;
}

// "Custom…" opens a popover that previews the held time while typing and stores it on "Set".
TEST(AutoQuitPage, CustomTimePopoverPreviewsAndStoresTheHeldMinutes) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* typed;
        const char* preview;
        int stored;
    };
    const Case cases[] = {{"90", "1h 30m", 90}, {"0", "1m", 1}, {"-5", "1m", 1}, {"2000", "24h", 1440}, {"1,440", "24h", 1440}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        AutoQuitMac mac(apps());
        auto store = mac.makeStore();
        store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
        turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15)});
        std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
        page->resize(900, 700);
        page->show();
        QApplication::processEvents();
        QAction* custom = customAction(page->findChild<QWidget*>("ruleRow"));
        ASSERT_TRUE(custom);
        custom->trigger();
        auto* popover = page->findChild<QFrame*>("customTimePopover");
        ASSERT_TRUE(popover);
        EXPECT_TRUE(visibleTexts(popover).contains("After how many minutes unused?"));
        auto* field = popover->findChild<QLineEdit*>("customMinutes");
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), "15");
        EXPECT_EQ(field->placeholderText(), "Minutes");
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        EXPECT_EQ(popover->findChild<QLabel*>("customPreview")->text(), QString::fromUtf8(c.preview));
        if (QString(c.typed) == "90") popover->grab().save(vantrel::testing::screenshotDir() + "/auto_quit_custom_time.png");
        popover->findChild<QPushButton*>("customSet")->click();
        EXPECT_EQ(store->settings().activeProfile().rules.front().idleMinutes, c.stored);
    }
}

// Cancel keeps the rule; the stepper stays within one minute … one day; the
// next "Custom…" starts again from the rule's minutes.
TEST(AutoQuitPage, CustomTimeCancelKeepsTheRuleAndTheStepperIsBounded) {
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    store->loginItemStatusOverride = [] { return LoginItemStatus::enabled; };
    turnOn(*store, {ruleFor("com.example.notes", "Notes", RuleAction::hide, 1440)});
    std::unique_ptr<QWidget> page(makeAutoQuitPage(*store, ViewEnvironment{}));
    page->show();
    QApplication::processEvents();
    customAction(page->findChild<QWidget*>("ruleRow"))->trigger();
    auto* popover = page->findChild<QFrame*>("customTimePopover");
    ASSERT_TRUE(popover);
    popover->findChild<QToolButton*>("stepUp")->click();
    EXPECT_EQ(popover->findChild<QLineEdit*>("customMinutes")->text(), "1,440");
    popover->findChild<QToolButton*>("stepDown")->click();
    EXPECT_EQ(popover->findChild<QLabel*>("customPreview")->text(), "23h 59m");
    QTest::keyClicks(popover->findChild<QLineEdit*>("customMinutes"), "7");
    popover->findChild<QPushButton*>("customCancel")->click();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(store->settings().activeProfile().rules.front().idleMinutes, 1440);
    EXPECT_FALSE(page->findChild<QFrame*>("customTimePopover"));

    customAction(page->findChild<QWidget*>("ruleRow"))->trigger();
    popover = page->findChild<QFrame*>("customTimePopover");
    ASSERT_TRUE(popover);
    EXPECT_EQ(popover->findChild<QLineEdit*>("customMinutes")->text(), "1,440");
    // Return sets, like the default button.
    auto* field = popover->findChild<QLineEdit*>("customMinutes");
    field->selectAll();
    QTest::keyClicks(field, "45");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(store->settings().activeProfile().rules.front().idleMinutes, 45);
}

} // namespace
} // namespace vantrel
