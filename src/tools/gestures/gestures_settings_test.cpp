#include "tools/gestures/gestures_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

TrackpadGesturesSettings decoded(const char* json) { return TrackpadGesturesSettings::decode(json).value(); }

TEST(TrackpadGesturesSettings, DefaultsAndTheirConfig) {
    const TrackpadGesturesSettings s;
    EXPECT_FALSE(s.isOn);
    const EdgeConfig c = s.edgeConfig();
    EXPECT_EQ(c.left, Adjustable::brightness);
    EXPECT_EQ(c.right, Adjustable::volume);
    EXPECT_TRUE(c.mediaStrip);
    EXPECT_EQ(c.armedCorners, (std::set<Corner>{Corner::topLeft, Corner::topRight}));
    EXPECT_DOUBLE_EQ(c.stepMM, 4.5);
    EXPECT_EQ(c.requiredFlags, 0u);
    EXPECT_EQ(TrackpadGesturesSettings::decode("[1]"), std::nullopt);
    EXPECT_EQ(TrackpadGesturesSettings::decode("not json"), std::nullopt);
}

TEST(TrackpadGesturesSettings, TolerantDecodingKeepsGoodFields) {
    struct Case {
        const char* name;
        const char* json;
        std::function<bool(const TrackpadGesturesSettings&)> check;
    };
    const Case cases[] = {
        {"only isOn", R"({"isOn": true})",
         [](const auto& s) {
             auto expected = TrackpadGesturesSettings{};
             expected.isOn = true;
             return s == expected;
         }},
        {"unknown side action", R"({"leftEdge": "sideways", "rightEdge": "appVolume"})",
         [](const auto& s) { return s.leftEdge == SideAction::brightness && s.rightEdge == SideAction::appVolume; }},
        {"empty corner object", R"({"topLeft": {}})", [](const auto& s) { return s.topLeft == CornerSetting{}; }},
        {"null corner", R"({"topLeft": null})", [](const auto& s) { return s.topLeft.action == CornerAction::playPause; }},
        {"mixed quiet apps", R"({"quietApps": ["com.a", 3]})", [](const auto& s) { return s.quietApps.isEmpty(); }},
        {"wrong types", R"({"isOn": 1, "sensitivity": "high", "haptics": "strong", "requiredKey": "option"})",
         [](const auto& s) {
             return !s.isOn && s.sensitivity == 0.5 && s.haptics == HapticStrength::strong &&
                    s.edgeConfig().requiredFlags == 0x80000;
         }},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.check(decoded(c.json))) << c.name;
}

TEST(TrackpadGesturesSettings, StepLengthAndArming) {
    const std::pair<double, double> steps[] = {{-1, 7}, {0, 7}, {0.5, 4.5}, {1, 2}, {2, 2}};
    for (auto [sensitivity, mm] : steps) {
        TrackpadGesturesSettings s;
        s.sensitivity = sensitivity;
        EXPECT_DOUBLE_EQ(s.edgeConfig().stepMM, mm) << sensitivity;
    }
    TrackpadGesturesSettings s;
    s.topLeft = {CornerAction::shortcut, {}, {}};
    s.topRight = {CornerAction::captureArea, {}, {}};
    s.bottomLeft = {CornerAction::applyLayout, {}, QStringLiteral("not-a-uuid")};
    s.bottomRight = {CornerAction::topUp, {}, {}};
    EXPECT_EQ(s.edgeConfig().armedCorners, (std::set<Corner>{Corner::bottomLeft, Corner::bottomRight}));
}

TEST(TrackpadGesturesSettings, EncodesAllTwentyKeysAndRoundTrips) {
    TrackpadGesturesSettings s;
    s.isOn = true;
    s.bottomRight = {CornerAction::shortcut, QStringLiteral("Lights"), {}};
    s.quietApps = {QStringLiteral("com.example.game")};
    s.activeArea = ActiveArea::bottomHalf;
    const auto json = nlohmann::json::parse(s.encode().toStdString());
    EXPECT_EQ(json.size(), 20u);
    EXPECT_EQ(json["bottomRight"], (nlohmann::json{{"action", "shortcut"}, {"shortcut", "Lights"}, {"layout", ""}}));
    EXPECT_EQ(TrackpadGesturesSettings::decode(s.encode()), s);
    EXPECT_EQ(TrackpadGesturesSettings::decode(TrackpadGesturesSettings{}.encode()), TrackpadGesturesSettings{});
}

TEST(CornerAction, CatalogueTitles) {
    EXPECT_EQ(allCornerActions().size(), 18u);
    EXPECT_EQ(title(CornerAction::topUp), "Top up the battery to 100%");
    EXPECT_EQ(symbol(CornerAction::applyLayout), "rectangle.3.group");
    EXPECT_EQ(cornerActionFromRaw("maximize"), CornerAction::maximize);
    EXPECT_EQ(cornerActionFromRaw("maximise"), std::nullopt);
}

} // namespace
} // namespace vantrel
