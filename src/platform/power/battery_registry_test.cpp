#include "platform/power/battery_registry.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/power/sim_power_sources.h"
#include "platform/sim/sim_shared_state.h"

#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

// A laptop's battery entry as the registry lists it.
Json laptop() {
    return Json::parse(R"({
      "BatteryInstalled": true, "DesignCapacity": 5000, "AppleRawMaxCapacity": 4312, "NominalChargeCapacity": 4400,
      "MaxCapacity": 100, "AppleRawCurrentCapacity": 4100, "CurrentCapacity": 95, "ExternalConnected": false,
      "IsCharging": false, "FullyCharged": false, "CycleCount": 812, "DesignCycleCount9C": 1000, "Temperature": 3012,
      "Voltage": 12500, "InstantAmperage": -1500, "Amperage": -1400
    })");
}

Json internal(const Json& extra = Json::object()) {
    Json d = {{"Type", "InternalBattery"}, {"Current Capacity", 83}, {"Max Capacity", 100},
              {"Power Source State", "Battery Power"}, {"Time to Empty", 125}, {"Time to Full Charge", 45}};
    for (const auto& [k, v] : extra.items()) {
        if (v.is_null()) d.erase(k);
        else d[k] = v;
    }
    return d;
}

std::optional<BatteryState> readWith(const Json& changes, const std::optional<Json>& sources) {
    Json p = laptop();
    for (const auto& [k, v] : changes.items()) {
        if (v.is_null()) p.erase(k);
        else p[k] = v;
    }
    return batteryStateFromRegistry(&p, sources ? &*sources : nullptr);
}

} // namespace

TEST(BatteryRegistry, NoUsableBatteryGivesNoReading) {
    EXPECT_FALSE(batteryStateFromRegistry(nullptr, nullptr)); // a desktop Mac: no entry
    const Json notObject = Json::array();
    EXPECT_FALSE(batteryStateFromRegistry(&notObject, nullptr));
    for (const char* change : {R"({"BatteryInstalled": false})", R"({"BatteryInstalled": null})",
                               R"({"BatteryInstalled": 1})", R"({"DesignCapacity": 0})", R"({"DesignCapacity": null})",
                               R"({"DesignCapacity": "5000"})"})
        EXPECT_FALSE(readWith(Json::parse(change), std::nullopt)) << change;
    EXPECT_TRUE(readWith(Json::object(), std::nullopt));
}

TEST(BatteryRegistry, CapacitiesAndHardwarePercent) {
    struct Case {
        const char* change;
        int maxCapacity;
        double hardwarePercent;
    };
    const Case cases[] = {
        {R"({"AppleRawMaxCapacity": 5000})", 5000, 82.0},
        {R"({"AppleRawMaxCapacity": null})", 4400, 4100.0 / 4400 * 100},
        {R"({"AppleRawMaxCapacity": null, "NominalChargeCapacity": null})", 100, 100.0},
        {R"({"AppleRawMaxCapacity": null, "NominalChargeCapacity": null, "MaxCapacity": null})", 5000, 82.0},
        {R"({"AppleRawMaxCapacity": 4000, "AppleRawCurrentCapacity": 4100})", 4000, 100.0},
        {R"({"AppleRawMaxCapacity": 0})", 0, 0.0},
        {R"({"AppleRawMaxCapacity": 5000, "AppleRawCurrentCapacity": null})", 5000, 95.0 / 5000 * 100},
        {R"({"AppleRawMaxCapacity": 5000, "AppleRawCurrentCapacity": null, "CurrentCapacity": null})", 5000, 0.0},
        {R"({"AppleRawMaxCapacity": 5000.7})", 5000, 82.0},
    };
    for (const Case& c : cases) {
        const auto s = readWith(Json::parse(c.change), std::nullopt);
        ASSERT_TRUE(s) << c.change;
        EXPECT_EQ(s->maxCapacity, c.maxCapacity) << c.change;
        EXPECT_DOUBLE_EQ(s->hardwarePercent, c.hardwarePercent) << c.change;
    }
}

TEST(BatteryRegistry, PercentMinutesAndPluggedInFromTheSummary) {
    struct Case {
        const char* what;
        Json change;
        std::optional<Json> sources;
        std::int64_t percent;
        std::optional<int> minutes;
        bool pluggedIn;
    };
    const Json raw825 = {{"AppleRawMaxCapacity", 4000}, {"AppleRawCurrentCapacity", 3300}};
    const Json raw824 = {{"AppleRawMaxCapacity", 5000}, {"AppleRawCurrentCapacity", 4120}};
    const Case cases[] = {
        {"summary percent wins", Json::object(), Json::array({internal()}), 83, 125, false},
        {"summary truncates", Json::object(), Json::array({internal({{"Current Capacity", 2999}, {"Max Capacity", 4000}})}), 74, 125, false},
        {"summary max 0 gives the current value", Json::object(), Json::array({internal({{"Max Capacity", 0}})}), 83, 125, false},
        {"summary without current: hardware percent", raw825, Json::array({internal({{"Current Capacity", nullptr}})}), 83, 125, false},
        {"no summary: 82.5 rounds up", raw825, std::nullopt, 83, std::nullopt, false},
        {"no summary: 82.4 rounds down", raw824, std::nullopt, 82, std::nullopt, false},
        {"still estimating", Json::object(), Json::array({internal({{"Time to Empty", -1}})}), 83, std::nullopt, false},
        {"on power: time to full", {{"ExternalConnected", nullptr}}, Json::array({internal({{"Power Source State", "AC Power"}})}), 83, 45, true},
        {"only other sources listed", {{"ExternalConnected", nullptr}}, Json::array({Json{{"Type", "UPS"}}}), 95, std::nullopt, false},
        {"first internal battery counts", Json::object(), Json::array({Json{{"Type", "UPS"}, {"Current Capacity", 10}}, internal()}), 83, 125, false},
        {"ExternalConnected wins over the summary", {{"ExternalConnected", true}}, Json::array({internal()}), 83, 125, true},
        {"no ExternalConnected, no summary", {{"ExternalConnected", nullptr}}, std::nullopt, 95, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto s = readWith(c.change, c.sources);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->percent, c.percent) << c.what;
        EXPECT_EQ(s->minutesRemaining, c.minutes) << c.what;
        EXPECT_EQ(s->isPluggedIn, c.pluggedIn) << c.what;
    }
}

TEST(BatteryRegistry, TemperatureVoltageAmperageAndDefaults) {
    auto s = readWith(Json::object(), std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(*s->temperature, 30.12);
    EXPECT_DOUBLE_EQ(s->voltage, 12.5);
    EXPECT_EQ(s->amperage, -1500);
    EXPECT_DOUBLE_EQ(s->macWatts(), 18.75);
    EXPECT_EQ(s->cycleCount, 812);
    for (const char* change : {R"({"Temperature": 9500})", R"({"Temperature": -50})", R"({"Temperature": null})"})
        EXPECT_FALSE(readWith(Json::parse(change), std::nullopt)->temperature) << change;
    EXPECT_DOUBLE_EQ(*readWith(Json::parse(R"({"Temperature": 9000})"), std::nullopt)->temperature, 90.0);

    s = readWith(Json::parse(R"({"InstantAmperage": null, "Voltage": null, "CycleCount": "x", "DesignCycleCount9C": null,
                                 "IsCharging": 1, "FullyCharged": null})"),
                 std::nullopt);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->amperage, -1400);
    EXPECT_EQ(s->voltage, 0.0);
    EXPECT_EQ(s->cycleCount, 0);
    EXPECT_EQ(s->designCycles, 1000);
    EXPECT_FALSE(s->isCharging);
    EXPECT_FALSE(s->isFullyCharged);
    EXPECT_EQ(readWith(Json::parse(R"({"InstantAmperage": null, "Amperage": null})"), std::nullopt)->amperage, 0);
}

TEST(BatteryRegistry, ChargerAndTelemetryFollowThePlug) {
    const Json pluggedIn = Json::parse(R"({
      "ExternalConnected": true, "IsCharging": true, "InstantAmperage": 2000,
      "AdapterDetails": {"Watts": 96, "Name": "96W USB-C Power Adapter", "IsWireless": false},
      "PowerTelemetryData": {"SystemPowerIn": 30000}
    })");
    auto s = readWith(pluggedIn, std::nullopt);
    ASSERT_TRUE(s && s->charger);
    EXPECT_EQ(s->charger->watts, 96);
    EXPECT_EQ(s->charger->name, QStringLiteral("96W USB-C Power Adapter"));
    EXPECT_DOUBLE_EQ(*s->chargerInWatts, 30.0);
    EXPECT_FALSE(s->systemWatts);
    EXPECT_DOUBLE_EQ(s->macWatts(), 5.0); // 30 W in, 25 W into the battery

    Json discharging = pluggedIn;
    discharging["InstantAmperage"] = -2000;
    EXPECT_DOUBLE_EQ(readWith(discharging, std::nullopt)->macWatts(), 30.0);

    Json zeroWatts = pluggedIn;
    zeroWatts["AdapterDetails"] = {{"Watts", 0}};
    EXPECT_FALSE(readWith(zeroWatts, std::nullopt)->charger);
    Json noName = pluggedIn;
    noName["AdapterDetails"] = {{"Watts", 15}, {"IsWireless", true}};
    s = readWith(noName, std::nullopt);
    EXPECT_EQ(s->charger, (BatteryState::Charger{15, std::nullopt, true}));

    Json unplugged = pluggedIn;
    unplugged["ExternalConnected"] = false;
    unplugged["PowerTelemetryData"] = {{"SystemPowerIn", 30000}, {"SystemLoad", 0}};
    s = readWith(unplugged, std::nullopt);
    EXPECT_FALSE(s->charger);
    EXPECT_FALSE(s->chargerInWatts);
    EXPECT_EQ(s->systemWatts, 0.0);
    unplugged["PowerTelemetryData"] = {{"SystemLoad", 7250}};
    EXPECT_DOUBLE_EQ(*readWith(unplugged, std::nullopt)->systemWatts, 7.25);
}

TEST(BatteryRegistry, AReadingWithoutOptionalsWritesElevenKeysAndReadsBack) {
    const auto s = readWith(Json::parse(R"({"Temperature": null})"), Json::array({internal({{"Time to Empty", 0}})}));
    ASSERT_TRUE(s);
    const Json written = s->toJson();
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(BatteryState::fromJson(written), s);
}

TEST(SimPowerSources, ScriptedRegistryWinsUntilAReadyMadeBatteryIsSet) {
    const QString dir = vantrel::testing::makeTempDir("power-registry");
    SimSharedState state(dir + "/shared-state.json");
    Json section = {{"registry", laptop()}, {"powerSources", Json::array({internal()})}};
    SimPowerSources power(state, section);
    ASSERT_TRUE(power.battery());
    EXPECT_EQ(power.battery()->percent, 83);
    EXPECT_EQ(power.battery()->maxCapacity, 4312);

    SimSharedState other(vantrel::testing::makeTempDir("power-desktop") + "/shared-state.json");
    EXPECT_FALSE(SimPowerSources(other, Json{{"registry", nullptr}}).battery());

    BatteryState ready = *power.battery();
    ready.percent = 40;
    ASSERT_TRUE(power.setBattery(ready));
    EXPECT_EQ(power.battery()->percent, 40);
    ASSERT_TRUE(power.setRegistry(laptop(), nullptr));
    EXPECT_EQ(power.battery()->percent, 95); // no summary: 4100 of 4312 mAh
}
