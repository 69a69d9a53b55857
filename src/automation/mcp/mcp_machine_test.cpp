#include "automation/mcp/mcp_machine.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/core/property_list.h"
#include "platform/power/power_sources.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;
using json::Json;

namespace {

struct FakePower : PowerSources {
    std::optional<BatteryState> state;
    ThermalState thermal = ThermalState::nominal;
    std::optional<BatteryState> battery() const override { return state; }
    ThermalState thermalState() const override { return thermal; }
    bool lowPowerMode() const override { return false; }
    std::optional<std::uint32_t> createAssertion(const QString&, int, const QString&) override { return std::nullopt; }
    bool releaseAssertion(std::uint32_t) override { return false; }
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override { return std::nullopt; }
    std::optional<double> processEnergyJoules(std::int64_t) const override { return std::nullopt; }
};

MCPServer serverOver(const MCPServer::Machine& machine) {
    return MCPServer([](const Json&, double) { return AutomationClient::Outcome(AutomationClient::Kind::unreachable); },
                     machine, [](const QByteArray&) {}, false);
}

} // namespace

TEST(MCPMachine, BatteryAndThermalStateFromThePowerSources) {
    FakePower power;
    MCPServer server = serverOver(mcpMachine(power, "/nonexistent"));
    EXPECT_EQ(server.call("get_battery_health", Json::object()), MCPServer::Result("This Mac has no battery.", false));

    BatteryState state;
    state.percent = 64;
    state.isPluggedIn = true;
    state.maxCapacity = 4500;
    state.designCapacity = 5000;
    state.cycleCount = 210;
    state.designCycles = 1000;
    state.voltage = 12.5;
    state.amperage = 800;
    state.temperature = 31.5;
    state.charger = BatteryState::Charger{70, QString("USB-C"), false};
    power.state = state;
    power.thermal = ThermalState::serious;
    EXPECT_EQ(Json::parse(server.call("get_battery_health", Json::object()).first.toStdString()),
              (Json{{"health_percent", 90}, {"cycles", 210}, {"design_cycles", 1000}, {"capacity_mah", 4500},
                    {"design_capacity_mah", 5000}}));
    const Json status = Json::parse(server.call("get_battery_status", Json::object()).first.toStdString());
    EXPECT_EQ(status["percent"], 64);
    EXPECT_EQ(status["temperature_c"], 31.5);
    EXPECT_EQ(status["minutes_remaining"], nullptr);
    EXPECT_EQ(Json::parse(server.call("get_charger", Json::object()).first.toStdString()),
              (Json{{"plugged_in", true}, {"watts", 70}, {"name", "USB-C"}, {"keeping_up", true}}));
    EXPECT_EQ(server.call("get_thermal_state", Json::object()).first, R"({"thermal_state":"hot: slowing down to cool off"})");
}

TEST(MCPMachine, KeepAwakePermissionFromTheStoredBatteryCareSettings) {
    const QString path = vantrel::testing::makeTempDir("mcp-defaults") + "/domain.plist";
    auto store = [&](const QByteArray& settings) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plist::toXml(QVariantMap{{"batteryCareSettings", settings}}));
    };
    EXPECT_FALSE(MCPServer::keepAwakeAllowedInDefaults(path)); // no file
    store(R"({"agentPermissions":["top_up"]})");
    EXPECT_FALSE(MCPServer::keepAwakeAllowedInDefaults(path));
    store(R"({"agentPermissions":["top_up","keep_awake"]})");
    EXPECT_TRUE(MCPServer::keepAwakeAllowedInDefaults(path));
    store("not json");
    EXPECT_FALSE(MCPServer::keepAwakeAllowedInDefaults(path));
}
