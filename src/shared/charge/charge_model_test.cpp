#include "shared/charge/charge_model.h"

#include <cmath>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

using A = ChargeAction;

TEST(ChargeConfig, ValidityBoundsAreInclusive) {
    struct Row {
        void (*edit)(ChargeConfig&);
        bool valid;
    };
    const Row rows[] = {
        {[](ChargeConfig& c) { c.limit = 50; }, true},          {[](ChargeConfig& c) { c.limit = 100; }, true},
        {[](ChargeConfig& c) { c.limit = 49; }, false},         {[](ChargeConfig& c) { c.limit = 101; }, false},
        {[](ChargeConfig& c) { c.sailing = 20; }, true},        {[](ChargeConfig& c) { c.sailing = 21; }, false},
        {[](ChargeConfig& c) { c.sailing = -1; }, false},       {[](ChargeConfig& c) { c.heatLimit = 25.0; }, true},
        {[](ChargeConfig& c) { c.heatLimit = 45.0; }, true},    {[](ChargeConfig& c) { c.heatLimit = 24.9; }, false},
        {[](ChargeConfig& c) { c.heatLimit = 45.1; }, false},   {[](ChargeConfig& c) { c.heatLimit = NAN; }, false},
        {[](ChargeConfig& c) { c.calibrationRequest = 1000000; }, true},
        {[](ChargeConfig& c) { c.calibrationRequest = 1000001; }, false},
        {[](ChargeConfig& c) { c.calibrationRequest = -1; }, false},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ChargeConfig c;
        rows[i].edit(c);
        EXPECT_EQ(c.isValid(), rows[i].valid) << "row " << i;
    }
}

TEST(ChargeConfig, ActionsOfAChange) {
    struct Row {
        void (*edit)(ChargeConfig&);
        ChargeActions actions;
    };
    const Row rows[] = {
        {[](ChargeConfig&) {}, {}},
        {[](ChargeConfig& c) { c.isOn = true; }, {A::setLimit}},
        {[](ChargeConfig& c) { c.isOn = c.topUp = true; }, {A::topUp}},
        {[](ChargeConfig& c) { c.limit = 90; c.calibrationRequest = 3; }, {A::calibrate, A::setLimit}},
        {[](ChargeConfig& c) { c.heatLimit = 40; }, {A::chargeSettings}},
        {[](ChargeConfig& c) { c.autoDischarge = true; }, {A::discharge}},
        {[](ChargeConfig& c) { c.discharge = true; c.sailing = 5; }, {A::discharge, A::chargeSettings}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ChargeConfig requested;
        rows[i].edit(requested);
        EXPECT_EQ(requested.actions(ChargeConfig{}), rows[i].actions) << "row " << i;
    }
    ChargeConfig on;
    on.isOn = true;
    EXPECT_EQ(ChargeConfig{}.actions(on), ChargeActions{A::chargeSettings}); // turning off
}

TEST(ChargeConfig, DecodingNeedsEveryKeyWithItsType) {
    ChargeConfig c;
    c.limit = 77;
    c.heatLimit = 36.5;
    const auto j = c.toJson();
    EXPECT_EQ(j.size(), 13u);
    EXPECT_EQ(ChargeConfig::fromJson(j), c);
    auto extra = j;
    extra["more"] = 1;
    EXPECT_EQ(ChargeConfig::fromJson(extra), c);
    for (const char* key : ChargeConfig::fieldNames()) {
        auto missing = j;
        missing.erase(key);
        EXPECT_FALSE(ChargeConfig::fromJson(missing)) << key;
        auto wrong = j;
        wrong[key] = "x";
        EXPECT_FALSE(ChargeConfig::fromJson(wrong)) << key;
    }
    auto fractional = j;
    fractional["limit"] = 80.5;
    EXPECT_FALSE(ChargeConfig::fromJson(fractional));
}

TEST(ChargeConfig, EditsGoOnTopOfWhatTheHelperHolds) {
    ChargeConfig base, target;
    target.sailing = 7;
    target.calibrationRequest = 5;
    EXPECT_EQ(target.applyingEdits(base, base), target);
    ChargeConfig edited = base;
    edited.limit = 90;
    ChargeConfig want = target;
    want.limit = 90;
    EXPECT_EQ(target.applyingEdits(base, edited), want);
    edited.calibrationRequest = 1;
    EXPECT_EQ(target.applyingEdits(base, edited).calibrationRequest, 6);
    target.calibrationRequest = 1000000;
    EXPECT_EQ(target.applyingEdits(base, edited).calibrationRequest, 1000000);
    ChargeConfig nan = base;
    nan.heatLimit = NAN;
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(std::isnan(target.applyingEdits(nan, nan).heatLimit));
    EXPECT_EQ(title(ChargeReason::asleep), "Paused while asleep");
    EXPECT_EQ(title(ChargeReason::off), "macOS is in charge");
}

TEST(HelperStatus, OptionalsAreLeftOutAndRoundTrip) {
    HelperStatus s;
    auto j = s.toJson();
    EXPECT_FALSE(j.contains("config"));
    EXPECT_FALSE(j.contains("lastCalibration"));
    EXPECT_FALSE(j.contains("calibration"));
    EXPECT_EQ(HelperStatus::fromJson(j), s);
    s.config = ChargeConfig{};
    s.calibration = CalibrationStep::toLow;
    s.lastCalibration = 123.5;
    s.reason = ChargeReason::sailing;
    s.supportedPowerModes = {"b.lowpowermode"};
    s.currentPowerModes["b.lowpowermode"] = 1;
    EXPECT_EQ(HelperStatus::fromJson(s.toJson()), s);
    j["reason"] = "dancing";
    EXPECT_FALSE(HelperStatus::fromJson(j));
    EXPECT_EQ(static_cast<int>(MagSafeLight::green), 3);
    EXPECT_EQ(static_cast<int>(MagSafeLight::orange), 4);
}

} // namespace
} // namespace vantrel
