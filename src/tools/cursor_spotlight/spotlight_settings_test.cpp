#include "tools/cursor_spotlight/cursor_spotlight.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

const RGBA kYellow{1.0, 0.8, 0.0, 1.0};

struct Case {
    const char* name;
    const char* stored;
    std::function<void(CursorSpotlightSettings&)> expect; // edits the defaults into the expectation
};

TEST(SpotlightSettings, DecodesStoredBytesLeniently) {
    const std::vector<Case> cases = {
        {"not JSON", "{oops", [](auto&) {}},
        {"top-level array", "[1, 2]", [](auto&) {}},
        {"empty object", "{}", [](auto&) {}},
        {"null shortcut", R"({"shortcut": null})", [](auto& s) { s.shortcut.reset(); }},
        {"damaged shortcut", R"({"shortcut": {"keyCode": 4}})", [](auto& s) { s.shortcut.reset(); }},
        {"unknown mode keeps the rest", R"({"style": {"mode": "laser", "haloRadius": 40}})",
         [](auto& s) { s.style.haloRadius = 40; }},
        {"out of range numbers", R"({"style": {"haloRadius": 500, "dimOpacity": 0, "idleSeconds": 0.1, "spotlightRadius": 1000}})",
         [](auto& s) {
             s.style.haloRadius = 70;
             s.style.dimOpacity = 0.2;
             s.style.idleSeconds = 0.5;
             s.style.spotlightRadius = 320;
         }},
        {"partial indicator is off and yellow", R"({"style": {"primary": {"isOn": false}}})",
         [](auto& s) { s.style.primary = ClickIndicator{false, kYellow}; }},
        {"wrong-typed indicator takes its default", R"({"style": {"primary": 3, "secondary": {"color": {"r": 0, "g": 0, "b": 0, "a": 1}}}})",
         [](auto& s) { s.style.secondary = ClickIndicator{true, {0, 0, 0, 1}}; }},
        {"colour without a", R"({"style": {"haloColor": {"r": 0, "g": 0, "b": 1}}})", [](auto&) {}},
        {"wrong-typed style", R"({"style": 7, "modeShortcut": {"keyCode": 1, "modifiers": 1572864, "key": "S"}})",
         [](auto& s) { s.modeShortcut = KeyCombo{1, 1572864, "S"}; }},
        {"keystrokes", R"({"keystrokes": {"isOn": true, "position": "topCenter"}})",
         [](auto& s) {
             s.keystrokes.isOn = true;
             s.keystrokes.position = KeystrokeStyle::Position::topCenter;
         }},
    };
    for (const Case& c : cases) {
        CursorSpotlightSettings expected;
        c.expect(expected);
        EXPECT_EQ(CursorSpotlightSettings::decode(QByteArray(c.stored)), expected) << c.name;
    }
}

TEST(SpotlightSettings, DefaultsAreExactQuotientsAndTheHyperH) {
    const CursorSpotlightSettings defaults = CursorSpotlightSettings::decode("{}");
    EXPECT_EQ(defaults.style.haloColor.g, 196.0 / 255.0);
    EXPECT_EQ(defaults.style.primary.color.g, 149.0 / 255.0);
    EXPECT_EQ(defaults.style.secondary.color, (RGBA{10.0 / 255.0, 132.0 / 255.0, 1.0, 1.0}));
    EXPECT_EQ(defaults.style.middle.color, (RGBA{48.0 / 255.0, 209.0 / 255.0, 88.0 / 255.0, 1.0}));
    ASSERT_TRUE(defaults.shortcut);
    EXPECT_EQ(defaults.shortcut->displayString(), QStringLiteral("⌃⌥⌘H"));
}

TEST(SpotlightSettings, RoundTripKeepsEveryFieldAndAClearedShortcut) {
    CursorSpotlightSettings s;
    s.style.mode = SpotlightMode::clicksOnly;
    s.style.haloStyle = HaloStyle::softCircle;
    s.style.haloColor = {0.1, 0.2, 0.3, 0.4};
    s.style.middle.isOn = false;
    s.style.idleSeconds = 7.25;
    s.shortcut = KeyCombo{5, 0x1C0000, QStringLiteral("G")};
    s.modeShortcut.reset();
    s.keystrokes.seconds = 2.5;
    EXPECT_EQ(CursorSpotlightSettings::decode(s.encode()), s);
    s.shortcut.reset();
    EXPECT_EQ(CursorSpotlightSettings::decode(s.encode()), s);
}

TEST(SpotlightSettings, SnapshotDefaults) {
    EXPECT_EQ(nlohmann::json::parse(R"({"style": {"mode": "spotlight"}})").get<SpotlightSnapshot>().reduceMotion, false);
    EXPECT_EQ(nlohmann::json::parse(R"({"reduceMotion": true})").get<SpotlightSnapshot>(),
              (SpotlightSnapshot{SpotlightStyle(), true}));
    EXPECT_THROW(nlohmann::json::parse("[]").get<SpotlightSnapshot>(), nlohmann::json::exception);
}

} // namespace
} // namespace vantrel
