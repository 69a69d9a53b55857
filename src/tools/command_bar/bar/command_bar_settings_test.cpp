#include "tools/command_bar/bar/command_bar_settings.h"

#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(CommandBarSettings, DecodesKeyByKeyAndTakesAStoredShortcutWhole) {
    const KeyCombo hyperSpace = CommandBarSettings::defaultShortcut();
    struct Case {
        const char* name;
        const char* stored;
        std::function<void(const CommandBarSettings&)> check;
    };
    const Case cases[] = {
        {"nothing stored", "", [&](const CommandBarSettings& s) { EXPECT_EQ(s, CommandBarSettings()); }},
        {"only isOn", R"({"isOn": false})",
         [&](const CommandBarSettings& s) {
             EXPECT_FALSE(s.isOn);
             EXPECT_EQ(s.shortcut, hyperSpace);
             EXPECT_FALSE(s.findsFiles);
         }},
        {"shortcut null", R"({"shortcut": null})", [&](const CommandBarSettings& s) { EXPECT_FALSE(s.shortcut); }},
        {"no shortcut key", R"({"findsApps": false})",
         [&](const CommandBarSettings& s) {
             EXPECT_EQ(s.shortcut, hyperSpace);
             EXPECT_FALSE(s.findsApps);
         }},
        // A partial combination borrows nothing from the default.
        {"partial shortcut", R"({"shortcut": {"keyCode": 3}})", [&](const CommandBarSettings& s) { EXPECT_FALSE(s.shortcut); }},
        {"findsFiles as text", R"({"findsFiles": "yes", "findsSnippets": false})",
         [&](const CommandBarSettings& s) {
             EXPECT_FALSE(s.findsFiles);
             EXPECT_FALSE(s.findsSnippets);
         }},
        {"folders not all text", R"({"fileFolders": ["~/A", 3]})",
         [&](const CommandBarSettings& s) { EXPECT_EQ(s.fileFolders, CommandBarSettings().fileFolders); }},
        {"garbage", "{\"isOn\": [oops", [&](const CommandBarSettings& s) { EXPECT_EQ(s, CommandBarSettings()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(CommandBarSettings::decode(QByteArray(c.stored)));
    }
}

TEST(CommandBarSettings, RoundTripsWithoutAShortcutAndExpandsFolders) {
    MemoryUserDefaults defaults;
    CommandBarSettings s;
    s.shortcut.reset();
    s.fileFolders = {"~/Work/../Projects", "/srv/shared/./docs"};
    s.save(defaults);
    const CommandBarSettings loaded = CommandBarSettings::load(defaults);
    EXPECT_EQ(loaded, s);
    EXPECT_FALSE(loaded.shortcut);
    EXPECT_EQ(loaded.folderURLs("/home/ann"), (QStringList{"/home/ann/Projects", "/srv/shared/docs"}));
}

} // namespace
} // namespace vantrel
