#include "kit/services/batteries/bluetooth_battery_reader.h"

#include "platform/devices/bluetooth_report.h"
#include "platform/process/process_runner.h"

#include <future>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using nlohmann::json;
using Kind = DeviceBattery::Kind;

namespace {

const char* kReport = R"({
  "SPBluetoothDataType": [
    {
      "controller_properties": {"controller_address": "AA:BB:CC:DD:EE:FF"},
      "device_connected": [
        {"Jo's AirPods Pro": {"device_address": "11:22:33:44:55:66", "device_minorType": "Headphones",
                              "device_batteryLevelLeft": "80%", "device_batteryLevelRight": "75%",
                              "device_batteryLevelCase": "60%", "device_vendorID": "0x004C",
                              "device_productID": "0x2014"}},
        {" Travel Mouse\u00a0": {"device_minorType": "Mouse", "device_batteryLevelMain": 55}},
        {"Fit Pro": {"device_address": "22:22:22:22:22:22", "device_minorType": "Headphones"}},
        {"Odd": "not an object"}
      ],
      "device_not_connected": [
        {"Old Keyboard": {"device_address": "33:33:33:33:33:33", "device_batteryLevelMain": "20%"}}
      ]
    },
    {"device_connected": "wrong type"}
  ]
})";

} // namespace

TEST(BluetoothBatteryReader, ParsesConnectedDevicesOnly) {
    const auto devices = BluetoothBatteryReader::parse(QByteArray(kReport));
    ASSERT_EQ(devices.size(), 3u);

    const DeviceBattery& buds = devices[0];
    EXPECT_EQ(buds.id, QStringLiteral("bt:11:22:33:44:55:66"));
    EXPECT_EQ(buds.name, QStringLiteral("Jo's AirPods Pro"));
    EXPECT_EQ(buds.kind, Kind::earbuds);
    EXPECT_EQ(buds.percent, std::nullopt);
    EXPECT_EQ(buds.parts, (std::vector<DeviceBattery::Part>{{"Left", 80}, {"Right", 75}, {"Case", 60}}));
    EXPECT_EQ(buds.percentText(), QStringLiteral("L 80% · R 75% · Case 60%"));
    EXPECT_EQ(buds.vendorID, 76);
    EXPECT_EQ(buds.productID, 0x2014);
    EXPECT_EQ(buds.isCharging, std::nullopt);
    EXPECT_EQ(buds.connection, DeviceBattery::Connection::bluetooth);

    const DeviceBattery& mouse = devices[1];
    EXPECT_EQ(mouse.id, QStringLiteral("bt:Travel Mouse"));
    EXPECT_EQ(mouse.name, QStringLiteral("Travel Mouse"));
    EXPECT_EQ(mouse.kind, Kind::mouse);
    EXPECT_EQ(mouse.percent, 55);

    // Headphones without per-part levels stay headphones; a device without
    // any level is still listed.
    EXPECT_EQ(devices[2].kind, Kind::headphones);
    EXPECT_EQ(devices[2].percent, std::nullopt);
    EXPECT_TRUE(devices[2].parts.empty());
}

TEST(BluetoothBatteryReader, HeadphonesWithPartsBecomeEarbuds) {
    const auto d = BluetoothBatteryReader::device(
        QStringLiteral("Fit Pro"),
        json::parse(R"({"device_minorType": "Headphones", "device_batteryLevelLeft": 40, "device_batteryLevelRight": "41%"})"));
    EXPECT_EQ(d.kind, Kind::earbuds);
    EXPECT_EQ(d.percentText(), QStringLiteral("L 40% · R 41%"));
}

TEST(BluetoothBatteryReader, OutputThatIsNotTheReportGivesNothing) {
    for (const char* bytes : {"", "{\"partial\":", "[]", "{\"SPBluetoothDataType\": {}}",
                              "{\"SPBluetoothDataType\": [1, {\"device_connected\": []}]}", "\"text\""}) {
        SCOPED_TRACE(bytes);
        EXPECT_TRUE(BluetoothBatteryReader::parse(QByteArray(bytes)).empty());
    }
    // A connected list with a stray non-object entry contributes nothing.
    const char* stray = R"({"SPBluetoothDataType": [{"device_connected": [{"A": {}}, 3]}, {"device_connected": [{"B": {}}]}]})";
    const auto devices = BluetoothBatteryReader::parse(QByteArray(stray));
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, QStringLiteral("B"));
}

TEST(BluetoothBatteryReader, LevelValues) {
    const std::pair<json, std::optional<int>> cases[] = {
        {"85%", 85}, {" 85%", 85}, {"85 %", std::nullopt}, {"101%", std::nullopt}, {"-5%", std::nullopt},
        {"abc", std::nullopt}, {"0%", 0}, {"+50%", 50}, {"\t70", 70}, {"", std::nullopt}, {"%", std::nullopt},
        {"99999999999999999999%", std::nullopt}, {100, 100}, {101, std::nullopt}, {-1, std::nullopt},
        {50.0, std::nullopt}, {true, std::nullopt}, {json(), std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(BluetoothBatteryReader::percent(value), expected);
    }
}

TEST(BluetoothBatteryReader, IdentifierValues) {
    const std::pair<json, std::optional<int>> cases[] = {
        {"0x004C", 76}, {"0X004C", 76}, {"004C", 76}, {"0x", std::nullopt}, {" 0x004C", std::nullopt},
        {"", std::nullopt}, {"0xg1", std::nullopt}, {"0x0x4c", std::nullopt}, {1133, 1133},
        {"-0x1", std::nullopt}, {"-1", -1}, {json(), std::nullopt}, {"0xFFFFFFFFFFFF", std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(BluetoothBatteryReader::hexID(value), expected);
    }
}

TEST(BluetoothBatteryReader, NamesLoseHorizontalSpaceOnly) {
    EXPECT_EQ(BluetoothBatteryReader::trimHorizontal(QStringLiteral("\t\u2003Name \u00a0")), QStringLiteral("Name"));
    EXPECT_EQ(BluetoothBatteryReader::trimHorizontal(QStringLiteral("\nName\n")), QStringLiteral("\nName\n"));
}

TEST(BluetoothBatteryReader, ReadsTheReportInTheBackground) {
    ProcessRunner runner;
    installBluetoothProfilerStandIn(runner, json::parse(kReport));
    ProfilerBluetoothReport report(runner);
    std::promise<std::vector<DeviceBattery>> promise;
    BluetoothBatteryReader::read(report, [&](std::vector<DeviceBattery> devices) { promise.set_value(std::move(devices)); });
    EXPECT_EQ(promise.get_future().get().size(), 3u);

    ProcessRunner bare;
    bare.mapProgram(ProfilerBluetoothReport::kProgram, QStringLiteral("/nonexistent/system_profiler"));
    ProfilerBluetoothReport missing(bare);
    EXPECT_TRUE(BluetoothBatteryReader::readNow(missing).empty());
}
