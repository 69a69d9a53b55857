#include "tools/keep_awake/engine/keep_awake_settings.h"

#include "platform/core/user_defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

TEST(KeepAwakeSettings, AnEmptyObjectAndUnusableDataReadAsTheDefaults) {
    const KeepAwakeSettings defaults;
    EXPECT_EQ(KeepAwakeSettings::decode("{}"), defaults);
    EXPECT_TRUE(defaults.keepsScreenOn);
    EXPECT_FALSE(defaults.defaultMinutes);
    EXPECT_EQ(defaults.lowBatteryPercent, 20);
    EXPECT_EQ(defaults.aiFinishAction, AIFinishAction::sleep);
    EXPECT_EQ(defaults.aiQuietMinutes, 2);
    EXPECT_FALSE(KeepAwakeSettings::decode("[1,2]"));
    EXPECT_FALSE(KeepAwakeSettings::decode("not json"));
    MemoryUserDefaults stored;
    stored.setValue(KeepAwakeSettings::kKey, QByteArray("[]"));
    EXPECT_EQ(KeepAwakeSettings::load(&stored), defaults);
}

TEST(KeepAwakeSettings, DecodesFieldByFieldAndKeepsOnlyListedChoices) {
    struct Case {
        const char* name;
        const char* json;
        std::function<bool(const KeepAwakeSettings&)> holds;
    };
    const std::vector<Case> cases = {
        {"45 minutes is no choice", R"({"defaultMinutes":45})", [](auto& s) { return !s.defaultMinutes; }},
        {"300 minutes stays", R"({"defaultMinutes":300})", [](auto& s) { return s.defaultMinutes == 300; }},
        {"a text for minutes", R"({"defaultMinutes":"15"})", [](auto& s) { return !s.defaultMinutes; }},
        {"25 % is no choice", R"({"lowBatteryPercent":25})", [](auto& s) { return s.lowBatteryPercent == 20; }},
        {"50 % stays", R"({"lowBatteryPercent":50})", [](auto& s) { return s.lowBatteryPercent == 50; }},
        {"unknown finish action, the rest still read", R"({"aiFinishAction":"hibernate","stopsWhenUnplugged":true})",
         [](auto& s) { return s.aiFinishAction == AIFinishAction::sleep && s.stopsWhenUnplugged; }},
        {"sleep as usual", R"({"aiFinishAction":"sleepAsUsual"})",
         [](auto& s) { return s.aiFinishAction == AIFinishAction::sleepAsUsual; }},
        {"quiet 4 is no choice", R"({"aiQuietMinutes":4})", [](auto& s) { return s.aiQuietMinutes == 2; }},
        {"quiet 10 stays", R"({"aiQuietMinutes":10})", [](auto& s) { return s.aiQuietMinutes == 10; }},
        {"a wrong-typed switch takes its default", R"({"keepsScreenOn":"no","stopsOnLowBattery":0})",
         [](auto& s) { return s.keepsScreenOn && s.stopsOnLowBattery; }},
        // A bad entry costs only itself: the app rules survive the next save.
        {"a number among the apps is dropped", R"({"whileAppsOpen":["com.a",7,"com.b",null]})",
         [](auto& s) { return s.whileAppsOpen == QStringList({"com.a", "com.b"}); }},
        {"apps that aren't a list", R"({"whileAppsOpen":"com.a"})", [](auto& s) { return s.whileAppsOpen.isEmpty(); }},
        {"a broken shortcut", R"({"shortcut":{"keyCode":1}})", [](auto& s) { return !s.shortcut; }},
        {"lid switches", R"({"keepsRunningWithLidClosed":true,"stopsWhenLidOpens":true,"tellsWhenAgentsNeedYou":true})",
         [](auto& s) { return s.keepsRunningWithLidClosed && s.stopsWhenLidOpens && s.tellsWhenAgentsNeedYou; }},
    };
    for (const Case& c : cases) {
        auto decoded = KeepAwakeSettings::decode(c.json);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_TRUE(c.holds(*decoded)) << c.name;
    }
}

TEST(KeepAwakeSettings, WritesEveryKeyButTheAbsentOptionalsAndReadsItsOwnDocumentBack) {
    const auto defaults = nlohmann::json::parse(KeepAwakeSettings().encode().toStdString());
    EXPECT_FALSE(defaults.contains("defaultMinutes"));
    EXPECT_FALSE(defaults.contains("shortcut"));
    EXPECT_EQ(defaults["aiFinishAction"], "sleep");
    EXPECT_EQ(defaults.size(), 10u);

    KeepAwakeSettings s;
    s.defaultMinutes = 60;
    s.whileAppsOpen = {"com.apple.Xcode"};
    s.shortcut = KeyCombo{40, 0x180000, "K"};
    s.aiFinishAction = AIFinishAction::sleepAsUsual;
    s.aiQuietMinutes = 5;
    MemoryUserDefaults stored;
    s.save(&stored);
    EXPECT_EQ(KeepAwakeSettings::load(&stored), s);
}

TEST(KeepAwakeSettings, DurationTitlesAndPhrases) {
    const std::vector<std::tuple<std::optional<int>, const char*, const char*>> cases = {
        {std::nullopt, "Until I Turn It Off", "Until you turn it off"},
        {1, "1 Minute", "1 minute"},
        {15, "15 Minutes", "15 minutes"},
        {59, "59 Minutes", "59 minutes"},
        {60, "1 Hour", "1 hour"},
        {90, "1 Hour", "1 hour"},
        {119, "1 Hour", "1 hour"},
        {120, "2 Hours", "2 hours"},
        {179, "2 Hours", "2 hours"},
        {300, "5 Hours", "5 hours"},
        {0, "0 Minutes", "0 minutes"},
    };
    for (const auto& [minutes, title, phrase] : cases) {
        EXPECT_EQ(KeepAwakeSettings::durationTitle(minutes), title);
        EXPECT_EQ(KeepAwakeSettings::durationPhrase(minutes), phrase);
    }
}
