#include "tools/auto_quit/core/activity_signals.h"

#include "tools/auto_quit/core/auto_quit_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using namespace ActivitySignals;
using testing::AutoQuitMac;

constexpr std::int32_t kApp = 100;

nlohmann::json macWithApp(const char* extra = "") {
    return nlohmann::json::parse(std::string(R"({"machine": {"osVersion": "15.2"}, "apps": [{"pid": 100, "name": "Player", "bundleId": "com.example.player",
        "windows": [{"title": "A", "frame": [0,0,10,10], "edited": false}, {"title": "B", "frame": [0,0,10,10], "edited": true}]}])") + extra + "}");
}

// A chain of helpers below the app, `depth` generations deep; the deepest plays sound.
void addHelperChain(SimProcesses& p, int depth) {
    std::int32_t parent = kApp;
    for (int i = 1; i <= depth; ++i) {
        const std::int32_t pid = 1000 + i;
        p.addProcess({pid, parent, QStringLiteral("Helper"), {}, i == depth ? std::optional<bool>(true) : std::nullopt, std::nullopt});
        parent = pid;
    }
}

TEST(ActivitySignals, NoProtectionsTouchNoSource) {
    AutoQuitMac mac(macWithApp());
    mac.processes.setListUnreadable(true);
    mac.power.records.reset();
    EXPECT_EQ(report(mac.sources(), kApp, Protections{false, false, false, false}), Report{});
}

TEST(ActivitySignals, HelpersCountUpToEightParentsOrByResponsibility) {
    struct Case {
        int depth;
        bool responsible;
        bool counts;
    };
    for (const Case c : {Case{1, false, true}, Case{8, false, true}, Case{9, false, false}, Case{9, true, true}}) {
        SCOPED_TRACE(std::to_string(c.depth) + (c.responsible ? " responsible" : ""));
        AutoQuitMac mac(macWithApp());
        addHelperChain(mac.processes, c.depth);
        if (c.responsible) mac.processes.setResponsible(1000 + c.depth, kApp);
        const Report r = report(mac.sources(), kApp, Protections{true, true, false, false});
        EXPECT_EQ(r.busy, c.counts ? std::vector<Busy>{Busy::playingAudio} : std::vector<Busy>{});
        EXPECT_TRUE(r.unknown.empty());
    }
}

TEST(ActivitySignals, OnlyTheAskedAudioKindCounts) {
    AutoQuitMac mac(macWithApp());
    mac.processes.setAudio(kApp, true, false);
    EXPECT_EQ(report(mac.sources(), kApp, Protections{false, true, false, false}), Report{});
    mac.processes.setAudio(kApp, true, true);
    EXPECT_EQ(report(mac.sources(), kApp, Protections{true, true, false, false}).busy,
              (std::vector<Busy>{Busy::playingAudio, Busy::usingMicrophone}));
}

TEST(ActivitySignals, OlderSystemsAndUnreadableListsAreUnknownAndTheRestStillRuns) {
    AutoQuitMac mac(macWithApp());
    mac.processes.setSystemVersion("14.3");
    mac.power.records = std::vector<PowerAssertionRecord>{{kApp, "Player", "PreventUserIdleSystemSleep", "job"}};
    Report r = report(mac.sources(), kApp, Protections{true, true, true, true});
    EXPECT_EQ(r.unknown, std::vector<Unknown>{Unknown::audioNeedsNewerMacOS});
    EXPECT_EQ(r.busy, (std::vector<Busy>{Busy::keepingAwake, Busy::unsavedChanges}));

    mac.processes.setSystemVersion("14.4");
    mac.processes.setListUnreadable(true);
    mac.power.records.reset();
    r = report(mac.sources(), kApp, Protections{true, false, true, false});
    EXPECT_EQ(r.unknown, (std::vector<Unknown>{Unknown::audioUnavailable, Unknown::assertionsUnavailable}));
}

TEST(ActivitySignals, AssertionsOnBehalfOfTheAppCountOnceEachInOrder) {
    AutoQuitMac mac(macWithApp());
    PowerAssertionRecord display{555, "WebHelper", "PreventUserIdleDisplaySleep", "video"};
    display.onBehalfOf = kApp;
    const PowerAssertionRecord awake{kApp, "Player", "PreventUserIdleSystemSleep", "job"};
    const PowerAssertionRecord other{kApp, "Player", "SomethingElse", "x"};
    const PowerAssertionRecord stranger{777, "Other", "PreventUserIdleSystemSleep", "y"};
    mac.power.records = std::vector<PowerAssertionRecord>{other, display, stranger, awake, display};
    const auto kinds = std::get<std::vector<Busy>>(assertions(mac.sources(), kApp));
    EXPECT_EQ(kinds, (std::vector<Busy>{Busy::keepingDisplayAwake, Busy::keepingAwake}));
    mac.power.records = std::vector<PowerAssertionRecord>{other};
    EXPECT_TRUE(std::get<std::vector<Busy>>(assertions(mac.sources(), kApp)).empty());
}

TEST(ActivitySignals, UnsavedChangesReadTheCloseButtons) {
    {
        AutoQuitMac mac(macWithApp());
        EXPECT_EQ(std::get<bool>(unsavedChanges(mac.sources(), kApp)), true); // second window reports true
        mac.permissions.setAllowed(SimSystemPermissions::Kind::accessibility, false);
        EXPECT_EQ(std::get<Unknown>(unsavedChanges(mac.sources(), kApp)), Unknown::needsAccessibility);
    }
    {
        AutoQuitMac mac(nlohmann::json::parse(R"({"apps": [{"pid": 100, "bundleId": "a"}]})"));
        EXPECT_EQ(std::get<bool>(unsavedChanges(mac.sources(), kApp)), false); // no windows
    }
    {
        AutoQuitMac mac(nlohmann::json::parse(
            R"({"apps": [{"pid": 100, "bundleId": "a", "windows": [{"frame": [0,0,1,1], "closeButton": false}, {"frame": [0,0,1,1]}]}]})"));
        EXPECT_EQ(std::get<Unknown>(unsavedChanges(mac.sources(), kApp)), Unknown::unsavedNotReported);
    }
    {
        // A slow app: the window list takes longer than 1.5 s.
        AutoQuitMac mac(nlohmann::json::parse(R"({"apps": [{"pid": 100, "bundleId": "a", "responseDelay": 2, "windows": [{"frame": [0,0,1,1], "edited": false}]}]})"));
        EXPECT_EQ(std::get<Unknown>(unsavedChanges(mac.sources(), kApp)), Unknown::notResponding);
        mac.windows.setResponseDelay(kApp, 1);
        EXPECT_EQ(std::get<bool>(unsavedChanges(mac.sources(), kApp)), false);
    }
}

TEST(ActivitySignals, ReasonTextsAndShortTitles) {
    EXPECT_EQ(busyLabel(busyReasonText(Busy::keepingAwake)), "Busy in the background");
    EXPECT_EQ(busyLabel(busyReasonText(Busy::keepingDisplayAwake)), "Keeping the display on");
    EXPECT_EQ(busyLabel(busyReasonText(Busy::unsavedChanges)), "Unsaved changes");
    EXPECT_EQ(busyLabel("It didn't hide"), "It didn't hide");
    EXPECT_EQ(unknownReasonText(Unknown::notResponding), "The app isn't responding, so unsaved changes couldn't be checked");
}

} // namespace
} // namespace vantrel
