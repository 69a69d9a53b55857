// The page offscreen: what it shows for the store's states, with screenshots.
#include "tools/auto_quit/page/auto_quit_page.h"

#include "kit/ui/notices.h"
#include "kit/ui/settings_rows.h"
#include "kit/ui/tool_page.h"
#include "kit/ui/view_environment.h"
#include "tools/auto_quit/core/auto_quit_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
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

} // namespace
} // namespace vantrel
