#include "platform/input/sim_input.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/platform.h"
#include "platform/sim/sim_mac.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(SimInput, BuiltInScenarioGivesMacOSShortcutsAndTheUSLayout) {
    SimMac mac(SimMac::builtInScenario(), testing::makeTempDir("sim"));
    const auto state = SimInput::stateOf(mac);
    VirtualMainLoop loop;
    SimInput input(loop, state);
    EXPECT_EQ(input.keyboardLayouts().currentInputSourceID(), SimKeyboardLayouts::kUS);
    const auto symbolic = input.hotKeys().copySymbolicHotKeys();
    ASSERT_TRUE(symbolic);
    bool spotlight = false;
    for (const auto& entry : *symbolic) {
        const auto map = entry.toMap();
        spotlight |= map.value("kHISymbolicHotKeyCode").toInt() == 49 &&
                     map.value("kHISymbolicHotKeyModifiers").toInt() == 0x100;
    }
    EXPECT_TRUE(spotlight);

    Platform platform;
    input.fill(platform);
    EXPECT_EQ(platform.eventTaps, &input.eventTaps());
    EXPECT_EQ(platform.hotKeys, &input.hotKeys());
    EXPECT_EQ(platform.keyboardLayouts, &input.keyboardLayouts());
}

TEST(SimInput, PermissionsAndHeldKeysComeFromTheScenario) {
    const auto scenario = nlohmann::json::parse(R"({
        "input": {"inputSource": "com.apple.keylayout.British", "secureInput": true,
                  "heldHotKeys": [{"keyCode": 40, "modifiers": 1835008, "holder": "Other"}]},
        "permissions": {"accessibility": "denied", "inputMonitoring": "allowed"}
    })");
    SimMac mac(scenario, testing::makeTempDir("sim"));
    const auto state = SimInput::stateOf(mac);
    EXPECT_FALSE(state.accessibility);
    EXPECT_TRUE(state.inputMonitoring);
    VirtualMainLoop loop;
    SimInput input(loop, state);
    EXPECT_TRUE(input.eventTaps().isSecureInputEnabled());
    EXPECT_EQ(input.keyboardLayouts().currentInputSourceID(), SimKeyboardLayouts::kBritish);
    EXPECT_EQ(input.hotKeys().registerHotKey(40, 0x1900, {1, 1}).status, hotkeystatus::kExists);
    TapSpec active;
    active.listenOnly = false;
    active.mask = eventMaskBit(EventType::KeyDown);
    active.callback = [](EventType, const PlatformEvent& e) { return std::optional(e); };
    EXPECT_FALSE(input.eventTaps().createTap(active));
}

TEST(SimInput, LivePermissionsDecideWhichTapsAreCreated) {
    struct Case {
        const char* permissions;
        bool listenOnly;
        bool created;
    };
    const Case cases[] = {
        {R"({"inputMonitoring": "allowed", "accessibility": "denied"})", true, true},
        {R"({"inputMonitoring": "allowed", "accessibility": "denied"})", false, false},
        {R"({"inputMonitoring": "notAsked", "accessibility": "allowed"})", false, true},
        {R"({"inputMonitoring": "notAsked", "accessibility": "notAsked"})", true, false},
    };
    for (const auto& c : cases) {
        auto permissions = SimSystemPermissions::fromScenario(nlohmann::json::parse(c.permissions));
        VirtualMainLoop loop;
        SimInputState state; // its own flags allow everything: the live permissions win
        SimInput input(loop, state, permissions.get());
        TapSpec setup;
        setup.listenOnly = c.listenOnly;
        setup.mask = eventMaskBit(EventType::KeyDown);
        setup.callback = [](EventType, const PlatformEvent& e) { return std::optional(e); };
        EXPECT_EQ(input.eventTaps().createTap(setup).has_value(), c.created) << c.permissions << c.listenOnly;
    }
}

} // namespace
} // namespace vantrel
