#pragma once

#include "kit/services/batteries/device_battery.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vantrel {

class HidDevice;
class HidRegistry;
struct HidService;

// Reads Logitech devices' batteries over HID++ 2.0, directly connected ones
// (device index 0xFF) and up to six behind a receiver (indexes 1 to 6).
class LogitechBatteryReader {
public:
    LogitechBatteryReader() = delete;

    static constexpr int kVendorID = 0x046D;
    static constexpr int kDirectIndex = 0xFF;
    static constexpr double kRequestTimeout = 0.6;

    struct Result {
        std::vector<DeviceBattery> devices;
        // Product names left unopened because Input Monitoring is not granted.
        std::vector<QString> needsInputMonitoring;
        bool operator==(const Result&) const = default;
    };

    struct BatteryReading {
        std::optional<int> level;
        bool isCharging = false;
    };

    // One opened HID++ device, alive for one scan on one thread.
    class Channel {
    public:
        // None when the service cannot be opened.
        static std::unique_ptr<Channel> open(HidRegistry& registry, const HidService& service);
        ~Channel();
        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        // One exchange; the answer's data bytes, or none on refusal, send
        // error or time-out. Never repeated.
        std::optional<QByteArray> request(int deviceIndex, int featureIndex, int function,
                                          const QByteArray& parameters, double timeout = kRequestTimeout);
        std::optional<int> featureIndex(int featureID, int deviceIndex);
        std::optional<BatteryReading> battery(int deviceIndex);
        std::optional<QString> name(int deviceIndex);
        DeviceBattery::Kind kind(int deviceIndex);
        void close();

    private:
        Channel(HidRegistry& registry, std::unique_ptr<HidDevice> device);

        HidRegistry& m_registry;
        std::unique_ptr<HidDevice> m_device;
        std::vector<QByteArray> m_replies;
        static constexpr std::uint8_t m_softwareID = 0x0C;
        std::map<QString, int> m_featureIndexes;
    };

    // Scans on its own thread and hands the result to `done` there.
    // `registry` must outlive the read.
    static void read(HidRegistry& registry, std::function<void(Result)> done);
    // The scan itself, on the calling thread.
    static Result scan(HidRegistry& registry);
    // The (usage page, usage) pairs of a service; entries missing either are ignored.
    static std::vector<std::pair<int, int>> usagePairs(const HidService& service);
};

} // namespace vantrel
