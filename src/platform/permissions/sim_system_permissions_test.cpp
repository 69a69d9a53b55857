#include "platform/permissions/sim_system_permissions.h"

#include "kit/base/json.h"
#include "platform/sim/sim_mac.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Kind = SimSystemPermissions::Kind;

TEST(SimSystemPermissions, ScenarioSetsStartingStates) {
    auto sim = SimSystemPermissions::fromScenario(nlohmann::json::parse(R"({
        "accessibility": "allowed", "screenRecording": "allowed", "inputMonitoring": "denied",
        "systemAudio": "denied", "calendar": "allowed", "reminders": "writeOnly",
        "microphone": "restricted", "camera": "denied", "speech": "bogus",
        "batteryHelper": "needsApproval", "systemAudioRequest": false, "unknownKey": 3
    })"));
    EXPECT_TRUE(sim->isAccessibilityTrusted());
    EXPECT_TRUE(sim->preflightScreenCapture()); // the scenario is the state at launch
    EXPECT_FALSE(sim->preflightListenEvent());
    EXPECT_EQ(sim->systemAudioAccess(), SystemAudioAccess::denied);
    EXPECT_EQ(sim->authorizationStatus(PrivacyService::events), 3);
    EXPECT_EQ(sim->authorizationStatus(PrivacyService::reminders), 4);
    EXPECT_EQ(sim->authorizationStatus(PrivacyService::microphone), 1);
    EXPECT_EQ(sim->authorizationStatus(PrivacyService::camera), 2);
    EXPECT_EQ(sim->authorizationStatus(PrivacyService::speechRecognition), 0);
    EXPECT_EQ(sim->batteryHelperInstallState(), BatteryHelperInstallState::needsApproval);
    EXPECT_FALSE(sim->requestSystemAudioAccess([] {}));
}

TEST(SimSystemPermissions, MissingOrBrokenSectionLeavesEverythingUnasked) {
    for (const char* text : {"null", "[]", R"({"accessibility": 1})"}) {
        auto sim = SimSystemPermissions::fromScenario(nlohmann::json::parse(text));
        EXPECT_FALSE(sim->isAccessibilityTrusted()) << text;
        EXPECT_EQ(sim->systemAudioAccess(), SystemAudioAccess::notAsked) << text;
        EXPECT_EQ(sim->authorizationStatus(PrivacyService::camera), 0) << text;
        EXPECT_EQ(sim->batteryHelperInstallState(), BatteryHelperInstallState::notInstalled) << text;
    }
}

TEST(SimSystemPermissions, BuiltInScenarioHasAPermissionsSection) {
    auto scenario = SimMac::builtInScenario();
    ASSERT_TRUE(scenario.contains("permissions"));
    auto sim = SimSystemPermissions::fromScenario(scenario["permissions"]);
    EXPECT_TRUE(sim->isAccessibilityTrusted());
}

TEST(SimSystemPermissions, ScreenAndInputGrantsWaitForRelaunch) {
    SimSystemPermissions sim;
    sim.scriptNextAnswer(Kind::screenRecording, true);
    EXPECT_FALSE(sim.requestScreenCaptureAccess());
    EXPECT_FALSE(sim.preflightScreenCapture());
    sim.setAllowed(Kind::inputMonitoring, true);
    EXPECT_FALSE(sim.preflightListenEvent());
    sim.relaunch();
    EXPECT_TRUE(sim.preflightScreenCapture());
    EXPECT_TRUE(sim.preflightListenEvent());
    EXPECT_TRUE(sim.requestScreenCaptureAccess());
}

TEST(SimSystemPermissions, AccessibilityGrantAppliesAtOnce) {
    SimSystemPermissions sim;
    sim.requestPostEventAccess(); // unscripted: the user does nothing
    EXPECT_FALSE(sim.isAccessibilityTrusted());
    sim.scriptNextAnswer(Kind::accessibility, true);
    sim.requestPostEventAccess();
    EXPECT_TRUE(sim.isAccessibilityTrusted());
    EXPECT_EQ(sim.requests(), QStringList({"accessibility", "accessibility"}));
}

TEST(SimSystemPermissions, StatusRequestsAskOnlyWhileUndetermined) {
    SimSystemPermissions sim;
    sim.scriptNextAnswer(Kind::camera, true);
    bool granted = false;
    sim.requestAccess(PrivacyService::camera, [&](bool g) { granted = g; });
    EXPECT_TRUE(granted);
    EXPECT_EQ(sim.authorizationStatus(PrivacyService::camera), 3);

    // Unscripted prompts are refused; a decided status is not asked again.
    sim.requestAccess(PrivacyService::microphone, [&](bool g) { granted = g; });
    EXPECT_FALSE(granted);
    EXPECT_EQ(sim.authorizationStatus(PrivacyService::microphone), 2);
    sim.scriptNextAnswer(Kind::microphone, true);
    sim.requestAccess(PrivacyService::microphone, [&](bool g) { granted = g; });
    EXPECT_FALSE(granted);
    EXPECT_EQ(sim.authorizationStatus(PrivacyService::microphone), 2);
}

TEST(SimSystemPermissions, ScriptedAnswerIsUsedOnce) {
    SimSystemPermissions sim;
    sim.scriptNextAnswer(Kind::systemAudio, true);
    int calls = 0;
    EXPECT_TRUE(sim.requestSystemAudioAccess([&] { ++calls; }));
    EXPECT_EQ(sim.systemAudioAccess(), SystemAudioAccess::granted);
    sim.setSystemAudio(SystemAudioAccess::notAsked);
    EXPECT_TRUE(sim.requestSystemAudioAccess([&] { ++calls; }));
    EXPECT_EQ(sim.systemAudioAccess(), SystemAudioAccess::denied);
    EXPECT_EQ(calls, 2);
}

TEST(SimSystemPermissions, OpenedPanesAreRecorded) {
    SimSystemPermissions sim;
    QUrl pane(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"));
    sim.openSettingsPane(pane);
    EXPECT_EQ(sim.openedPanes(), QList<QUrl>{pane});
}

} // namespace
} // namespace vantrel
