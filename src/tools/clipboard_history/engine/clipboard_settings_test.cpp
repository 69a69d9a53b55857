#include "tools/clipboard_history/engine/clipboard_settings.h"

#include "platform/core/user_defaults.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(ClipboardSettings, NothingStoredGivesTheDefaults) {
    MemoryUserDefaults defaults;
    const ClipboardSettings s = ClipboardSettings::load(defaults);
    EXPECT_EQ(s, ClipboardSettings::defaults());
    EXPECT_EQ(s.shortcut->displayString(), QString::fromUtf8("\u2303\u2318V"));
    EXPECT_EQ(s.maxItems, 500);
    EXPECT_EQ(s.maxAgeDays, 30);
    EXPECT_EQ(s.excludedApps.size(), 8);
    EXPECT_EQ(s.combineSeparator, ClipboardSettings::Separator::newLine);
}

TEST(ClipboardSettings, StoredFieldsLayOverTheDefaults) {
    struct Case {
        const char* stored;
        std::function<bool(const ClipboardSettings&)> holds;
    };
    const Case cases[] = {
        {R"({"isOn":false})", [](const auto& s) { return !s.isOn && s.keepsText && s.maxItems == 500; }},
        {R"({"shortcut":{"keyCode":8}})",
         [](const auto& s) { return s.shortcut->keyCode == 8 && s.shortcut->modifiers == 0x140000 && s.shortcut->key == "V"; }},
        {R"({"excludedApps":["com.x"]})", [](const auto& s) { return s.excludedApps == QStringList{"com.x"}; }},
        {R"({"shortcutCleared":true})", [](const auto& s) { return s.shortcutCleared && s.shortcut && !s.effectiveShortcut(); }},
        // One bad value takes its own default; the rest stays as stored.
        {R"({"isOn":false,"combineSeparator":"semicolon","excludedApps":["com.x"]})",
         [](const auto& s) {
             return !s.isOn && s.combineSeparator == ClipboardSettings::Separator::newLine && s.excludedApps == QStringList{"com.x"};
         }},
        {R"({"isOn":"yes","maxItems":12})", [](const auto& s) { return s.isOn && s.maxItems == 12; }},
        {R"({"excludedApps":["com.x",3],"maxAgeDays":2})",
         [](const auto& s) { return s.excludedApps.size() == 8 && s.maxAgeDays == 2; }},
        {R"(not json)", [](const auto& s) { return s == ClipboardSettings::defaults(); }},
        // A huge size is clamped so the byte limit still fits.
        {R"({"maxItemMB":99999999999999999999,"maxImageStorageMB":9000000000000000})",
         [](const auto& s) {
             return s.maxItemMB == ClipboardSettings::kMaxMegabytes && s.itemByteLimit() > 0 && s.imageByteBudget() > 0;
         }},
        {R"({"maxItemMB":0})", [](const auto& s) { return s.itemByteLimit() == 1'048'576; }},
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        defaults.setValue(ClipboardSettings::kDefaultsKey, QByteArray(c.stored));
        EXPECT_TRUE(c.holds(ClipboardSettings::load(defaults))) << c.stored;
    }
}

TEST(ClipboardSettings, EncodingLeavesOutAbsentValuesAndRoundTrips) {
    ClipboardSettings s;
    s.shortcut.reset();
    s.shortcutCleared = true;
    s.combineSeparator = ClipboardSettings::Separator::comma;
    const QByteArray bytes = s.encode();
    EXPECT_FALSE(bytes.contains("pausedUntil"));
    EXPECT_FALSE(bytes.contains("\"shortcut\""));
    const ClipboardSettings back = ClipboardSettings::decode(bytes);
    EXPECT_EQ(back.combineSeparator, ClipboardSettings::Separator::comma);
    EXPECT_TRUE(back.shortcutCleared);
    EXPECT_EQ(back.shortcut, ClipboardSettings::defaultShortcut()); // a removed shortcut loads as the default again
    s.pausedUntil = QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(ClipboardSettings::decode(s.encode()).pausedUntil, s.pausedUntil);
}
