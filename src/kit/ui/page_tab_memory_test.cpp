#include "kit/ui/page_tab_memory.h"

#include "platform/core/user_defaults.h"

#include <QSignalSpy>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(PageTabs, CurrentTabFollowsMemoryAndOfferedTabs) {
    const PageTabs plain{"Capture", false};
    const PageTabs withShortcuts{"Capture", true};
    struct Row {
        std::optional<PageTabs> tabs;
        std::optional<PageTabID> remembered;
        std::optional<PageTabID> expected;
    };
    const Row rows[] = {
        {std::nullopt, PageTabID::settings, std::nullopt},
        {plain, std::nullopt, PageTabID::use},
        {plain, PageTabID::settings, PageTabID::settings},
        {plain, PageTabID::shortcuts, PageTabID::use},
        {withShortcuts, PageTabID::shortcuts, PageTabID::shortcuts},
    };
    for (const auto& r : rows) EXPECT_EQ(currentTab(r.tabs, r.remembered), r.expected);
    EXPECT_EQ(withShortcuts.offered(), (std::vector<PageTabID>{PageTabID::use, PageTabID::settings, PageTabID::shortcuts}));
}

TEST(PageTabs, RawValues) {
    for (auto tab : {PageTabID::use, PageTabID::settings, PageTabID::shortcuts})
        EXPECT_EQ(pageTabFromRawValue(rawValue(tab)), tab);
    EXPECT_EQ(rawValue(PageTabID::shortcuts), "shortcuts");
    EXPECT_FALSE(pageTabFromRawValue("Settings").has_value());
}

TEST(PageTabMemory, LoadsValidEntriesOnly) {
    MemoryUserDefaults defaults(QVariantMap{
        {"page.tab.screenshots", "settings"},
        {"page.tab.keepAwake", "shortcuts"},
        {"page.tab.batteryCare", "bogus"},
        {"page.tab.autoQuit", 3},
        {"page.tab.capture", "settings"},
    });
    PageTabMemory memory(defaults);
    EXPECT_EQ(memory.tab(ToolID::capture), PageTabID::settings);
    EXPECT_EQ(memory.tab(ToolID::keepAwake), PageTabID::shortcuts);
    EXPECT_FALSE(memory.tab(ToolID::batteryCare).has_value());
    EXPECT_FALSE(memory.tab(ToolID::autoQuit).has_value());
    EXPECT_FALSE(memory.tab(ToolID::diskCleanup).has_value());
    EXPECT_EQ(PageTabMemory::key(ToolID::capture), "page.tab.screenshots");
}

TEST(PageTabMemory, RememberWritesOnlyRealChangesPerTool) {
    MemoryUserDefaults defaults;
    PageTabMemory memory(defaults);
    QSignalSpy changed(&memory, &PageTabMemory::changed);

    memory.remember(PageTabID::use, ToolID::keepAwake);
    EXPECT_EQ(defaults.writeCount(), 1) << "remembering use with no entry still writes";
    EXPECT_EQ(defaults.string("page.tab.keepAwake"), "use");
    memory.remember(PageTabID::use, ToolID::keepAwake);
    EXPECT_EQ(defaults.writeCount(), 1);
    EXPECT_EQ(changed.count(), 1);

    memory.remember(PageTabID::settings, ToolID::batteryCare);
    EXPECT_EQ(memory.tab(ToolID::keepAwake), PageTabID::use);
    EXPECT_EQ(memory.tab(ToolID::batteryCare), PageTabID::settings);

    // A relaunch reads what was kept.
    PageTabMemory again(defaults);
    EXPECT_EQ(again.tab(ToolID::batteryCare), PageTabID::settings);
    EXPECT_EQ(again.tab(ToolID::keepAwake), PageTabID::use);
}

} // namespace
} // namespace vantrel
