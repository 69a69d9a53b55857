#include "tools/color_picker/model/shade_scale.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::ShadeScale;

namespace {

ColorValue seedAt(double lightness, double chroma = 0.05, double hue = 250) {
    return ColorValue::fromOKLCH(lightness, chroma, hue, 1).color;
}

std::optional<std::size_t> seedIndex(const std::array<Shade, 11>& s) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i].isSeed)
            return i;
    return std::nullopt;
}

TEST(ShadeScale, DefaultLightnessCurvePinsTheSeedNearest) {
    const auto s = shades(seedAt(0.62), Settings{});
    const double expected[] = {0.97, 0.9315, 0.8804, 0.8062, 0.7026, 0.6172, 0.5388, 0.48, 0.4142, 0.3687, 0.27};
    ASSERT_EQ(seedIndex(s), 5u);
    EXPECT_EQ(s[5].step, 500);
    EXPECT_NEAR(s[5].color.oklch()[0], 0.62, 1e-6);
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].step, kSteps[i]);
        EXPECT_EQ(s[i].color.alpha, 1);
        if (i != 5) {
            EXPECT_NEAR(s[i].color.oklch()[0], expected[i], 1e-4) << s[i].step;
        }
    }
}

TEST(ShadeScale, SettingsShapeTheScale) {
    const ColorValue seed = seedAt(0.62, 0.06);
    const ColorValue grey = seedAt(0.5, 0);
    struct Case {
        const char* name;
        ColorValue seed;
        Settings settings;
        std::function<void(const std::array<Shade, 11>&)> check;
    };
    const Case cases[] = {
        {"tie goes to the earlier step", seed, Settings{0.5, 0.5, 1, true, RGBSpace::sRGB},
         [](const auto& s) { EXPECT_EQ(seedIndex(s), 0u); }},
        {"grey gives greys", grey, Settings{},
         [](const auto& s) {
             for (const auto& shade : s) {
                 EXPECT_NEAR(shade.color.red, shade.color.green, 1e-6);
                 EXPECT_NEAR(shade.color.green, shade.color.blue, 1e-6);
             }
         }},
        {"unpinned scale", seed, Settings{0.97, 0.27, 0.8, false, RGBSpace::sRGB},
         [](const auto& s) {
             EXPECT_FALSE(seedIndex(s));
             EXPECT_NEAR(s[5].color.oklch()[1], 0.06 * 0.8, 1e-5);
             EXPECT_NEAR(s[0].color.oklch()[1], 0.06 * 0.8 * 0.07, 1e-5);
         }},
        {"darkest above lightest", seed, Settings{0.2, 0.9, 1, false, RGBSpace::sRGB},
         [](const auto& s) {
             for (std::size_t i = 1; i < s.size(); ++i)
                 EXPECT_GT(s[i].color.oklch()[0], s[i - 1].color.oklch()[0]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(shades(c.seed, c.settings));
    }
}

TEST(ShadeScale, WideSeedFitsTheChosenSpace) {
    const ColorValue p3Green{RGBSpace::displayP3, 0, 1, 0, 0.5};
    Settings settings;
    auto s = shades(p3Green, settings);
    auto i = seedIndex(s);
    ASSERT_TRUE(i);
    EXPECT_TRUE(s[*i].wasMapped);
    EXPECT_EQ(s[*i].color.space, RGBSpace::sRGB);
    EXPECT_EQ(s[*i].color.alpha, 1);

    settings.space = RGBSpace::displayP3;
    s = shades(p3Green, settings);
    i = seedIndex(s);
    ASSERT_TRUE(i);
    EXPECT_FALSE(s[*i].wasMapped);
    EXPECT_EQ(s[*i].color.space, RGBSpace::displayP3);
    EXPECT_EQ(s[*i].color.alpha, 1);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(s[*i].color.components()[k], (Triple{0, 1, 0})[k], 1e-9);
    // The vivid steps of a P3-green scale cannot all fit sRGB.
    settings.space = RGBSpace::sRGB;
    bool anyMapped = false;
    for (const auto& shade : shades(p3Green, settings))
        anyMapped = anyMapped || (!shade.isSeed && shade.wasMapped);
    EXPECT_TRUE(anyMapped);
}

TEST(ShadeScale, SettingsRoundTripAndNeedEveryKey) {
    const Settings custom{0.9, 0.2, 1.3, false, RGBSpace::displayP3};
    const auto j = toJson(custom);
    EXPECT_EQ(j.dump(), R"({"lightest":0.9,"darkest":0.2,"chromaScale":1.3,"pinsSeed":false,"space":"displayP3"})");
    EXPECT_EQ(settingsFromJson(nlohmann::json::parse(j.dump())), custom);
    for (const char* key : {"lightest", "darkest", "chromaScale", "pinsSeed", "space"}) {
        auto missing = nlohmann::json::parse(j.dump());
        missing.erase(key);
        EXPECT_FALSE(settingsFromJson(missing)) << key;
    }
    auto badSpace = nlohmann::json::parse(j.dump());
    badSpace["space"] = "adobeRGB";
    EXPECT_FALSE(settingsFromJson(badSpace));
}

} // namespace
