#include "kit/services/batteries/device_battery_center.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/base/work_gate.h"
#include "kit/services/batteries/bluetooth_battery_reader.h"
#include "platform/devices/session_events.h"

#include <mutex>

namespace vantrel {

struct DeviceBatteryCenter::ReadTask {
    std::mutex mutex;
    std::optional<std::vector<DeviceBattery>> bluetooth;
    std::optional<LogitechBatteryReader::Result> logitech;
    bool posted = false;
};

DeviceBatteryCenter::Readers DeviceBatteryCenter::systemReaders(BluetoothReport& report, HidRegistry& registry) {
    // The reads run on threads of their own and use the report and the
    // registry until they call back. The last copy of these readers to go
    // (the centre's, at quit) waits for reads under way, so none outlives them.
    auto gate = std::make_shared<WorkGate>();
    Readers readers;
    readers.bluetooth = [&report, gate](std::function<void(std::vector<DeviceBattery>)> done) {
        WorkGate::Hold hold = gate->hold();
        BluetoothBatteryReader::read(report, [hold, done = std::move(done)](std::vector<DeviceBattery> devices) {
            done(std::move(devices));
        });
    };
    readers.logitech = [&registry, gate](std::function<void(LogitechBatteryReader::Result)> done) {
        WorkGate::Hold hold = gate->hold();
        LogitechBatteryReader::read(registry, [hold, done = std::move(done)](LogitechBatteryReader::Result result) {
            done(std::move(result));
        });
    };
    return readers;
}

DeviceBatteryCenter::DeviceBatteryCenter(MainLoop& loop, SessionEvents& events, Readers readers,
                                         MobileDeviceWatching mobileWatching, QObject* parent)
    : QObject(parent), m_loop(loop), m_events(events), m_readers(std::move(readers)),
      m_mobileWatching(std::move(mobileWatching)) {
    // Devices may have come and gone while the Mac slept: the next refresh of
    // any age reads again.
    m_wakeObserver = m_events.observe(SessionEvent::didWake, [this] { setUpdatedAt(std::nullopt); });
}

DeviceBatteryCenter::~DeviceBatteryCenter() { m_events.removeObserver(m_wakeObserver); }

void DeviceBatteryCenter::setUpdatedAt(std::optional<QDateTime> value) {
    if (m_updatedAt == value) return;
    m_updatedAt = std::move(value);
    Q_EMIT changed();
}

void DeviceBatteryCenter::setIsReading(bool value) {
    if (m_isReading == value) return;
    m_isReading = value;
    Q_EMIT changed();
}

void DeviceBatteryCenter::refresh(double maxAge) {
    const QDateTime now = m_loop.clock().now();
    if (m_updatedAt && double(m_updatedAt->msecsTo(now)) / 1000.0 < maxAge) return;
    if (m_task) return;
    setIsReading(true);

    auto task = std::make_shared<ReadTask>();
    m_task = task;
    std::weak_ptr<int> alive = m_alive;
    MainLoop* loop = &m_loop;
    // Called on the readers' threads; the last of the two hands over to the main thread.
    auto arrived = [task, alive, loop, this] {
        {
            std::lock_guard lock(task->mutex);
            if (!task->bluetooth || !task->logitech || task->posted) return;
            task->posted = true;
        }
        loop->post([task, alive, this] {
            if (alive.expired()) return;
            finishRead(task);
        });
    };
    m_readers.bluetooth([task, arrived](std::vector<DeviceBattery> devices) {
        {
            std::lock_guard lock(task->mutex);
            task->bluetooth = std::move(devices);
        }
        arrived();
    });
    m_readers.logitech([task, arrived](LogitechBatteryReader::Result result) {
        {
            std::lock_guard lock(task->mutex);
            task->logitech = std::move(result);
        }
        arrived();
    });
}

void DeviceBatteryCenter::finishRead(const std::shared_ptr<ReadTask>& task) {
    // A read that stop() cancelled, or that a later read replaced, is dropped.
    if (m_task != task) return;
    std::vector<DeviceBattery> merged = merge(task->logitech->devices, std::move(*task->bluetooth));
    bool didChange = false;
    if (merged != m_accessories) {
        m_accessories = std::move(merged);
        didChange = true;
    }
    if (task->logitech->needsInputMonitoring != m_needsInputMonitoring) {
        m_needsInputMonitoring = task->logitech->needsInputMonitoring;
        didChange = true;
    }
    if (didChange) Q_EMIT changed();
    setUpdatedAt(m_loop.clock().now());
    m_task.reset();
    setIsReading(false);
}

void DeviceBatteryCenter::startMobileWatcher() {
    if (batteryCareDevices || m_ownMobile) return;
    if (!m_mobileWatching.isAvailable || !m_mobileWatching.makeWatcher || !m_mobileWatching.isAvailable()) return;
    std::weak_ptr<int> alive = m_alive;
    m_ownMobile = m_mobileWatching.makeWatcher([this, alive](std::vector<MobileBattery> devices) {
        if (alive.expired() || devices == m_ownMobileDevices) return;
        m_ownMobileDevices = std::move(devices);
        Q_EMIT changed();
    });
}

void DeviceBatteryCenter::stop() {
    m_task.reset();
    setIsReading(false);
    m_ownMobile.reset();
    bool didChange = false;
    if (!m_ownMobileDevices.empty() || !m_accessories.empty()) {
        m_ownMobileDevices.clear();
        m_accessories.clear();
        didChange = true;
    }
    if (didChange) Q_EMIT changed();
    setUpdatedAt(std::nullopt);
}

DeviceBattery DeviceBatteryCenter::deviceBattery(const MobileBattery& mobile) {
    DeviceBattery d;
    d.id = QStringLiteral("mobile:") + mobile.id;
    d.name = mobile.name;
    const QString model = mobile.model.toLower();
    if (model.startsWith(QLatin1String("ipad"))) d.kind = DeviceBattery::Kind::tablet;
    else if (model.startsWith(QLatin1String("watch"))) d.kind = DeviceBattery::Kind::watch;
    else d.kind = DeviceBattery::Kind::phone;
    d.percent = mobile.percent;
    if (mobile.percent) d.isCharging = mobile.isCharging;
    d.connection = mobile.overWiFi ? DeviceBattery::Connection::wifi : DeviceBattery::Connection::cable;
    return d;
}

std::vector<DeviceBattery> DeviceBatteryCenter::mobileBatteries() const {
    const std::vector<MobileBattery> own = batteryCareDevices ? batteryCareDevices() : m_ownMobileDevices;
    std::vector<DeviceBattery> all = m_accessories;
    for (const MobileBattery& mobile : own) all.push_back(deviceBattery(mobile));
    sortForDisplay(all);
    return all;
}

std::vector<DeviceBattery> DeviceBatteryCenter::merge(const std::vector<DeviceBattery>& incoming,
                                                      std::vector<DeviceBattery> known) {
    auto matches = [](const DeviceBattery& a, const DeviceBattery& b) {
        if (a.vendorID && a.productID && b.vendorID && b.productID)
            return *a.vendorID == *b.vendorID && *a.productID == *b.productID;
        return BluetoothBatteryReader::trimHorizontal(a.name)
                   .compare(BluetoothBatteryReader::trimHorizontal(b.name), Qt::CaseInsensitive) == 0;
    };
    for (const DeviceBattery& device : incoming) {
        auto match = std::find_if(known.begin(), known.end(), [&](const DeviceBattery& k) { return matches(k, device); });
        if (match == known.end()) {
            known.push_back(device);
            continue;
        }
        if (!match->percent && match->parts.empty()) match->percent = device.percent;
        if (!match->isCharging) match->isCharging = device.isCharging;
        if (match->kind == DeviceBattery::Kind::other) match->kind = device.kind;
    }
    return known;
}

} // namespace vantrel
