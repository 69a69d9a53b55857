#include "model/settings/app_settings_store.h"

#include <gtest/gtest.h>

#include "platform/core/user_defaults.h"

namespace vantrel {
namespace {

using T = ToolID;

struct StoreFixture : ::testing::Test {
    MemoryUserDefaults defaults;
    std::vector<bool> dockCalls;
    std::vector<AppAppearance> appearanceCalls;

    std::unique_ptr<AppSettingsStore> make(AppSettings initial = {}) {
        auto store = std::make_unique<AppSettingsStore>(defaults, std::move(initial));
        store->setApplyDockIcon([this](bool shows) { dockCalls.push_back(shows); });
        store->setApplyAppearance([this](AppAppearance a) { appearanceCalls.push_back(a); });
        return store;
    }
};

TEST_F(StoreFixture, EqualValueWritesAndPublishesNothing) {
    auto store = make();
    int published = 0;
    QObject::connect(store.get(), &AppSettingsStore::changed, [&] { ++published; });
    store->setSettings(AppSettings{});
    store->setMenuTool(T::keepAwake, true); // already shown
    EXPECT_EQ(published, 0);
    EXPECT_EQ(defaults.writeCount(), 0);
    EXPECT_TRUE(dockCalls.empty());
    EXPECT_TRUE(appearanceCalls.empty());
}

TEST_F(StoreFixture, WriteSavesPublishesAndAppliesOnlyWhatChanged) {
    auto store = make();
    int published = 0;
    QObject::connect(store.get(), &AppSettingsStore::changed, [&] { ++published; });

    AppSettings next = store->settings();
    next.welcomeShown = true;
    store->setSettings(next);
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(AppSettings::load(defaults).welcomeShown);
    EXPECT_TRUE(dockCalls.empty());
    EXPECT_TRUE(appearanceCalls.empty());

    next.showsDockIcon = false;
    store->setSettings(next);
    EXPECT_EQ(dockCalls, std::vector<bool>{false});
    next.showsDockIcon = true;
    store->setSettings(next);
    EXPECT_EQ(dockCalls, (std::vector<bool>{false, true}));

    next.appearance = AppAppearance::dark;
    store->setSettings(next);
    EXPECT_EQ(appearanceCalls, std::vector<AppAppearance>{AppAppearance::dark});
    EXPECT_EQ(dockCalls.size(), 2u);
    EXPECT_EQ(published, 4);
    EXPECT_EQ(AppSettings::load(defaults), store->settings());
}

TEST_F(StoreFixture, ObserversSeeTheSavedValue) {
    auto store = make();
    AppSettings seen;
    QObject::connect(store.get(), &AppSettingsStore::changed,
                     [&] { seen = AppSettings::load(defaults); });
    AppSettings next;
    next.appearance = AppAppearance::light;
    store->setSettings(next);
    EXPECT_EQ(seen, next);
}

TEST_F(StoreFixture, UnsetHooksDoNothing) {
    AppSettingsStore store(defaults, AppSettings{});
    AppSettings next;
    next.showsDockIcon = false;
    next.appearance = AppAppearance::dark;
    store.setSettings(next);
    store.applyDockIcon();
    store.applyAppearance();
    EXPECT_EQ(store.settings(), next);
}

TEST_F(StoreFixture, ExplicitApplyPassesCurrentValues) {
    AppSettings initial;
    initial.appearance = AppAppearance::light;
    initial.showsDockIcon = false;
    auto store = make(initial);
    store->applyAppearance();
    store->applyDockIcon();
    EXPECT_EQ(appearanceCalls, std::vector<AppAppearance>{AppAppearance::light});
    EXPECT_EQ(dockCalls, std::vector<bool>{false});
}

TEST_F(StoreFixture, SetMenuToolHidesOnceAndShowsAgain) {
    auto store = make();
    store->setMenuTool(T::keepAwake, false);
    store->setMenuTool(T::keepAwake, false);
    EXPECT_EQ(store->settings().hiddenMenuTools, std::set<ToolID>{T::keepAwake});
    store->setMenuTool(T::keepAwake, true);
    EXPECT_TRUE(store->settings().hiddenMenuTools.empty());
}

TEST_F(StoreFixture, DefaultFavourites) {
    auto store = make();
    const std::vector<ToolID> expected{T::notchHub, T::clipboardHistory, T::windowManager, T::capture};
    EXPECT_EQ(store->favourites(), expected);
    EXPECT_EQ(store->favouritesInCatalogueOrder(),
              (std::vector<ToolID>{T::capture, T::notchHub, T::windowManager, T::clipboardHistory}));
    EXPECT_TRUE(store->isFavourite(T::scrollingWindows));
    EXPECT_FALSE(store->isFavourite(T::keepAwake));
}

TEST_F(StoreFixture, ToggleFavouriteFromDefaults) {
    struct Case {
        ToolID toggled;
        std::vector<ToolID> stored;
    };
    const Case cases[] = {
        {T::cursorSpotlight, {T::notchHub, T::clipboardHistory, T::windowManager, T::capture, T::mouseAndCursor}},
        {T::windowSnapping, {T::notchHub, T::clipboardHistory, T::capture}},
        {T::keepAwake, {T::notchHub, T::clipboardHistory, T::windowManager, T::capture, T::keepAwake}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.toggled).toStdString());
        auto store = make();
        store->toggleFavourite(c.toggled);
        EXPECT_EQ(store->settings().favouriteTools, c.stored);
        EXPECT_EQ(AppSettings::load(defaults).favouriteTools, c.stored);
    }
}

TEST_F(StoreFixture, PartsCountAsTheirParentPage) {
    for (ToolID toggled : {T::scrollingWindows, T::windowManager}) {
        AppSettings initial;
        initial.favouriteTools = std::vector<ToolID>{T::scrollingWindows, T::windowManager};
        auto store = make(initial);
        EXPECT_EQ(store->favourites(), (std::vector<ToolID>{T::windowManager, T::windowManager}));
        EXPECT_EQ(store->favouritesInCatalogueOrder(), std::vector<ToolID>{T::windowManager});
        store->toggleFavourite(toggled);
        EXPECT_EQ(store->settings().favouriteTools, std::vector<ToolID>{});
        // Present from now on, even when empty: the defaults don't come back.
        EXPECT_TRUE(store->favourites().empty());
    }
}

} // namespace
} // namespace vantrel
