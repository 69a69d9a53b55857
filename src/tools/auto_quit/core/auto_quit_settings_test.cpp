#include "tools/auto_quit/core/auto_quit_settings.h"

#include "kit/base/clock.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

const char* const kProfileA = "11111111-2222-3333-4444-555555555555";
const char* const kProfileB = "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE";

std::string ruleJson(const char* extra) {
    return std::string(R"({"id": "0B0B0B0B-0000-0000-0000-000000000001", "app": {"bundleID": "com.example.notes", "name": "Notes"})") + extra + "}";
}

AutoQuitSettings decodeOne(const std::string& text) { return AutoQuitSettings::decode(QByteArray::fromStdString(text)); }

AutoQuitRule firstRule(const std::string& rule) {
    const auto s = decodeOne(std::string(R"({"profiles": [{"id": ")") + kProfileA + R"(", "name": "Home", "rules": [)" + rule + "]}]}");
    EXPECT_EQ(s.profiles.size(), 1u);
    EXPECT_EQ(s.profiles[0].rules.size(), 1u);
    return s.profiles[0].rules.at(0);
}

TEST(AutoQuitSettings, UnreadableTopLevelsGiveTheDefaults) {
    for (const char* text : {"", "not json", "[1, 2]", "42", "{}", R"({"profiles": []})"}) {
        SCOPED_TRACE(text);
        const auto s = decodeOne(text);
        EXPECT_FALSE(s.isOn);
        ASSERT_EQ(s.profiles.size(), 1u);
        EXPECT_EQ(s.profiles[0].name, "Default");
        EXPECT_TRUE(s.profiles[0].rules.empty());
        EXPECT_EQ(s.activeProfileID, s.profiles[0].id);
        EXPECT_EQ(s.protections, (Protections{true, true, true, false}));
        EXPECT_EQ(s.afterBreak, AfterBreak::restart);
        EXPECT_FALSE(s.pausedUntil);
        EXPECT_TRUE(s.snoozes.empty());
        EXPECT_EQ(s.profiles[0].id.size(), 36);
        EXPECT_EQ(s.profiles[0].id, s.profiles[0].id.toUpper());
    }
}

TEST(AutoQuitSettings, RuleFieldsFallBackOneByOne) {
    struct Case {
        const char* extra;
        RuleAction action;
        std::int64_t minutes;
        bool enabled;
        UnknownFallback fallback;
    };
    const Case cases[] = {
        {"", RuleAction::hide, 15, true, UnknownFallback::skip},
        {R"(, "idleMinutes": 0)", RuleAction::hide, 1, true, UnknownFallback::skip},
        {R"(, "idleMinutes": -5)", RuleAction::hide, 1, true, UnknownFallback::skip},
        {R"(, "idleMinutes": 2.5)", RuleAction::hide, 15, true, UnknownFallback::skip},
        {R"(, "action": "explode")", RuleAction::hide, 15, true, UnknownFallback::skip},
        {R"(, "action": "quit", "idleMinutes": 90, "isEnabled": false, "unknownFallback": "hide")", RuleAction::quit, 90, false, UnknownFallback::hide},
        {R"(, "action": "keepOpen", "isEnabled": "yes", "unknownFallback": 3)", RuleAction::keepOpen, 15, true, UnknownFallback::skip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        const AutoQuitRule rule = firstRule(ruleJson(c.extra));
        EXPECT_EQ(rule.action, c.action);
        EXPECT_EQ(rule.idleMinutes, c.minutes);
        EXPECT_EQ(rule.isEnabled, c.enabled);
        EXPECT_EQ(rule.unknownFallback, c.fallback);
    }
    // A rule without an id gets a fresh one.
    EXPECT_EQ(firstRule(R"({"app": {"bundleID": "a", "name": "A"}})").id.size(), 36);
}

TEST(AutoQuitSettings, ABadEntryIsDroppedAndItsNeighboursKept) {
    const std::string text = std::string(R"({"isOn": true, "activeProfileID": ")") + kProfileB + R"(",
      "profiles": [
        {"id": ")" + kProfileA + R"(", "name": "Home", "rules": [
            {"app": {"bundleID": "com.example.a", "name": "A"}},
            {"app": {"bundleID": "com.example.b"}},
            {"action": "quit"},
            {"app": {"bundleID": "com.example.c", "name": "C", "path": "/Applications/C.app"}}]},
        {"name": "No id", "rules": []},
        {"id": ")" + kProfileB + R"(", "name": "Work", "rules": []},
        {"id": "not-a-uuid", "name": "Bad", "rules": []}],
      "alwaysKeepOpen": ["com.example.keep", 7, "com.example.also"],
      "protections": {"unsavedChanges": true},
      "afterBreak": "carryOn",
      "pausedUntil": null,
      "snoozes": {"com.example.a": 800000000, "com.example.bad": "soon"}})";
    const auto s = decodeOne(text);
    EXPECT_TRUE(s.isOn);
    ASSERT_EQ(s.profiles.size(), 2u);
    ASSERT_EQ(s.profiles[0].rules.size(), 2u);
    EXPECT_EQ(s.profiles[0].rules[0].app.bundleID, "com.example.a");
    EXPECT_EQ(s.profiles[0].rules[1].app.path, QStringLiteral("/Applications/C.app"));
    EXPECT_EQ(s.activeProfileID, kProfileB);
    EXPECT_EQ(s.activeProfile().name, "Work");
    EXPECT_EQ(s.alwaysKeepOpen, (std::vector<QString>{"com.example.keep", "com.example.also"}));
    EXPECT_EQ(s.protections, (Protections{true, true, true, true}));
    EXPECT_EQ(s.afterBreak, AfterBreak::carryOn);
    EXPECT_FALSE(s.pausedUntil);
    ASSERT_EQ(s.snoozes.size(), 1u);
    EXPECT_DOUBLE_EQ(toReferenceSeconds(s.snoozes.at("com.example.a")), 800000000.0);
}

TEST(AutoQuitSettings, AStaleActiveIdSelectsTheFirstProfile) {
    const auto s = decodeOne(std::string(R"({"activeProfileID": ")") + kProfileB + R"(", "profiles": [{"id": ")" + kProfileA +
                             R"(", "name": "Home", "rules": []}]})");
    EXPECT_EQ(s.activeProfileID, kProfileA);
}

TEST(AutoQuitSettings, EncodingRoundTripsAndLeavesOutAbsentOptionals) {
    AutoQuitSettings s = AutoQuitSettings::defaults();
    s.isOn = true;
    s.activeProfile().rules.push_back(AutoQuitRule::forApp({"com.example.a", "A", std::nullopt}));
    s.snoozes["com.example.a"] = distantFuture();
    const QByteArray bytes = s.encode();
    const auto json = nlohmann::json::parse(bytes.toStdString());
    EXPECT_FALSE(json.contains("pausedUntil"));
    EXPECT_FALSE(json["profiles"][0]["rules"][0]["app"].contains("path"));
    EXPECT_EQ(json["snoozes"]["com.example.a"].get<double>(), 63113904000.0);
    EXPECT_EQ(AutoQuitSettings::decode(bytes), s);

    s.pausedUntil = fromReferenceSeconds(700000000.5);
    EXPECT_EQ(AutoQuitSettings::decode(s.encode()), s);
}

TEST(AutoQuitSettings, RulesAreFoundByExactBundleId) {
    AutoQuitSettings s = AutoQuitSettings::defaults();
    s.activeProfile().rules.push_back(AutoQuitRule::forApp({"com.Example.A", "A", std::nullopt}));
    EXPECT_TRUE(s.rule("com.Example.A"));
    EXPECT_FALSE(s.rule("com.example.a"));
}

TEST(AutoQuitSettings, LoadKeepsUndecodableBytesForTheCaller) {
    MemoryUserDefaults defaults;
    std::optional<QByteArray> unreadable;
    EXPECT_EQ(AutoQuitSettings::load(defaults, &unreadable).profiles.size(), 1u);
    EXPECT_FALSE(unreadable);
    defaults.setValue(AutoQuitSettings::kKey, QByteArray("{oops"));
    AutoQuitSettings::load(defaults, &unreadable);
    EXPECT_EQ(unreadable, QByteArray("{oops"));
}

TEST(AutoQuitSettings, DurationTextsAndSaturatingArithmetic) {
    const std::pair<std::int64_t, const char*> texts[] = {{1, "1m"}, {15, "15m"}, {60, "1h"}, {90, "1h 30m"}, {120, "2h"}, {1441, "24h 1m"}};
    for (const auto& [minutes, text] : texts) EXPECT_EQ(durationText(minutes), QString::fromLatin1(text));
    EXPECT_DOUBLE_EQ(minutesDuration(15), 900.0);
    EXPECT_GT(minutesDuration(INT64_MAX), 1e20); // never wraps into the past
    const QDateTime now = fromReferenceSeconds(700000000);
    EXPECT_EQ(addMinutesSaturating(now, 30), now.addSecs(1800));
    EXPECT_TRUE(isDistantFuture(addMinutesSaturating(now, INT64_MAX)));
    EXPECT_TRUE(isDistantFuture(addMinutesSaturating(now, 999999999999LL)));
}

TEST(AppIdentity, BundlesGiveTheirIdentifierAndAShortName) {
    const QString dir = testing::makeTempDir("bundles");
    const QString bundle = dir + "/Apps/Editor.app";
    QDir().mkpath(bundle + "/Contents");
    QFile plist(bundle + "/Contents/Info.plist");
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write("<plist><dict><key>CFBundleIdentifier</key><string>com.example.editor</string></dict></plist>");
    plist.close();
    const auto identity = AppIdentity::fromBundle(bundle);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->bundleID, "com.example.editor");
    EXPECT_EQ(identity->name, "Editor");
    EXPECT_EQ(identity->folderName(), QStringLiteral("Apps"));
    QDir().mkpath(dir + "/Bare.app");
    EXPECT_FALSE(AppIdentity::fromBundle(dir + "/Bare.app"));
    EXPECT_FALSE((AppIdentity{"x", "X", std::nullopt}.folderName()));
}

} // namespace
} // namespace vantrel
