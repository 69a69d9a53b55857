#include "menubar/menu_bar_tile.h"

#include "kit/ui/view_test_support.h"
#include "menubar/menubar_test_support.h"

namespace vantrel {
namespace {

using T = ToolID;

struct TileTest : testing::MenuBarFixture {
    std::vector<ToolID> shown(const std::optional<std::vector<ToolID>>& chosen) {
        return MenuBarTile::shownTools(chosen, *directory);
    }
};

TEST_F(TileTest, NoStoreMeansNoTile) {
    EXPECT_TRUE(shown(std::nullopt).empty());
    EXPECT_TRUE(shown(std::vector<ToolID>{T::keepAwake, T::notchHub}).empty());
}

TEST_F(TileTest, DefaultListIsCutToSix) {
    addEveryTool();
    EXPECT_EQ(shown(std::nullopt), (std::vector<ToolID>{T::keepAwake, T::windowSnapping, T::clipboardHistory,
                                                        T::keyboardSounds, T::cursorSpotlight, T::notchHub}));
}

TEST_F(TileTest, ChosenListsAreFiltered) {
    addEveryTool();
    trackpad = false;
    struct Case {
        const char* name;
        std::vector<ToolID> chosen;
        std::vector<ToolID> expected;
    } cases[] = {
        {"empty list stays empty", {}, {}},
        {"tools without a switch", {T::batteryCare, T::diskCleanup}, {}},
        {"no trackpad skips middle click", {T::middleClick, T::keepAwake}, {T::keepAwake}},
        {"held-back tool skipped", {T::menuBarStats, T::capture, T::hyperKey}, {T::hyperKey}},
        {"seven keep six",
         {T::keepAwake, T::notchHub, T::hyperKey, T::fileShelf, T::autoQuit, T::commandBar, T::widgetDock},
         {T::keepAwake, T::notchHub, T::hyperKey, T::fileShelf, T::autoQuit, T::commandBar}},
        {"user order kept", {T::autoQuit, T::keepAwake}, {T::autoQuit, T::keepAwake}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.chosen), c.expected) << c.name;
}

TEST_F(TileTest, TrackpadBringsMiddleClickBack) {
    addEveryTool();
    std::vector<ToolID> chosen{T::middleClick, T::keepAwake};
    EXPECT_EQ(shown(chosen), (std::vector<ToolID>{T::keepAwake}));
    trackpad = true;
    directory->trackpadsChanged();
    EXPECT_EQ(shown(chosen), (std::vector<ToolID>{T::middleClick, T::keepAwake}));
}

TEST_F(TileTest, StateReadsSwitchSummaryAndIssue) {
    add(T::keepAwake, true);
    auto on = MenuBarTileState::of(T::keepAwake, *directory);
    EXPECT_TRUE(on.isOn);
    EXPECT_EQ(on.name, info(T::keepAwake).name);
    EXPECT_EQ(on.summary, "On");
    EXPECT_FALSE(on.needsAttention);
    EXPECT_EQ(on.accessibleHint(), "Turns it off");
    EXPECT_EQ(on.accessibleName(), info(T::keepAwake).name + ", On");
    EXPECT_EQ(on.openTitle(), "Open " + info(T::keepAwake).name);

    add(T::cursorSpotlight, true, [](ToolHooks& h) {
        h.showsKeystrokes = [] { return true; };
        h.keysNeedPermission = [] { return true; };
    });
    auto issue = MenuBarTileState::of(T::cursorSpotlight, *directory);
    EXPECT_TRUE(issue.needsAttention);
    EXPECT_EQ(issue.summary, "Showing keys needs Input Monitoring");

    stores[T::keepAwake]->on = false;
    auto off = MenuBarTileState::of(T::keepAwake, *directory);
    EXPECT_EQ(off.summary, "Off");
    EXPECT_EQ(off.accessibleHint(), "Turns it on");
}

TEST_F(TileTest, SwitchTogglesTheToolAndChevronOpensThePage) {
    auto& store = add(T::keepAwake, false);
    int opened = 0;
    MenuBarTile tile(T::keepAwake, [&] { ++opened; }, *directory);
    vantrel::testing::showAt(&tile, 180);
    vantrel::testing::click(tile.switchButton());
    EXPECT_TRUE(store.on);
    EXPECT_EQ(store.switchedOn, 1);
    EXPECT_EQ(opened, 0);
    // The tile is drawn once per state; a second click reads the store anew.
    vantrel::testing::click(tile.switchButton());
    EXPECT_FALSE(store.on);
    vantrel::testing::click(tile.openButton());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(tile.openButton()->toolTip(), "Open " + info(T::keepAwake).name);
}

} // namespace
} // namespace vantrel
