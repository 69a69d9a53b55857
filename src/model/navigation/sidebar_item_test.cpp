#include "model/navigation/sidebar_item.h"

#include <QSet>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(SidebarItem, StoredTextForm) {
    const std::vector<std::pair<SidebarItem, QString>> cases{
        {SidebarItem::overview(), "overview"},
        {SidebarItem::allTools(), "allTools"},
        {SidebarItem::favourites(), "favourites"},
        {SidebarItem::general(), "general"},
        {SidebarItem::permissions(), "permissions"},
        {SidebarItem::shortcuts(), "shortcuts"},
        {SidebarItem::agents(), "agents"},
        {SidebarItem::about(), "about"},
        {SidebarItem::tool(ToolID::keepAwake), "tool:keepAwake"},
        {SidebarItem::tool(ToolID::capture), "tool:screenshots"},
    };
    for (const auto& [item, text] : cases) {
        EXPECT_EQ(item.storedValue(), text);
        EXPECT_EQ(SidebarItem::fromStoredValue(text), item) << text.toStdString();
    }
    for (int s = 0; s <= static_cast<int>(DiskCleanupSection::history); ++s)
        EXPECT_EQ(SidebarItem::diskCleanup(static_cast<DiskCleanupSection>(s)).storedValue(), "tool:diskCleanup");
    EXPECT_EQ(SidebarItem::fromStoredValue("tool:diskCleanup"), SidebarItem::tool(ToolID::diskCleanup));
}

TEST(SidebarItem, EveryToolRoundTrips) {
    for (ToolID tool : allTools())
        EXPECT_EQ(SidebarItem::fromStoredValue(SidebarItem::tool(tool).storedValue()), SidebarItem::tool(tool));
}

TEST(SidebarItem, TextNamingNoPageGivesNone) {
    for (const char* text : {"Overview", "tool:", "tool:nothing", "tool:Capture", "tool:capture", "", " overview",
                             "settings", "diskCleanup"})
        EXPECT_FALSE(SidebarItem::fromStoredValue(QString::fromLatin1(text))) << text;
}

TEST(SidebarItem, EqualityAndHashFollowCaseAndPayload) {
    EXPECT_EQ(SidebarItem::tool(ToolID::keepAwake), SidebarItem::tool(ToolID::keepAwake));
    EXPECT_NE(SidebarItem::tool(ToolID::keepAwake), SidebarItem::tool(ToolID::autoQuit));
    EXPECT_NE(SidebarItem::diskCleanup(DiskCleanupSection::home), SidebarItem::tool(ToolID::diskCleanup));
    EXPECT_NE(SidebarItem::diskCleanup(DiskCleanupSection::home), SidebarItem::diskCleanup(DiskCleanupSection::apps));
    EXPECT_NE(SidebarItem::overview(), SidebarItem::tool(ToolID::diskCleanup)); // both carry payload 0
    QSet<SidebarItem> set{SidebarItem::overview(), SidebarItem::tool(ToolID::diskCleanup),
                          SidebarItem::diskCleanup(DiskCleanupSection::home), SidebarItem::overview()};
    EXPECT_EQ(set.size(), 3);
}

TEST(SidebarItem, AppPagesMapBothWays) {
    for (AppPage page : allAppPages()) EXPECT_EQ(SidebarItem::page(page).appPage(), page);
    EXPECT_FALSE(SidebarItem::allTools().appPage());
    EXPECT_FALSE(SidebarItem::favourites().appPage());
    EXPECT_FALSE(SidebarItem::tool(ToolID::keepAwake).appPage());
}

TEST(DiskCleanupSection, RawValues) {
    EXPECT_EQ(rawValue(DiskCleanupSection::backgroundItems), "backgroundItems");
    EXPECT_EQ(diskCleanupSectionFromRawValue("history"), DiskCleanupSection::history);
    EXPECT_FALSE(diskCleanupSectionFromRawValue("History"));
}

} // namespace
} // namespace vantrel
