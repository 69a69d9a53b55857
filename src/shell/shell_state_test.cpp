#include "shell/shell_state.h"

#include "platform/core/user_defaults.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QVariantList stored(const MemoryUserDefaults& d) { return d.value(ShellState::kExpandedKey).toList(); }

TEST(ShellStateTest, RestoresTheFirstStoredCategoryWithOfferedTools) {
    struct Case {
        QVariant stored;
        std::optional<ToolCategory> expected;
    };
    const std::vector<Case> cases{
        {QVariant(), std::nullopt},
        {QVariantList{"windows", "storage"}, ToolCategory::storage},      // category order wins
        {QVariantList{"capture"}, std::nullopt},                           // every capture tool is held back
        {QVariantList{"nothing"}, std::nullopt},                           // unknown names are ignored
        {QVariantList{"nothing", "productivity"}, ToolCategory::productivity},
        {QStringLiteral("windows"), std::nullopt},                         // not an array
        {QVariantList{"windows", 3}, std::nullopt},                        // not an array of strings
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        if (c.stored.isValid()) defaults.setValue(ShellState::kExpandedKey, c.stored);
        const int writes = defaults.writeCount();
        ShellState state(defaults);
        EXPECT_EQ(state.expanded(), c.expected) << c.stored.toString().toStdString();
        EXPECT_EQ(defaults.writeCount(), writes) << "creation never writes";
    }
}

TEST(ShellStateTest, SetExpandedStoresOnlyChanges) {
    MemoryUserDefaults defaults;
    ShellState state(defaults);
    QSignalSpy spy(&state, &ShellState::changed);

    state.setExpanded(std::nullopt);
    EXPECT_EQ(defaults.writeCount(), 0);
    state.setExpanded(ToolCategory::productivity);
    state.setExpanded(ToolCategory::windows);
    EXPECT_EQ(stored(defaults), (QVariantList{"windows"}));
    const int writes = defaults.writeCount();
    state.setExpanded(ToolCategory::windows);
    EXPECT_EQ(defaults.writeCount(), writes);
    state.setExpanded(std::nullopt);
    EXPECT_EQ(stored(defaults), QVariantList{});
    EXPECT_EQ(spy.count(), 3);
}

TEST(ShellStateTest, NewQueryResetsTheHighlight) {
    MemoryUserDefaults defaults;
    ShellState state(defaults);
    state.setQuery(QStringLiteral("cl"));
    state.setHighlighted(2);
    state.setQuery(QStringLiteral("cl"));
    EXPECT_EQ(state.highlighted(), 2);
    state.setQuery(QStringLiteral("cli"));
    EXPECT_EQ(state.highlighted(), 0);
}

TEST(ShellStateTest, SearchingIgnoresSpacesAndTabsOnly) {
    MemoryUserDefaults defaults;
    ShellState state(defaults);
    const std::vector<std::pair<QString, bool>> cases{
        {"", false}, {"   ", false}, {" \t ", false}, {"\n", true}, {" clip ", true}};
    for (const auto& [query, searching] : cases) {
        state.setQuery(query);
        EXPECT_EQ(state.isSearching(), searching) << query.toStdString();
    }
}

TEST(ShellStateTest, SettingsPagesAndSidebarMarks) {
    for (auto item : {SidebarItem::general(), SidebarItem::permissions(), SidebarItem::shortcuts(),
                      SidebarItem::agents(), SidebarItem::about()})
        EXPECT_TRUE(isSettingsPage(item));
    for (auto item : {SidebarItem::overview(), SidebarItem::allTools(), SidebarItem::favourites(),
                      SidebarItem::tool(ToolID::keepAwake), SidebarItem::diskCleanup(DiskCleanupSection::apps)})
        EXPECT_FALSE(isSettingsPage(item));

    EXPECT_EQ(sidebarMark(SidebarItem::tool(ToolID::scrollingWindows)), SidebarItem::tool(ToolID::windowManager));
    EXPECT_EQ(sidebarMark(SidebarItem::tool(ToolID::cursorSpotlight)), SidebarItem::tool(ToolID::mouseAndCursor));
    EXPECT_EQ(sidebarMark(SidebarItem::diskCleanup(DiskCleanupSection::duplicates)),
              SidebarItem::tool(ToolID::diskCleanup));
    EXPECT_EQ(categoryToolOf(SidebarItem::general()), std::nullopt);
    EXPECT_EQ(categoryToolOf(SidebarItem::diskCleanup(DiskCleanupSection::history)), ToolID::diskCleanup);
}

TEST(ShellStateTest, LastPageRoundTrip) {
    MemoryUserDefaults defaults;
    ShellState state(defaults);
    EXPECT_EQ(state.storedLastPage(), std::nullopt);
    state.storeLastPage(SidebarItem::diskCleanup(DiskCleanupSection::history));
    EXPECT_EQ(defaults.string(ShellState::kLastPageKey), QStringLiteral("tool:diskCleanup"));
    EXPECT_EQ(state.storedLastPage(), SidebarItem::tool(ToolID::diskCleanup));
    for (const char* bad : {"tool:nothing", "", "Overview"}) {
        defaults.setValue(ShellState::kLastPageKey, QString::fromLatin1(bad));
        EXPECT_EQ(state.storedLastPage(), std::nullopt) << bad;
    }
}

} // namespace
} // namespace vantrel
