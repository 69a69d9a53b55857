#include "shell/pages/page_model.h"

#include "model/settings/app_settings.h"
#include "kit/testing/test_environment.h"
#include "kit/ui/symbols.h"
#include "shell/shell_test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::FakeToolReader;
using P = AppPermission;
using S = PermissionState;

KeyCombo combo(std::uint32_t code, std::uint64_t mods, const char* key) { return {code, mods, QString::fromUtf8(key)}; }
constexpr std::uint64_t kCmd = 0x100000, kShift = 0x20000, kCtrl = 0x40000, kOpt = 0x80000;

TEST(PermissionsModelTest, ListsPermissionsOfVisibleTools) {
    FakeToolReader dir;
    auto listed = listedPermissions(dir);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), P::camera), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), P::speech), 0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), P::batteryHelper), 1);
    dir.battery = false;
    listed = listedPermissions(dir);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), P::batteryHelper), 0);

    dir.trackpad = false;
    for (const PermissionUser& u : permissionUsers(dir, P::accessibility)) {
        EXPECT_NE(u.tool, ToolID::middleClick);
        EXPECT_FALSE(isUnreleased(u.tool));
    }
    // The shield's chip carries its own note instead of "optional".
    for (const PermissionUser& u : permissionUsers(dir, P::screenRecording))
        if (u.tool == ToolID::screenShareShield) {
            EXPECT_EQ(chipNote(u, P::screenRecording), QStringLiteral("Share Window only"));
        }
    EXPECT_EQ(allowedCount({P::accessibility, P::calendar, P::notifications},
                           {{P::accessibility, S::allowed}, {P::calendar, S::denied}}),
              1);
}

TEST(PermissionsModelTest, BadgesAndActions) {
    using A = PermissionAction;
    EXPECT_EQ(permissionBadge(P::batteryHelper, S::allowed).text, QStringLiteral("Installed"));
    EXPECT_EQ(permissionBadge(P::batteryHelper, S::unknown).text, QStringLiteral("Not installed"));
    EXPECT_EQ(permissionBadge(P::camera, S::unknown).text, QStringLiteral("Asked when first used"));
    struct Case {
        P p;
        S s;
        std::vector<A> expected;
    };
    const std::vector<Case> cases{
        {P::accessibility, S::allowed, {}},
        {P::batteryHelper, S::notAsked, {A::installInBatteryCare}},
        {P::automation, S::denied, {A::openAutomationSettings}},
        {P::accessibility, S::notAsked, {A::allow}},
        {P::calendar, S::unknown, {A::openSystemSettings}},
        {P::screenRecording, S::denied, {A::openSystemSettings, A::quitAndReopen}},
        {P::inputMonitoring, S::notAsked, {A::allow, A::quitAndReopen}},
    };
    for (const Case& c : cases) EXPECT_EQ(permissionActions(c.p, c.s), c.expected) << rawValue(c.p).toStdString();
}

ShortcutEntry entry(ToolID tool, const char* id, const char* title, std::optional<KeyCombo> current,
                    std::optional<QString> group = std::nullopt) {
    ShortcutEntry e;
    e.id = QString::fromLatin1(id);
    e.tool = tool;
    e.title = QString::fromLatin1(title);
    e.group = group;
    auto value = std::make_shared<std::optional<KeyCombo>>(current);
    e.get = [value] { return *value; };
    e.set = [value](std::optional<KeyCombo> c) { *value = c; };
    return e;
}

TEST(ShortcutsModelTest, SearchMatching) {
    const ShortcutEntry ctrlOptK = entry(ToolID::windowSnapping, "a", "Left half", combo(40, kCtrl | kOpt, "K"));
    const ShortcutEntry shiftCmd2 = entry(ToolID::keepAwake, "b", "Toggle", combo(19, kCmd | kShift, "2"));
    const ShortcutEntry commandWord = entry(ToolID::commandBar, "c", "Open command list", std::nullopt);
    struct Case {
        const ShortcutEntry* e;
        const char* search;
        bool matches;
    };
    const std::vector<Case> cases{
        {&ctrlOptK, "ctrl opt k", true},  {&ctrlOptK, "cmd", false},       {&shiftCmd2, "⌘⇧2", true},
        {&shiftCmd2, "2⇧⌘", true},        {&commandWord, "command", false}, {&commandWord, "list", true},
        {&ctrlOptK, "zzzzzz", false},     {&ctrlOptK, "  ++ ", true},      {&ctrlOptK, "left+half", true},
        {&commandWord, "⌘", false},      {&shiftCmd2, "keep awake", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shortcutMatches(*c.e, QString::fromUtf8(c.search)), c.matches) << c.search;
}

TEST(ShortcutsModelTest, BlocksSummaryAndDividers) {
    std::vector<ShortcutEntry> all{entry(ToolID::windowSnapping, "a", "Left", combo(1, kCtrl, "A"), "Halves"),
                                   entry(ToolID::windowSnapping, "b", "Right", std::nullopt, "Halves"),
                                   entry(ToolID::windowSnapping, "c", "Top", std::nullopt, "Quarters"),
                                   entry(ToolID::keepAwake, "d", "Toggle", combo(2, kCmd, "B"))};
    all[1].problem = [] { return std::optional<QString>(QStringLiteral("taken")); };
    auto blocks = shownShortcutBlocks(all, QString(), false);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].entries.size(), 3u);
    blocks = shownShortcutBlocks(all, QString(), true);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].entries[0].id, QStringLiteral("b"));

    EXPECT_EQ(shortcutSummary(all).text,
              QStringLiteral("2 shortcuts set. 1 can't be used: macOS or another app has the keys."));
    all[1].problem = nullptr;
    EXPECT_EQ(shortcutSummary(all).text, QStringLiteral("2 shortcuts set, and all of them work."));

    const std::vector<ShortcutEntry> block(all.begin(), all.begin() + 3);
    EXPECT_EQ(shortcutDivider(block, 0).heading, QStringLiteral("Halves"));
    EXPECT_TRUE(shortcutDivider(block, 1).separator);
    EXPECT_EQ(shortcutDivider(block, 2).heading, QStringLiteral("Quarters"));
    const std::vector<ShortcutEntry> oneGroup(all.begin(), all.begin() + 2);
    EXPECT_FALSE(shortcutDivider(oneGroup, 0).heading.has_value());
}

TEST(ShortcutsModelTest, RestoreAndCheck) {
    auto cleared = entry(ToolID::keepAwake, "a", "Toggle", std::nullopt);
    cleared.defaultCombo = combo(1, kCmd | kCtrl, "A");
    auto added = entry(ToolID::keepAwake, "b", "Other", combo(2, kCtrl, "B"));
    auto labelOnly = entry(ToolID::keepAwake, "c", "Third", combo(3, kCtrl, "x"));
    labelOnly.defaultCombo = combo(3, kCtrl, "X");
    int labelWrites = 0;
    labelOnly.set = [&](std::optional<KeyCombo>) { ++labelWrites; };
    restoreShortcutDefaults({cleared, added, labelOnly});
    EXPECT_EQ(cleared.get(), cleared.defaultCombo);
    EXPECT_EQ(added.get(), std::nullopt);
    EXPECT_EQ(labelWrites, 0);

    ShortcutServices services;
    services.recorderProblem = [](const KeyCombo&, const std::optional<QString>&) {
        return std::optional<QString>(QStringLiteral("system"));
    };
    const auto other = entry(ToolID::keepAwake, "o", "Stop", combo(5, kCmd | kOpt, "S"));
    const auto mine = entry(ToolID::keepAwake, "m", "Start", std::nullopt);
    EXPECT_EQ(checkShortcut(combo(5, kCmd | kOpt, "S"), mine, {other, mine}, services),
              QStringLiteral("⌥⌘S is already Keep Awake's “Stop” shortcut. Try a different one."));
    EXPECT_EQ(checkShortcut(combo(6, kCmd | kOpt, "T"), mine, {other, mine}, services), QStringLiteral("system"));
}

TEST(GeneralModelTest, ToolsOnDetail) {
    EXPECT_EQ(toolsOnDetail({}), QStringLiteral("No tools are on."));
    std::vector<ToolID> six{ToolID::notchHub,     ToolID::widgetDock,     ToolID::windowSnapping,
                            ToolID::commandBar,   ToolID::clipboardHistory, ToolID::fileShelf};
    EXPECT_FALSE(toolsOnDetail(six).contains(QStringLiteral(" and more")));
    EXPECT_TRUE(toolsOnDetail(six).startsWith(QStringLiteral("6 on: Notch Hub, ")));
    six.push_back(ToolID::keepAwake);
    EXPECT_TRUE(toolsOnDetail(six).contains(QStringLiteral(" and more. Each can be turned on again")));
    EXPECT_FALSE(toolsOnDetail(six).contains(info(ToolID::keepAwake).name));
}

TEST(GeneralModelTest, MenuTiles) {
    FakeToolReader dir;
    AppSettings settings;
    EXPECT_EQ(currentMenuTiles(settings, dir),
              (std::vector<ToolID>{ToolID::keepAwake, ToolID::windowSnapping, ToolID::clipboardHistory,
                                   ToolID::keyboardSounds, ToolID::cursorSpotlight, ToolID::notchHub}));
    auto next = toggledMenuTiles(currentMenuTiles(settings, dir), ToolID::notchHub, false);
    EXPECT_EQ(next.size(), 5u);
    next = toggledMenuTiles(next, ToolID::audioSwitcher, true);
    EXPECT_EQ(next.back(), ToolID::audioSwitcher);

    settings.menuTiles = std::vector<ToolID>{ToolID::middleClick, ToolID::colorPicker, ToolID::batteryCare,
                                             ToolID::keepAwake};
    dir.trackpad = false;
    EXPECT_EQ(currentMenuTiles(settings, dir), (std::vector<ToolID>{ToolID::keepAwake}));

    const auto candidates = menuTileCandidates(dir);
    EXPECT_EQ(candidates.front(), ToolID::notchHub);
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), ToolID::windowManager), 0);
    EXPECT_EQ(std::count(candidates.begin(), candidates.end(), ToolID::windowSnapping), 1);

    const auto more = moreMenuTools(dir);
    EXPECT_EQ(std::count(more.begin(), more.end(), ToolID::windowManager), 0);
    EXPECT_EQ(std::count(more.begin(), more.end(), ToolID::mouseFixes), 1);
}

TEST(GeneralModelTest, Texts) {
    EXPECT_EQ(loginDetail(QStringLiteral("boom"), true), QStringLiteral("boom"));
    EXPECT_TRUE(loginDetail(std::nullopt, true).startsWith(QStringLiteral("Waiting for you")));
    EXPECT_TRUE(dataRowDetail(std::nullopt).contains(QStringLiteral(": … in Application Support")));
    const QDateTime now(QDate(2026, 12, 17), QTime(12, 0));
    EXPECT_EQ(lastCheckText(std::nullopt, now), QStringLiteral("Not checked yet."));
    EXPECT_EQ(lastCheckText(now.addSecs(-3 * 3600), now), QStringLiteral("Last checked 3 hours ago."));
    EXPECT_EQ(lastCheckText(now.addDays(-1), now), QStringLiteral("Last checked yesterday."));
}

TEST(AboutModelTest, PowerRowsVersionAndCredits) {
    EXPECT_EQ(powerRowTools(ToolPower::sees), (std::vector<ToolID>{ToolID::cursorSpotlight}));
    const auto cares = powerRowTools(ToolPower::cares);
    for (ToolID t : {ToolID::menuBarOrganizer, ToolID::menuBarStats}) EXPECT_EQ(std::count(cares.begin(), cares.end(), t), 0);
    const auto moves = powerRowTools(ToolPower::moves);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), ToolID::windowSnapping), 0);

    EXPECT_EQ(versionLine({}), QStringLiteral("Version 1.0 (1)"));
    EXPECT_EQ(versionLine({{"CFBundleShortVersionString", "1.1"}, {"CFBundleVersion", 7}}),
              QStringLiteral("Version 1.1 (1)"));

    const QString dir = vantrel::testing::makeTempDir(QStringLiteral("credits"));
    EXPECT_EQ(loadCredits(CreditsKind::keyboardSounds, dir).text, QString::fromUtf8(kCreditsMissingText));
    EXPECT_EQ(loadCredits(CreditsKind::keyboardSounds, dir).title, QStringLiteral("Keyboard Sound Credits"));
    auto write = [](const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(dir + "/THIRD_PARTY_NOTICES.md", "outer");
    EXPECT_EQ(loadCredits(CreditsKind::notices, dir).text, QStringLiteral("outer"));
    write(dir + "/Bundled/THIRD_PARTY_NOTICES.md", "bundled");
    EXPECT_EQ(loadCredits(CreditsKind::notices, dir).text, QStringLiteral("bundled"));
}

TEST(WelcomeModelTest, OfferedToolsAndNeededPermissions) {
    FakeToolReader dir;
    const auto offered = welcomeOfferedTools(dir);
    EXPECT_EQ(offered, (std::vector<ToolID>{ToolID::commandBar, ToolID::notchHub, ToolID::windowSnapping,
                                            ToolID::windowSwitcher, ToolID::appHotkeys, ToolID::mouseFixes,
                                            ToolID::gestures, ToolID::keyboardSounds, ToolID::clipboardHistory,
                                            ToolID::textSnippets, ToolID::fileShelf, ToolID::keepAwake}));
    dir.trackpad = false;
    EXPECT_EQ(welcomeOfferedTools(dir).size(), offered.size() - 1);

    EXPECT_TRUE(welcomeNeededPermissions(dir, {ToolID::keepAwake, ToolID::fileShelf}).empty());
    const std::set<ToolID> chosen{ToolID::windowSnapping, ToolID::windowSwitcher, ToolID::keyboardSounds};
    EXPECT_EQ(welcomeNeededPermissions(dir, chosen), (std::vector<P>{P::accessibility, P::inputMonitoring}));
    EXPECT_EQ(welcomePermissionLine(dir, chosen, P::accessibility),
              QStringLiteral("For ") + joinedList({QStringLiteral("Window Snapping"), QStringLiteral("Window Switcher")}));

    auto state = [](P p) { return p == P::inputMonitoring ? S::allowed : S::notAsked; };
    EXPECT_FALSE(welcomeShowsRestartNote({P::accessibility, P::inputMonitoring}, state));
    EXPECT_TRUE(welcomeShowsRestartNote({P::inputMonitoring}, [](P) { return S::unknown; }));

    EXPECT_EQ(commandBarCardText(combo(49, kCtrl | kOpt | kCmd, "Space")),
              QStringLiteral("Press ⌃⌥⌘Space in any app and type: an app, \"timer 25\", \"awake 1h\"…"));
}

// Power rows and permission badges show drawn symbols, never the lettered fallback.
TEST(PageModelSymbols, PowersAndBadgesHaveDrawnSymbols) {
    for (ToolPower power : allPowers()) EXPECT_TRUE(hasDrawnSymbol(powerSymbol(power))) << powerSymbol(power).toStdString();
    for (P permission : allAppPermissions())
        for (S state : {S::allowed, S::denied, S::notAsked, S::unknown}) {
            const QString symbol = permissionBadge(permission, state).symbol;
            EXPECT_TRUE(hasDrawnSymbol(symbol)) << symbol.toStdString();
        }
}

} // namespace
} // namespace vantrel
