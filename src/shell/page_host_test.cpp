#include "shell/page_host.h"

#include "shell/shell_view_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace vantrel::testing;

TEST(PageHostTest, TitlesFollowThePage) {
    struct Case {
        SidebarItem item;
        const char* title;
    };
    const std::vector<Case> cases{
        {SidebarItem::tool(ToolID::colorPicker), "Overview"},
        {SidebarItem::tool(ToolID::windowSnapping), "Window Manager"},
        {SidebarItem::tool(ToolID::scrollingWindows), "Window Manager"},
        {SidebarItem::tool(ToolID::cursorSpotlight), "Mouse & Cursor"},
        {SidebarItem::tool(ToolID::diskCleanup), "Disk Cleanup"},
        {SidebarItem::diskCleanup(DiskCleanupSection::home), "Home"},
        {SidebarItem::diskCleanup(DiskCleanupSection::backgroundItems), "Background Items"},
        {SidebarItem::tool(ToolID::hyperKey), "Keyboard Remapping"},
        {SidebarItem::tool(ToolID::batteryCare), "Battery Care"},
        {SidebarItem::shortcuts(), "Keyboard Shortcuts"},
        {SidebarItem::agents(), "AI Agents & Automation"},
        {SidebarItem::about(), "About Vantrel"},
    };
    for (const Case& c : cases) EXPECT_EQ(PageHost::titleFor(c.item), QString::fromUtf8(c.title)) << c.title;
}

TEST(PageHostTest, KeepsThePageViewInTheSamePlace) {
    ShellFixture f;
    ShellEnvironment env = f.environment();
    std::vector<SidebarItem> made;
    std::vector<SidebarItem> handed;
    env.toolPage = [&](const SidebarItem& item) -> QWidget* {
        made.push_back(item);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("toolPage"));
        return page;
    };
    env.updateToolPage = [&](QWidget*, const SidebarItem& item) {
        handed.push_back(item);
        return true;
    };
    PageHost host(env);
    host.show(SidebarItem::tool(ToolID::windowManager));
    QWidget* first = host.page();
    host.show(SidebarItem::tool(ToolID::windowSnapping));
    EXPECT_EQ(host.page(), first);
    EXPECT_EQ(handed, (std::vector<SidebarItem>{SidebarItem::tool(ToolID::windowSnapping)}));

    host.show(SidebarItem::diskCleanup(DiskCleanupSection::apps));
    QWidget* section = host.page();
    EXPECT_NE(section, first);
    host.show(SidebarItem::diskCleanup(DiskCleanupSection::history));
    EXPECT_EQ(host.page(), section);
    host.show(SidebarItem::tool(ToolID::diskCleanup)); // the tool page is another place
    EXPECT_NE(host.page(), section);
    EXPECT_EQ(made.size(), 3u);

    // A held-back tool shows the overview, whose page stays when the overview itself follows.
    host.show(SidebarItem::tool(ToolID::colorPicker));
    QWidget* overview = host.page();
    EXPECT_EQ(overview->objectName(), QStringLiteral("page.overview"));
    EXPECT_EQ(host.title(), QStringLiteral("Overview"));
    // A tool without a page in this build shows its title alone.
    env.toolPage = nullptr;
    PageHost bare(env);
    bare.show(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(bare.page()->objectName(), QStringLiteral("page.unavailable"));
    EXPECT_TRUE(showsText(bare.page(), QStringLiteral("Keep Awake")));
}

} // namespace
} // namespace vantrel
