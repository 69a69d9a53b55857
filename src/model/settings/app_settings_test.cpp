#include "model/settings/app_settings.h"

#include <gtest/gtest.h>

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"

namespace vantrel {
namespace {

MemoryUserDefaults withStored(const char* jsonText) {
    MemoryUserDefaults defaults;
    defaults.setValue("appSettings", QByteArray(jsonText));
    return defaults;
}

TEST(AppSettings, NothingStoredGivesDefaults) {
    MemoryUserDefaults defaults;
    const AppSettings s = AppSettings::load(defaults);
    EXPECT_TRUE(s.showsDockIcon);
    EXPECT_TRUE(s.showsMenuBarIcon);
    EXPECT_TRUE(s.opensWindowAtLaunch);
    EXPECT_TRUE(s.asksBeforeQuitting);
    EXPECT_EQ(s.appearance, AppAppearance::system);
    EXPECT_TRUE(s.hiddenMenuTools.empty());
    EXPECT_FALSE(s.welcomeShown);
    EXPECT_FALSE(s.favouriteTools);
    EXPECT_EQ(s, AppSettings{});
}

TEST(AppSettings, RoundTripsEveryField) {
    AppSettings s;
    s.showsDockIcon = false;
    s.showsMenuBarIcon = false;
    s.opensWindowAtLaunch = false;
    s.hiddenMenuTools = {ToolID::capture, ToolID::keepAwake};
    s.welcomeShown = true;
    s.seenNewTools = {ToolID::widgetDock};
    s.asksBeforeQuitting = false;
    s.favouriteActions = QStringList{"keepAwake.toggle", "diskCleanup.scan"};
    s.menuTiles = std::vector<ToolID>{ToolID::keepAwake, ToolID::audioSwitcher};
    s.favouriteTools = std::vector<ToolID>{};
    s.appearance = AppAppearance::dark;

    MemoryUserDefaults defaults;
    s.save(defaults);
    EXPECT_EQ(AppSettings::load(defaults), s);

    const auto stored = json::parse(defaults.data("appSettings"));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["hiddenMenuTools"], nlohmann::json::parse(R"(["screenshots","keepAwake"])"));
    EXPECT_EQ((*stored)["appearance"], "dark");
    EXPECT_TRUE((*stored)["favouriteTools"].is_array());
}

TEST(AppSettings, AbsentOptionalListsHaveNoKey) {
    MemoryUserDefaults defaults;
    AppSettings{}.save(defaults);
    const auto stored = json::parse(defaults.data("appSettings"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 8u);
    for (const char* key : {"favouriteActions", "menuTiles", "favouriteTools"})
        EXPECT_FALSE(stored->contains(key)) << key;
}

TEST(AppSettings, OlderDataTakesDefaultsForMissingKeys) {
    auto defaults = withStored(R"({"showsDockIcon":false,"showsMenuBarIcon":true,
        "opensWindowAtLaunch":false,"hiddenMenuTools":["keepAwake"],"welcomeShown":true,
        "seenNewTools":["widgetDock"],"favouriteTools":["autoQuit"]})");
    const AppSettings s = AppSettings::load(defaults);
    EXPECT_FALSE(s.showsDockIcon);
    EXPECT_FALSE(s.opensWindowAtLaunch);
    EXPECT_EQ(s.hiddenMenuTools, std::set<ToolID>{ToolID::keepAwake});
    EXPECT_TRUE(s.welcomeShown);
    EXPECT_EQ(s.seenNewTools, std::set<ToolID>{ToolID::widgetDock});
    EXPECT_EQ(s.favouriteTools, std::vector<ToolID>{ToolID::autoQuit});
    EXPECT_TRUE(s.asksBeforeQuitting);
    EXPECT_EQ(s.appearance, AppAppearance::system);
}

// One unknown tool costs only its own entry, never the other settings.
TEST(AppSettings, UnknownToolDropsOnlyThatEntry) {
    auto defaults = withStored(R"({"showsDockIcon":false,"hiddenMenuTools":["keepAwake","retired"],
        "menuTiles":["retired","autoQuit"],"favouriteTools":["gone"],"appearance":"light"})");
    const AppSettings s = AppSettings::load(defaults);
    EXPECT_FALSE(s.showsDockIcon);
    EXPECT_EQ(s.hiddenMenuTools, std::set<ToolID>{ToolID::keepAwake});
    EXPECT_EQ(s.menuTiles, std::vector<ToolID>{ToolID::autoQuit});
    EXPECT_EQ(s.favouriteTools, std::vector<ToolID>{});
    EXPECT_EQ(s.appearance, AppAppearance::light);
}

TEST(AppSettings, BadValuesTakeTheirDefaults) {
    struct Case {
        const char* stored;
        AppSettings expected;
    };
    AppSettings noDock;
    noDock.showsDockIcon = false;
    AppSettings welcomed;
    welcomed.welcomeShown = true;
    const Case cases[] = {
        {R"({"showsDockIcon":"no","welcomeShown":true})", welcomed},
        {R"({"showsDockIcon":false,"appearance":"sepia"})", noDock},
        {R"({"showsDockIcon":false,"appearance":null,"menuTiles":null,"favouriteTools":7})", noDock},
        {R"({"hiddenMenuTools":"keepAwake","welcomeShown":true})", welcomed},
        {R"(["not","an","object"])", AppSettings{}},
        {R"(not json)", AppSettings{}},
        {R"(42)", AppSettings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        auto defaults = withStored(c.stored);
        EXPECT_EQ(AppSettings::load(defaults), c.expected);
    }
}

TEST(AppSettings, AppearanceRawValues) {
    EXPECT_EQ(rawValue(AppAppearance::system), "system");
    EXPECT_EQ(rawValue(AppAppearance::light), "light");
    EXPECT_EQ(rawValue(AppAppearance::dark), "dark");
    EXPECT_EQ(appAppearanceFromRawValue("dark"), AppAppearance::dark);
    EXPECT_FALSE(appAppearanceFromRawValue("Dark"));
}

} // namespace
} // namespace vantrel
