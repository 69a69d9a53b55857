#pragma once

#include "kit/services/batteries/device_battery.h"
#include "kit/services/batteries/logitech_battery_reader.h"
#include "kit/services/batteries/mobile_battery.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>

namespace vantrel {

class BluetoothReport;
class HidRegistry;
class MainLoop;
class SessionEvents;

// The one reader of the batteries of the devices around the Mac: Bluetooth
// accessories, Logitech devices over HID++ and the user's own iPhones and
// iPads. Main thread only; changed() fires only on real changes.
class DeviceBatteryCenter : public QObject {
    Q_OBJECT

public:
    // The two readers: each starts its read and calls back (on any thread)
    // with the result.
    struct Readers {
        std::function<void(std::function<void(std::vector<DeviceBattery>)>)> bluetooth;
        std::function<void(std::function<void(LogitechBatteryReader::Result)>)> logitech;
    };
    // The real readers. The last copy of them to be destroyed waits for reads
    // still under way, so `report` and `registry` must only outlive the readers.
    static Readers systemReaders(BluetoothReport& report, HidRegistry& registry);

    DeviceBatteryCenter(MainLoop& loop, SessionEvents& events, Readers readers,
                        MobileDeviceWatching mobileWatching = {}, QObject* parent = nullptr);
    ~DeviceBatteryCenter() override;

    const std::optional<QDateTime>& updatedAt() const { return m_updatedAt; }
    bool isReading() const { return m_isReading; }
    const std::vector<QString>& needsInputMonitoring() const { return m_needsInputMonitoring; }
    const std::vector<DeviceBattery>& accessories() const { return m_accessories; }
    const std::vector<MobileBattery>& ownMobileDevices() const { return m_ownMobileDevices; }
    bool hasOwnMobileWatcher() const { return m_ownMobile != nullptr; }

    // Battery care's own list of iPhones and iPads; while installed the
    // centre shows it instead of watching on its own.
    std::function<std::vector<MobileBattery>()> batteryCareDevices;

    // Reads again unless the last read is younger than `maxAge` seconds or a
    // read is under way.
    void refresh(double maxAge);
    void startMobileWatcher();
    void stop();

    // Everything a surface shows, in display order.
    std::vector<DeviceBattery> mobileBatteries() const;

    static std::vector<DeviceBattery> merge(const std::vector<DeviceBattery>& incoming,
                                            std::vector<DeviceBattery> known);
    static DeviceBattery deviceBattery(const MobileBattery& mobile);

Q_SIGNALS:
    void changed();

private:
    struct ReadTask;
    void finishRead(const std::shared_ptr<ReadTask>& task);
    void setUpdatedAt(std::optional<QDateTime> value);
    void setIsReading(bool value);

    MainLoop& m_loop;
    SessionEvents& m_events;
    Readers m_readers;
    MobileDeviceWatching m_mobileWatching;

    std::optional<QDateTime> m_updatedAt;
    bool m_isReading = false;
    std::vector<QString> m_needsInputMonitoring;
    std::vector<DeviceBattery> m_accessories;
    std::vector<MobileBattery> m_ownMobileDevices;
    std::shared_ptr<void> m_ownMobile;
    std::shared_ptr<ReadTask> m_task;
    std::uint64_t m_wakeObserver = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
