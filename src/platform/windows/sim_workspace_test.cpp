// The simulated Mac as the shared workspace: lifecycle events, the polite
// requests and how each scripted app answers them, close buttons' edited state.
#include "platform/windows/sim_windows.h"

#include "kit/base/clock.h"
#include "kit/base/virtual_main_loop.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

struct Watch {
    QStringList seen;
    void attach(SimWindows& sim) {
        sim.observeApps([this](AppLifecycleEvent e, const WorkspaceApp& app) {
            static const char* names[] = {"launched", "terminated", "activated", "deactivated", "hidden", "shown"};
            seen << QStringLiteral("%1 %2").arg(QString::fromLatin1(names[int(e)])).arg(app.pid);
        });
    }
};

nlohmann::json scenario() {
    return nlohmann::json::parse(R"({"apps": [
      {"pid": 10, "name": "Notes", "bundleId": "com.example.notes", "path": "/Applications/Notes.app", "launchDate": 700000000, "frontmost": true,
       "windows": [{"title": "A", "frame": [0,0,100,100], "edited": true}, {"title": "B", "frame": [0,0,100,100], "closeButton": false}]},
      {"pid": 11, "name": "Stubborn", "bundleId": "com.example.stubborn", "hide": "ignores", "quit": "ignores"},
      {"pid": 12, "name": "Refuser", "bundleId": "com.example.refuser", "hide": "refuses", "quit": "refuses"},
      {"pid": 13, "name": "Slow", "bundleId": "com.example.slow", "quit": 60}
    ]})");
}

TEST(SimWorkspace, ScenarioAppsCarryPathLaunchDateAndFrontmost) {
    VirtualMainLoop loop;
    SimWindows sim(loop, nullptr, scenario());
    const auto notes = sim.workspaceApp(10);
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->bundlePath, "/Applications/Notes.app");
    ASSERT_TRUE(notes->launchDate);
    EXPECT_DOUBLE_EQ(toReferenceSeconds(*notes->launchDate), 700000000.0);
    EXPECT_TRUE(notes->active);
    EXPECT_EQ(sim.frontmostProcessId(), 10);
    EXPECT_FALSE(sim.workspaceApp(11)->launchDate);
}

TEST(SimWorkspace, EachAppAnswersHideAndQuitItsOwnWay) {
    VirtualMainLoop loop;
    SimWindows sim(loop, nullptr, scenario());
    Watch watch;
    watch.attach(sim);

    EXPECT_TRUE(sim.hideApp(11));
    EXPECT_FALSE(sim.workspaceApp(11)->hidden);
    EXPECT_FALSE(sim.hideApp(12));
    EXPECT_TRUE(sim.hideApp(13));
    EXPECT_TRUE(sim.workspaceApp(13)->hidden);
    EXPECT_TRUE(sim.unhideApp(13));

    EXPECT_TRUE(sim.requestQuit(11));
    EXPECT_FALSE(sim.requestQuit(12));
    EXPECT_TRUE(sim.requestQuit(13));
    loop.advance(59);
    EXPECT_TRUE(sim.workspaceApp(13));
    loop.advance(1);
    EXPECT_FALSE(sim.workspaceApp(13));
    EXPECT_TRUE(sim.workspaceApp(11));
    EXPECT_EQ(watch.seen, QStringList({"hidden 13", "shown 13", "terminated 13"}));
}

TEST(SimWorkspace, ActivationDeactivatesTheFormerFrontAppAndShowsAHiddenOne) {
    VirtualMainLoop loop;
    SimWindows sim(loop, nullptr, scenario());
    sim.setHidden(11, true);
    Watch watch;
    watch.attach(sim);
    sim.activate(11);
    sim.launchApp({.pid = 20, .name = QStringLiteral("New"), .bundleIdentifier = QStringLiteral("com.example.new")});
    loop.runPending();
    EXPECT_EQ(watch.seen, QStringList({"deactivated 10", "shown 11", "activated 11", "launched 20"}));
}

TEST(SimWorkspace, CloseButtonsReportTheWindowsEditedState) {
    VirtualMainLoop loop;
    SimWindows sim(loop, nullptr, scenario());
    const auto windows = sim.copyAttributeValue(AXUIElement::application(10), QStringLiteral("AXWindows"));
    ASSERT_TRUE(windows);
    const auto& list = *windows.value().get<AXAttributeValue::Array>();
    ASSERT_EQ(list.size(), 2u);
    const auto a = *list[0].get<AXUIElement>();
    const auto b = *list[1].get<AXUIElement>();
    const auto button = sim.copyAttributeValue(a, QStringLiteral("AXCloseButton"));
    ASSERT_TRUE(button);
    const auto edited = sim.copyAttributeValue(*button.value().get<AXUIElement>(), QStringLiteral("AXEdited"));
    ASSERT_TRUE(edited);
    EXPECT_EQ(*edited.value().get<bool>(), true);
    EXPECT_FALSE(sim.copyAttributeValue(b, QStringLiteral("AXCloseButton")));

    sim.setWindowEdited(a, std::nullopt);
    EXPECT_FALSE(sim.copyAttributeValue(*button.value().get<AXUIElement>(), QStringLiteral("AXEdited")));
}

} // namespace
} // namespace vantrel
