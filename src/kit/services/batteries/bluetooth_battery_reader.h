#pragma once

#include "kit/services/batteries/device_battery.h"

#include <QByteArray>
#include <functional>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class BluetoothReport;

// Turns the system profiler's Bluetooth report into the batteries of the
// connected devices. Stateless; only read() does any work outside.
class BluetoothBatteryReader {
public:
    BluetoothBatteryReader() = delete;

    // How long a profiler run may take before it is ended.
    static constexpr double kTimeoutSeconds = 10.0;

    // Produces the report on a background thread and hands the parsed list to
    // `done` there. Never fails: every failure gives an empty list. `report`
    // must outlive the read.
    static void read(BluetoothReport& report, std::function<void(std::vector<DeviceBattery>)> done);
    // The blocking form of read().
    static std::vector<DeviceBattery> readNow(BluetoothReport& report);

    static std::vector<DeviceBattery> parse(const QByteArray& bytes);
    static DeviceBattery device(const QString& name, const nlohmann::json& info);
    // A level (text such as "80%", or an integer) to 0...100. A missing value
    // is passed as null.
    static std::optional<int> percent(const nlohmann::json& value);
    // An identifier (hexadecimal text such as "0x004C", or an integer).
    static std::optional<int> hexID(const nlohmann::json& value);
    // Removes tabs and Unicode space separators from both ends (not line breaks).
    static QString trimHorizontal(const QString& text);
};

} // namespace vantrel
