#include "shell/shell_model.h"

#include "model/settings/app_settings_store.h"
#include "platform/core/user_defaults.h"
#include "shell/shell_environment.h"
#include "shell/shell_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::FakeToolReader;
using testing::permissionIssue;
using testing::problemIssue;
using testing::shortcutIssue;

TEST(ShellModelTest, ListedToolsFollowTrackpadBatteryAndParts) {
    FakeToolReader dir;
    dir.trackpad = false;
    dir.battery = false;
    EXPECT_EQ(listedTools(dir, ToolCategory::keyboardAndTrackpad),
              (std::vector<ToolID>{ToolID::keyboardSounds, ToolID::keyboardCleanMode, ToolID::mouseAndCursor,
                                   ToolID::hyperKey}));
    EXPECT_EQ(listedTools(dir, ToolCategory::privacyAndPower),
              (std::vector<ToolID>{ToolID::screenShareShield, ToolID::keepAwake, ToolID::autoQuit}));
    EXPECT_EQ(listedTools(dir, ToolCategory::notchAndMenuBar), (std::vector<ToolID>{ToolID::notchHub, ToolID::widgetDock}));
    EXPECT_TRUE(listedTools(dir, ToolCategory::capture).empty());
    dir.trackpad = true;
    EXPECT_EQ(listedTools(dir, ToolCategory::keyboardAndTrackpad).size(), 6u);

    const auto categories = listedCategories(dir);
    EXPECT_EQ(categories.size(), 7u);
    EXPECT_EQ(std::count(categories.begin(), categories.end(), ToolCategory::capture), 0);
}

TEST(ShellModelTest, FavouritesAreListedToolsInCatalogueOrder) {
    FakeToolReader dir;
    MemoryUserDefaults defaults;
    AppSettingsStore store(defaults, AppSettings{});
    EXPECT_EQ(listedFavourites(dir, store),
              (std::vector<ToolID>{ToolID::notchHub, ToolID::windowManager, ToolID::clipboardHistory}));

    AppSettings s;
    s.favouriteTools = std::vector<ToolID>{ToolID::middleClick, ToolID::windowSnapping, ToolID::batteryCare,
                                           ToolID::windowManager, ToolID::colorPicker};
    store.setSettings(s);
    dir.trackpad = false;
    dir.battery = false;
    EXPECT_EQ(listedFavourites(dir, store), (std::vector<ToolID>{ToolID::windowManager}));
    dir.trackpad = true;
    EXPECT_EQ(listedFavourites(dir, store), (std::vector<ToolID>{ToolID::windowManager, ToolID::middleClick}));
}

TEST(ShellModelTest, AttentionDots) {
    FakeToolReader dir;
    EXPECT_EQ(settingsAttentionText(dir), std::nullopt);
    dir.addIssue(permissionIssue(ToolID::windowSnapping, AppPermission::accessibility));
    dir.addIssue(permissionIssue(ToolID::windowSwitcher, AppPermission::accessibility));
    EXPECT_EQ(settingsAttentionText(dir), QStringLiteral("1 permission is missing"));
    dir.addIssue(permissionIssue(ToolID::windowSwitcher, AppPermission::screenRecording));
    dir.addIssue(shortcutIssue(ToolID::clipboardHistory));
    EXPECT_EQ(settingsAttentionText(dir), QStringLiteral("2 permissions are missing"));

    // A grouping page shows its parts' issues; a closed category the first tool's.
    EXPECT_EQ(attentionText(dir, ToolID::windowManager), dir.issues(ToolID::windowSnapping).front().text);
    EXPECT_EQ(categoryAttentionText(dir, listedTools(dir, ToolCategory::windows)),
              dir.issues(ToolID::windowSnapping).front().text);
    EXPECT_EQ(attentionText(dir, ToolID::keepAwake), std::nullopt);
    EXPECT_TRUE(attentionText(dir, ToolID::clipboardHistory).has_value());
}

TEST(ShellModelTest, AttentionHeaderCountsTools) {
    std::vector<ToolIssue> issues{permissionIssue(ToolID::keyboardSounds, AppPermission::inputMonitoring),
                                   shortcutIssue(ToolID::keyboardSounds), problemIssue(ToolID::keyboardSounds, "x")};
    EXPECT_EQ(attentionToolCount(issues), 1);
    EXPECT_EQ(attentionHeaderText(3), QStringLiteral("3 tools need your attention"));
}

TEST(ShellModelTest, IssueActionsByKindAndState) {
    using A = IssueAction;
    using S = PermissionState;
    struct Case {
        ToolIssue issue;
        std::optional<S> state;
        std::vector<A> expected;
    };
    const std::vector<Case> cases{
        {problemIssue(ToolID::autoQuit, "x"), std::nullopt, {}},
        {shortcutIssue(ToolID::autoQuit), std::nullopt, {A::reviewShortcuts}},
        {permissionIssue(ToolID::batteryCare, AppPermission::batteryHelper), S::denied, {A::installHelper}},
        {permissionIssue(ToolID::windowSwitcher, AppPermission::screenRecording), S::denied,
         {A::openSystemSettings, A::quitAndReopen}},
        {permissionIssue(ToolID::windowSwitcher, AppPermission::screenRecording), S::notAsked, {A::allow}},
        {permissionIssue(ToolID::keyboardSounds, AppPermission::inputMonitoring), std::nullopt, {A::allow}},
        {permissionIssue(ToolID::windowSwitcher, AppPermission::accessibility), S::denied, {A::allow}},
    };
    for (const Case& c : cases) EXPECT_EQ(issueActions(c.issue, c.state), c.expected) << c.issue.id().toStdString();
    EXPECT_EQ(relaunchHelp(AppPermission::screenRecording),
              QStringLiteral("macOS applies Screen & System Audio Recording after Vantrel starts again"));
}

TEST(ShellModelTest, QuickActions) {
    FakeToolReader dir;
    EXPECT_EQ(quickActionCardCount(dir), 1);
    QuickActionServices services;
    bool on = false;
    services.keepAwakeIsOn = [&] { return on; };
    auto cards = quickActionCards(dir, services);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].title, QStringLiteral("Keep Mac awake"));
    EXPECT_EQ(cards[0].detail, QStringLiteral("Choose duration"));
    on = true;
    cards = quickActionCards(dir, services);
    EXPECT_EQ(cards[0].title, QStringLiteral("Turn off Keep Awake"));
    EXPECT_EQ(cards[0].detail, QStringLiteral("On"));
    services.keepAwakeHoldSummary = [] { return std::optional<QString>(QStringLiteral("Until 17:00")); };
    EXPECT_EQ(quickActionCards(dir, services)[0].detail, QStringLiteral("Until 17:00"));

    QStringList titles;
    for (auto m : keepAwakeDurations()) titles << keepAwakeDurationTitle(m);
    EXPECT_EQ(titles, (QStringList{"15 Minutes", "30 Minutes", "1 Hour", "2 Hours", "5 Hours", "Until I Turn It Off"}));
    EXPECT_EQ(keepAwakeDurationTitle(1), QStringLiteral("1 Minute"));
    EXPECT_EQ(keepAwakeDurationTitle(90), QStringLiteral("1 Hour"));
}

} // namespace
} // namespace vantrel
