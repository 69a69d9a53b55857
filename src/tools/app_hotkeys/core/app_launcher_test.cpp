#include "tools/app_hotkeys/core/app_launcher.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/apps/sim_launch_services.h"
#include "platform/windows/sim_windows.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Kind = HotkeyOutcome::Kind;

constexpr std::int32_t kFinder = 100;
constexpr std::int32_t kMenuApp = 101;
constexpr std::int32_t kOwn = 555;

struct Launch {
    VirtualMainLoop loop;
    SimWindows ws{loop};
    SimLaunchServices ls{loop, ws};
    std::map<QString, Resolution> resolutions; // by bundle identifier; default: found at /Apps/<id>.app
    std::unique_ptr<AppLauncher> launcher;
    int selfActivations = 0;

    Launch() {
        SimWindows::AppSpec finder{.pid = kFinder, .name = "Finder", .bundleIdentifier = "com.apple.finder"};
        finder.bundlePath = QStringLiteral("/System/Finder.app");
        ws.addApp(finder);
        ws.addApp({.pid = kMenuApp, .name = "Menu Thing", .bundleIdentifier = "com.example.menu",
                   .policy = ActivationPolicy::accessory});
        ws.activate(kFinder);
        AppLauncher::Services s;
        s.loop = &loop;
        s.workspace = &ws;
        s.launchServices = &ls;
        s.ownProcessId = kOwn;
        s.activateSelf = [this] { ++selfActivations; };
        s.resolve = [this](const AppTarget& t, std::function<void(Resolution)> done) {
            const auto it = resolutions.find(t.bundleID);
            const Resolution r = it != resolutions.end() ? it->second : Resolution::found(pathOf(t.bundleID));
            loop.post([done, r] { done(r); });
        };
        launcher = std::make_unique<AppLauncher>(std::move(s));
    }
    static QString pathOf(const QString& id) { return QStringLiteral("/Apps/") + id + QStringLiteral(".app"); }
    void registerApp(const QString& id, const QString& name, SimLaunchServices::LaunchBehaviour b = {}) {
        ls.addEntry({id, pathOf(id), name, b});
    }
    std::int32_t runningApp(const QString& id, const QString& name, bool hidden = false) {
        static std::int32_t next = 200;
        SimWindows::AppSpec spec{.pid = next++, .name = name, .bundleIdentifier = id, .hidden = hidden};
        spec.bundlePath = pathOf(id);
        ws.addApp(spec);
        return spec.pid;
    }
    AppBinding binding(const QString& id, const QString& name, HotkeyBehavior behavior = HotkeyBehavior::openOrFocus) {
        AppBinding b;
        b.target = {id, pathOf(id), name, std::nullopt};
        b.behavior = behavior;
        return b;
    }
    // Starts a press; the outcome lands in the returned slot.
    std::shared_ptr<std::optional<HotkeyOutcome>> press(const AppBinding& b) {
        auto slot = std::make_shared<std::optional<HotkeyOutcome>>();
        launcher->run(b, [slot](HotkeyOutcome o) { *slot = o; });
        return slot;
    }
    HotkeyOutcome pressAndWait(const AppBinding& b, double seconds = 15) {
        auto slot = press(b);
        loop.runPending();
        for (double t = 0; t < seconds && !*slot; t += 0.01) loop.advance(0.01);
        EXPECT_TRUE(slot->has_value());
        return slot->value_or(HotkeyOutcome::of(Kind::missing));
    }
    std::optional<std::int32_t> front() const { return ws.frontmostProcessId(); }
};

TEST(HotkeyOutcome, SaysEachOutcomeInOneSentence) {
    const QString app = QStringLiteral("Safari");
    const std::vector<std::pair<HotkeyOutcome, QString>> cases = {
        {HotkeyOutcome::of(Kind::opened), "Opened Safari"},
        {HotkeyOutcome::of(Kind::broughtForward), "Brought Safari forward"},
        {HotkeyOutcome::of(Kind::alreadyInFront), "Safari was already in front"},
        {HotkeyOutcome::of(Kind::hidden), "Hid Safari"},
        {HotkeyOutcome::of(Kind::wentBack, "Finder"), "Went back to Finder"},
        {HotkeyOutcome::of(Kind::nothingToGoBackTo), "The app you were in before isn't open any more"},
        {HotkeyOutcome::of(Kind::stillOpening), "Safari is still opening"},
        {HotkeyOutcome::of(Kind::openedBehind), "Opened Safari behind the app you switched to"},
        {HotkeyOutcome::of(Kind::launchFailed, "it quit while opening"), "Safari didn't open: it quit while opening"},
        {HotkeyOutcome::of(Kind::missing), "Safari can't be found. It may have been moved or deleted."},
        {HotkeyOutcome::of(Kind::ambiguous), "There's more than one copy of Safari. Choose which one to open."},
        {HotkeyOutcome::of(Kind::notConfirmed), "macOS didn't bring Safari forward."},
    };
    for (const auto& [outcome, sentence] : cases) EXPECT_EQ(outcome.message(app), sentence);
    EXPECT_EQ(launchFailureReason(QStringLiteral(" The File Is Damaged. "), QStringLiteral("x")), QStringLiteral("the file is damaged"));
    EXPECT_EQ(launchFailureReason(QString(), QStringLiteral("Couldn't launch...")), QStringLiteral("couldn't launch"));
}

TEST(AppLauncher, LaunchesBehindThenBringsForwardAndRemembersWhereTheUserWas) {
    Launch l;
    l.registerApp(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), {.delay = 0.5});
    const auto b = l.binding(QStringLiteral("com.example.notes"), QStringLiteral("Notes"));
    EXPECT_EQ(l.pressAndWait(b), HotkeyOutcome::of(Kind::opened));
    ASSERT_EQ(l.ls.openRequests().size(), 1u);
    EXPECT_FALSE(l.ls.openRequests()[0].activates); // launched behind
    EXPECT_EQ(l.ws.workspaceApp(*l.front())->bundleIdentifier, QStringLiteral("com.example.notes"));
    EXPECT_EQ(l.launcher->previous.at(QStringLiteral("com.example.notes")).pid, kFinder);
    EXPECT_TRUE(l.launcher->opening.empty());
}

TEST(AppLauncher, ASecondPressWhileOpeningIsStillOpeningAndTheFirstEndsBehind) {
    Launch l;
    l.registerApp(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), {.delay = 1.0});
    const auto b = l.binding(QStringLiteral("com.example.notes"), QStringLiteral("Notes"));
    auto first = l.press(b);
    l.loop.runPending();
    l.loop.advance(0.3);
    EXPECT_TRUE(l.launcher->opening.contains(QStringLiteral("com.example.notes")));
    EXPECT_EQ(l.pressAndWait(b, 0.1), HotkeyOutcome::of(Kind::stillOpening));
    l.loop.advance(2);
    EXPECT_EQ(*first, HotkeyOutcome::of(Kind::openedBehind));
    EXPECT_EQ(l.front(), kFinder);
    EXPECT_TRUE(l.launcher->opening.empty());
}

TEST(AppLauncher, APauseMidLaunchLeavesTheAppBehind) {
    Launch l;
    l.registerApp(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), {.delay = 1.0});
    auto first = l.press(l.binding(QStringLiteral("com.example.notes"), QStringLiteral("Notes")));
    l.loop.runPending();
    l.loop.advance(0.5);
    l.launcher->cancelInFlight();
    EXPECT_TRUE(l.launcher->opening.empty());
    l.loop.advance(2);
    EXPECT_EQ(*first, HotkeyOutcome::of(Kind::openedBehind));
    EXPECT_EQ(l.front(), kFinder);
}

TEST(AppLauncher, EndsLaunchesThatFail) {
    struct Case {
        const char* what;
        SimLaunchServices::LaunchBehaviour behaviour;
        HotkeyOutcome expected;
    };
    const std::vector<Case> cases = {
        {"refused with a reason", {.fails = "The application is damaged."},
         HotkeyOutcome::of(Kind::launchFailed, "the application is damaged")},
        {"quits while launching", {.quitsWhileLaunching = true}, HotkeyOutcome::of(Kind::launchFailed, "it quit while opening")},
        {"never takes the front", {.ignoresActivation = true}, HotkeyOutcome::of(Kind::notConfirmed)},
    };
    for (const Case& c : cases) {
        Launch l;
        l.registerApp(QStringLiteral("com.example.notes"), QStringLiteral("Notes"), c.behaviour);
        EXPECT_EQ(l.pressAndWait(l.binding(QStringLiteral("com.example.notes"), QStringLiteral("Notes"))), c.expected) << c.what;
        EXPECT_TRUE(l.launcher->opening.empty()) << c.what;
        EXPECT_FALSE(l.launcher->previous.contains(QStringLiteral("com.example.notes"))) << c.what;
    }
}

TEST(AppLauncher, BringsARunningAppForwardWithinOnePoll) {
    Launch l;
    const auto pid = l.runningApp(QStringLiteral("com.example.mail"), QStringLiteral("Mail"), /*hidden=*/true);
    auto slot = l.press(l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail")));
    l.loop.runPending();
    l.loop.advance(AppLauncher::kPollInterval);
    EXPECT_EQ(*slot, HotkeyOutcome::of(Kind::broughtForward));
    EXPECT_EQ(l.front(), pid);
    EXPECT_FALSE(l.ws.workspaceApp(pid)->hidden);
    EXPECT_TRUE(l.ls.openRequests().empty());
}

TEST(AppLauncher, AnAppIgnoringActivationGetsTheReopenThenIsNotConfirmed) {
    Launch l;
    SimWindows::AppSpec stubborn{.pid = 300, .name = "Stubborn", .bundleIdentifier = "com.example.stubborn"};
    stubborn.ignoresActivation = true;
    l.ws.addApp(stubborn);
    auto slot = l.press(l.binding(QStringLiteral("com.example.stubborn"), QStringLiteral("Stubborn")));
    l.loop.runPending();
    l.loop.advance(AppLauncher::kBringForwardWait + 0.01);
    EXPECT_FALSE(slot->has_value());
    ASSERT_EQ(l.ls.openRequests().size(), 1u); // the Launch Services fallback
    EXPECT_TRUE(l.ls.openRequests()[0].activates);
    l.loop.advance(AppLauncher::kReopenWait);
    EXPECT_EQ(*slot, HotkeyOutcome::of(Kind::notConfirmed));
}

TEST(AppLauncher, InFrontEachBehaviourDoesItsOwnThing) {
    Launch l;
    const auto mail = l.runningApp(QStringLiteral("com.example.mail"), QStringLiteral("Mail"));
    l.ws.activate(mail);
    EXPECT_EQ(l.pressAndWait(l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail"))),
              HotkeyOutcome::of(Kind::alreadyInFront));
    EXPECT_TRUE(l.ls.openRequests().empty());

    const auto hide = l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail"), HotkeyBehavior::toggleHide);
    EXPECT_EQ(l.pressAndWait(hide), HotkeyOutcome::of(Kind::hidden));
    EXPECT_TRUE(l.ws.workspaceApp(mail)->hidden);
    EXPECT_EQ(l.pressAndWait(hide), HotkeyOutcome::of(Kind::broughtForward));
    EXPECT_EQ(l.front(), mail);
}

TEST(AppLauncher, GoesBackAndDropsAStalePreviousApp) {
    Launch l;
    const auto mail = l.runningApp(QStringLiteral("com.example.mail"), QStringLiteral("Mail"));
    const auto back = l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail"), HotkeyBehavior::returnToPrevious);
    // Reached by a click: nothing to go back to.
    l.ws.activate(mail);
    EXPECT_EQ(l.pressAndWait(back), HotkeyOutcome::of(Kind::nothingToGoBackTo));

    l.ws.activate(kFinder);
    EXPECT_EQ(l.pressAndWait(back), HotkeyOutcome::of(Kind::broughtForward));
    EXPECT_EQ(l.pressAndWait(back), HotkeyOutcome::of(Kind::wentBack, "Finder"));
    EXPECT_EQ(l.front(), kFinder);
    // The entry stays: the same shortcut toggles.
    EXPECT_EQ(l.pressAndWait(back), HotkeyOutcome::of(Kind::broughtForward));

    l.ws.quitApp(kFinder);
    EXPECT_EQ(l.pressAndWait(back), HotkeyOutcome::of(Kind::nothingToGoBackTo));
    EXPECT_FALSE(l.launcher->previous.contains(QStringLiteral("com.example.mail")));
}

// Mend: a process id now held by another app is not the app the user came from.
TEST(AppLauncher, APidTakenOverByAnotherAppIsNothingToGoBackTo) {
    Launch l;
    const auto mail = l.runningApp(QStringLiteral("com.example.mail"), QStringLiteral("Mail"));
    l.ws.activate(mail);
    l.launcher->previous[QStringLiteral("com.example.mail")] = {kFinder, QStringLiteral("Finder"), QStringLiteral("com.apple.old")};
    const auto back = l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail"), HotkeyBehavior::returnToPrevious);
    EXPECT_EQ(l.pressAndWait(back), HotkeyOutcome::of(Kind::nothingToGoBackTo));
    EXPECT_EQ(l.front(), mail);
    EXPECT_TRUE(l.launcher->previous.empty());
}

TEST(AppLauncher, GoingBackToThisAppActivatesItDirectly) {
    Launch l;
    const auto mail = l.runningApp(QStringLiteral("com.example.mail"), QStringLiteral("Mail"));
    l.ws.activate(mail);
    l.launcher->previous[QStringLiteral("com.example.mail")] = {kOwn, QStringLiteral("Vantrel"), QStringLiteral("com.vantrel.Vantrel")};
    EXPECT_EQ(l.pressAndWait(l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail"), HotkeyBehavior::returnToPrevious)),
              HotkeyOutcome::of(Kind::wentBack, "Vantrel"));
    EXPECT_EQ(l.selfActivations, 1);
}

TEST(AppLauncher, NothingIsRememberedWhenAMenuBarAppWasInFront) {
    Launch l;
    l.ws.activate(kMenuApp);
    l.runningApp(QStringLiteral("com.example.mail"), QStringLiteral("Mail"));
    EXPECT_EQ(l.pressAndWait(l.binding(QStringLiteral("com.example.mail"), QStringLiteral("Mail"))),
              HotkeyOutcome::of(Kind::broughtForward));
    EXPECT_TRUE(l.launcher->previous.empty());
}

TEST(AppLauncher, AMissingOrAmbiguousAppLaunchesNothing) {
    Launch l;
    l.resolutions[QStringLiteral("a")] = Resolution::missing();
    l.resolutions[QStringLiteral("b")] = Resolution::ambiguous({"/1/B.app", "/2/B.app"});
    EXPECT_EQ(l.pressAndWait(l.binding(QStringLiteral("a"), QStringLiteral("A"))), HotkeyOutcome::of(Kind::missing));
    EXPECT_EQ(l.pressAndWait(l.binding(QStringLiteral("b"), QStringLiteral("B"))), HotkeyOutcome::of(Kind::ambiguous));
    EXPECT_TRUE(l.ls.openRequests().empty());
}

} // namespace
} // namespace vantrel
