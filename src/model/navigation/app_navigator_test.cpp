#include "model/navigation/app_navigator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AppNavigator, AssigningTheSameValueNotifiesNobody) {
    AppNavigator navigator;
    QSignalSpy spy(&navigator, &AppNavigator::requestChanged);
    navigator.setRequest(std::nullopt);
    EXPECT_EQ(spy.count(), 0);
    navigator.setRequest(SidebarItem::tool(ToolID::keepAwake));
    navigator.setRequest(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(spy.count(), 1);
    navigator.setRequest(SidebarItem::general());
    EXPECT_EQ(spy.count(), 2);
}

TEST(AppNavigator, RequestWaitsForTheWindowAndIsResetWhenTaken) {
    AppNavigator navigator;
    int windowOpens = 0, activations = 0;
    navigator.setActivateApp([&] { ++activations; });
    // No window action yet: the request stays for the window to take later.
    navigator.post(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(windowOpens, 0);
    EXPECT_EQ(activations, 1);

    navigator.setOpenMainWindow([&] { ++windowOpens; });
    navigator.post(SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(windowOpens, 1);
    EXPECT_EQ(navigator.request(), SidebarItem::tool(ToolID::keepAwake));
    EXPECT_EQ(navigator.takeRequest(), SidebarItem::tool(ToolID::keepAwake));
    EXPECT_FALSE(navigator.request());
    EXPECT_FALSE(navigator.takeRequest());
}

TEST(AppNavigator, SameItemPostedTwiceIsOpenedOnce) {
    AppNavigator navigator;
    QSignalSpy spy(&navigator, &AppNavigator::requestChanged);
    navigator.post(SidebarItem::tool(ToolID::autoQuit));
    navigator.post(SidebarItem::tool(ToolID::autoQuit));
    EXPECT_EQ(spy.count(), 1);
    // The window comes on screen and takes the request once.
    std::vector<SidebarItem> opened;
    while (auto item = navigator.takeRequest()) opened.push_back(*item);
    EXPECT_EQ(opened, std::vector<SidebarItem>{SidebarItem::tool(ToolID::autoQuit)});
}

TEST(AppNavigator, StoreOpenerHoldsTheNavigatorWeakly) {
    auto navigator = std::make_unique<AppNavigator>();
    auto open = makeOpenPage(*navigator, ToolID::clipboardHistory);
    open();
    EXPECT_EQ(navigator->request(), SidebarItem::tool(ToolID::clipboardHistory));
    navigator.reset();
    open(); // nothing to post to, and no crash
}

TEST(OpenPageAction, CallsItsHandlerAndAlwaysComparesEqual) {
    std::vector<SidebarItem> seen;
    OpenPageAction action{[&](const SidebarItem& item) { seen.push_back(item); }};
    action(SidebarItem::about());
    EXPECT_EQ(seen, std::vector<SidebarItem>{SidebarItem::about()});
    OpenPageAction none;
    none(SidebarItem::about()); // outside the main window: nothing
    EXPECT_TRUE(action == none);
}

TEST(ResolveShownPage, TableOfRequests) {
    using WM = ShownPage::WindowManagerSection;
    using MC = ShownPage::MouseCursorSection;
    const std::vector<std::pair<SidebarItem, ShownPage>> cases{
        {SidebarItem::overview(), {SidebarItem::overview()}},
        {SidebarItem::tool(ToolID::keepAwake), {SidebarItem::tool(ToolID::keepAwake)}},
        {SidebarItem::tool(ToolID::colorPicker), {SidebarItem::overview()}},
        {SidebarItem::tool(ToolID::capture), {SidebarItem::overview()}},
        {SidebarItem::tool(ToolID::windowSnapping), {SidebarItem::tool(ToolID::windowManager), WM::snapping}},
        {SidebarItem::tool(ToolID::scrollingWindows), {SidebarItem::tool(ToolID::windowManager), WM::scrolling}},
        {SidebarItem::tool(ToolID::mouseFixes),
         {SidebarItem::tool(ToolID::mouseAndCursor), std::nullopt, MC::scrolling}},
        {SidebarItem::tool(ToolID::cursorSpotlight),
         {SidebarItem::tool(ToolID::mouseAndCursor), std::nullopt, MC::cursor}},
        {SidebarItem::tool(ToolID::windowManager), {SidebarItem::tool(ToolID::windowManager)}},
        {SidebarItem::diskCleanup(DiskCleanupSection::home), {SidebarItem::tool(ToolID::diskCleanup)}},
        {SidebarItem::diskCleanup(DiskCleanupSection::duplicates),
         {SidebarItem::diskCleanup(DiskCleanupSection::duplicates)}},
        {SidebarItem::diskCleanup(DiskCleanupSection::shrink),
         {SidebarItem::tool(ToolID::fileConverter), std::nullopt, std::nullopt, true}},
    };
    for (const auto& [requested, expected] : cases)
        EXPECT_EQ(resolveShownPage(requested), expected) << requested.storedValue().toStdString();
}

} // namespace
} // namespace vantrel
