#include "tools/auto_quit/core/auto_quit_store.h"

#include "tools/auto_quit/core/auto_quit_menu_items.h"
#include "tools/auto_quit/core/auto_quit_test_support.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::AutoQuitMac;
using testing::ruleFor;
using Tone = RuleStatus::Tone;

nlohmann::json apps() {
    return nlohmann::json::parse(R"({"apps": [
        {"pid": 1, "name": "Front", "bundleId": "com.example.front", "frontmost": true},
        {"pid": 2, "name": "Notes", "bundleId": "com.example.notes"}]})");
}

struct StatusCase {
    const char* name;
    std::function<void(AutoQuitMac&, AutoQuitStore&, AutoQuitRule&)> setUp;
    QString text;
    Tone tone;
};

TEST(RuleStatus, EachConditionGivesItsStatus) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::vector<StatusCase> cases = {
        {"off", [](auto&, auto& s, auto&) { auto x = s.settings(); x.isOn = false; s.setSettings(x); }, "Off", Tone::quiet},
        {"rule off beats keep open", [](auto&, auto&, auto& r) { r.isEnabled = false; r.action = RuleAction::keepOpen; }, "Rule off", Tone::quiet},
        {"kept open", [](auto&, auto&, auto& r) { r.action = RuleAction::keepOpen; }, "Kept open", Tone::quiet},
        {"always", [](auto&, auto& s, auto&) { auto x = s.settings(); x.alwaysKeepOpen = {"com.example.notes"}; s.setSettings(x); }, "Always kept open", Tone::quiet},
        {"system", [](auto&, auto&, auto& r) { r.app.bundleID = "com.apple.finder"; }, "Can't be managed", Tone::attention},
        {"paused", [](auto&, auto& s, auto&) { s.pause(std::nullopt); }, "Paused", Tone::quiet},
        {"snoozed", [](auto&, auto& s, auto&) { s.snooze("com.example.notes", std::nullopt); }, "Snoozed", Tone::quiet},
        {"not running", [](auto&, auto&, auto& r) { r.app.bundleID = "com.example.gone"; }, "Not running", Tone::quiet},
        {"waiting", [](auto& m, auto&, auto&) { m.session.post(SessionEvent::willSleep); }, "Waiting", Tone::quiet},
        {"in use", [](auto& m, auto&, auto&) { m.windows.activate(2); m.loop.runPending(); }, "In use", Tone::normal},
        {"counting", [](auto&, auto&, auto&) {}, "Counting down", Tone::normal},
        {"hidden", [](auto& m, auto&, auto&) { m.loop.advance(16 * 60); }, "Hidden", Tone::done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutoQuitMac mac(apps());
        auto store = mac.makeStore();
        AutoQuitSettings s = store->settings();
        s.isOn = true;
        s.activeProfile().rules = {ruleFor("com.example.notes", "Notes", RuleAction::hide, 15)};
        store->setSettings(s);
        AutoQuitRule rule = store->settings().activeProfile().rules[0];
        c.setUp(mac, *store, rule);
        const RuleStatus status = store->status(rule);
        EXPECT_EQ(status.text, c.text);
        EXPECT_EQ(status.tone, c.tone);
    }
}

TEST(RuleStatus, DetailsAndCountdownTexts) {
    AutoQuitMac mac(apps());
    auto store = mac.makeStore();
    AutoQuitSettings s = store->settings();
    s.isOn = true;
    s.activeProfile().rules = {ruleFor("com.example.notes", "Notes", RuleAction::quit, 15)};
    store->setSettings(s);
    const AutoQuitRule rule = store->settings().activeProfile().rules[0];
    RuleStatus status = store->status(rule);
    ASSERT_TRUE(status.due);
    EXPECT_EQ(status.textAt(*status.due - 61), "Due in 2m");
    EXPECT_EQ(status.textAt(*status.due - 59), "Due in 1m");
    EXPECT_EQ(status.textAt(*status.due), "Due now");
    EXPECT_EQ(store->summary(), "On · 1 rule · Notes: due in 15m");

    mac.session.post(SessionEvent::screenLocked);
    mac.session.post(SessionEvent::willSleep);
    EXPECT_EQ(store->status(rule).detail, QStringLiteral("Nothing happens while the Mac is asleep, locked. Countdowns start again afterwards."));
    EXPECT_EQ(store->summary(), "Paused · Mac is asleep, locked");

    store->pause(std::nullopt);
    EXPECT_EQ(store->summary(), "Paused");
    EXPECT_EQ(store->status(rule).detail, QStringLiteral("Every rule is paused until you resume"));
    store->pause(30); // 09:00 UTC start
    EXPECT_TRUE(store->summary().startsWith("Paused until "));
    EXPECT_FALSE(store->summary().contains(", 20"));
    store->pause(3 * 24 * 60);
    EXPECT_TRUE(store->summary().contains("Dec 20, 2026"));
}

TEST(AutoQuitMenuItems, OffOnPausedAndProfiles) {
    AutoQuitMac mac;
    auto store = mac.makeStore();
    auto titles = [&] {
        QStringList list;
        for (const auto& e : autoQuitMenuItems(*store)) list << e.title;
        return list;
    };
    EXPECT_EQ(titles(), QStringList{"Auto Quit"});
    autoQuitMenuItems(*store)[0].toggle(true);
    EXPECT_TRUE(store->settings().isOn);
    EXPECT_EQ(titles(), (QStringList{"Auto Quit", "On · No rules yet", "Pause Auto Quit"}));
    auto pause = autoQuitMenuItems(*store)[2].children;
    ASSERT_EQ(pause.size(), 5u);
    pause[4].run();
    EXPECT_EQ(titles(), (QStringList{"Auto Quit", "Paused", "Resume Auto Quit"}));
    autoQuitMenuItems(*store)[2].run();
    const QString work = store->addProfile("Work");
    const auto items = autoQuitMenuItems(*store);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].title, "Auto Quit Profile");
    EXPECT_TRUE(items[3].children[0].checked);
    items[3].children[1].toggle(true);
    EXPECT_EQ(store->settings().activeProfileID, work);
}

} // namespace
} // namespace vantrel
