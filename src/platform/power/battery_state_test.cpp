#include "platform/power/battery_state.h"

#include "kit/base/json.h"

#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

BatteryState plain() {
    BatteryState s;
    s.percent = 80;
    s.hardwarePercent = 79.62;
    s.maxCapacity = 4312;
    s.designCapacity = 5000;
    s.cycleCount = 312;
    s.voltage = 12.5;
    s.amperage = -1500;
    return s;
}

} // namespace

TEST(BatteryState, HealthPercentIsCappedAndRounded) {
    struct Case {
        int max, design, expected;
    };
    for (const Case& c : {Case{4312, 5000, 86}, Case{5200, 5000, 100}, Case{4975, 5000, 100}, Case{4974, 5000, 99},
                          Case{3000, 0, 100}}) {
        BatteryState s = plain();
        s.maxCapacity = c.max;
        s.designCapacity = c.design;
        EXPECT_EQ(s.healthPercent(), c.expected) << c.max << "/" << c.design;
    }
}

TEST(BatteryState, MacWattsFollowsTelemetryThenChargerThenBattery) {
    struct Case {
        const char* what;
        bool pluggedIn;
        std::optional<double> system, chargerIn;
        int amperage;
        double expected;
    };
    const Case cases[] = {
        {"discharging without telemetry", false, {}, {}, -1500, 18.75},
        {"measured system load wins", true, 7.5, 30.0, 2000, 7.5},
        {"zero system load is unknown", false, 0.0, {}, -1500, 18.75},
        {"charger less what the battery takes", true, {}, 30.0, 2000, 5.0},
        {"charger while the battery gives", true, {}, 30.0, -2000, 30.0},
        {"charger figure ignored when unplugged", false, {}, 30.0, -800, 10.0},
        {"never negative", false, {}, {}, 2000, 0.0},
        {"battery taking more than the charger gives", true, {}, 10.0, 2000, 0.0},
    };
    for (const Case& c : cases) {
        BatteryState s = plain();
        s.isPluggedIn = c.pluggedIn;
        s.systemWatts = c.system;
        s.chargerInWatts = c.chargerIn;
        s.amperage = c.amperage;
        EXPECT_DOUBLE_EQ(s.macWatts(), c.expected) << c.what;
        EXPECT_DOUBLE_EQ(s.drawWatts(), s.macWatts());
    }
}

TEST(BatteryState, JsonLeavesOutAbsentFieldsAndReadsBackEqual) {
    BatteryState s = plain();
    const Json bare = s.toJson();
    EXPECT_EQ(bare.size(), 11u);
    EXPECT_FALSE(bare.contains("charger"));
    EXPECT_EQ(BatteryState::fromJson(bare), s);

    s.minutesRemaining = 95;
    s.temperature = 31.24;
    s.charger = BatteryState::Charger{96, QString("USB-C Power Adapter"), false};
    s.systemWatts = 12.46;
    s.chargerInWatts = 40.0;
    const Json full = s.toJson();
    EXPECT_EQ(full.size(), 16u);
    EXPECT_EQ(full["charger"], Json({{"watts", 96}, {"name", "USB-C Power Adapter"}, {"isWireless", false}}));
    EXPECT_EQ(BatteryState::fromJson(full), s);

    s.charger->name.reset();
    EXPECT_FALSE(s.toJson()["charger"].contains("name"));
    EXPECT_EQ(BatteryState::fromJson(s.toJson()), s);
}

TEST(BatteryState, ReadingRefusesMissingOrMistypedFields) {
    const Json good = plain().toJson();
    EXPECT_FALSE(BatteryState::fromJson(Json::array()));
    for (const char* key : {"percent", "hardwarePercent", "isCharging", "isPluggedIn", "isFullyCharged", "maxCapacity",
                            "designCapacity", "cycleCount", "designCycles", "voltage", "amperage"}) {
        Json missing = good;
        missing.erase(key);
        EXPECT_FALSE(BatteryState::fromJson(missing)) << key << " missing";
        Json mistyped = good;
        mistyped[key] = "x";
        EXPECT_FALSE(BatteryState::fromJson(mistyped)) << key << " mistyped";
    }
    Json badOptional = good;
    badOptional["temperature"] = "warm";
    EXPECT_FALSE(BatteryState::fromJson(badOptional));
    Json badCharger = good;
    badCharger["charger"] = {{"name", "x"}};
    EXPECT_FALSE(BatteryState::fromJson(badCharger));
    Json fractionalInt = good;
    fractionalInt["percent"] = 80.5;
    EXPECT_FALSE(BatteryState::fromJson(fractionalInt));
    Json wholeFloat = good;
    wholeFloat["percent"] = 80.0;
    EXPECT_EQ(BatteryState::fromJson(wholeFloat)->percent, 80);
}
