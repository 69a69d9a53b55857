#include "tools/battery_care/services/mobile_device_watcher.h"

#include <algorithm>
#include <thread>

namespace vantrel {

MobileDeviceWatcher::MobileDeviceWatcher(MobileDevices& framework, MainLoop& loop, OnChange onChange, Background background)
    : m_framework(framework), m_loop(loop), m_onChange(std::move(onChange)), m_background(std::move(background)) {
    if (!m_background) m_background = [](std::function<void()> work) { std::thread(std::move(work)).detach(); };
    if (!m_framework.isAvailable()) return; // never reports anything
    m_subscription = m_framework.subscribe([this](MobileDevices::Message m, const QString& id, bool net) { handle(m, id, net); });
    m_refresh.every(m_loop, kRefreshPeriod, [this] { refresh(); });
}

MobileDeviceWatcher::~MobileDeviceWatcher() {
    *m_alive = false;
    if (m_subscription) m_framework.unsubscribe(m_subscription); // no notice reaches a gone watcher
}

void MobileDeviceWatcher::handle(MobileDevices::Message message, const QString& id, bool overNetwork) {
    if (id.isEmpty()) return;
    if (message == MobileDevices::Message::connected) {
        MobileBattery b;
        b.id = id;
        b.name = QStringLiteral("iPhone");
        b.overWiFi = overNetwork;
        m_devices[id] = b;
        read(id);
    } else if (message == MobileDevices::Message::disconnected) {
        m_devices.erase(id);
        publish();
    }
}

void MobileDeviceWatcher::refresh() {
    for (const auto& [id, b] : m_devices) read(id);
}

void MobileDeviceWatcher::read(const QString& id) {
    const auto it = m_devices.find(id);
    if (it == m_devices.end()) return;
    const MobileBattery previous = it->second;
    std::weak_ptr<bool> alive = m_alive;
    // The session may block: it runs off the main thread, its result comes back here.
    MobileDevices* framework = &m_framework;
    MainLoop* loop = &m_loop;
    m_background([this, alive, framework, loop, previous, id] {
        MobileBattery next = readDevice(*framework, previous);
        loop->post([this, alive, id, next] {
            if (!alive.lock() || !*alive.lock()) return;
            const auto it = m_devices.find(id);
            if (it == m_devices.end()) return; // gone meanwhile: dropped
            it->second = next;
            publish();
        });
    });
}

void MobileDeviceWatcher::publish() {
    std::vector<MobileBattery> list;
    for (const auto& [id, b] : m_devices) list.push_back(b);
    std::stable_sort(list.begin(), list.end(), [](const MobileBattery& a, const MobileBattery& b) { return a.name < b.name; });
    if (m_onChange) m_onChange(std::move(list));
}

MobileBattery MobileDeviceWatcher::readDevice(const MobileDevices& framework, const MobileBattery& previous) {
    const auto values = framework.read(previous.id);
    if (!values) return previous;
    MobileBattery next = previous;
    next.name = values->name.value_or(previous.name);
    next.model = values->model.value_or(QString());
    next.percent = values->percent;
    next.isCharging = values->isCharging;
    if (values->powerSource) {
        const auto& r = *values->powerSource;
        const std::int64_t design = r.contains("DesignCapacity") ? r.at("DesignCapacity") : 0;
        const std::int64_t full = r.contains("AppleRawMaxCapacity") ? r.at("AppleRawMaxCapacity")
                                  : r.contains("NominalChargeCapacity") ? r.at("NominalChargeCapacity")
                                                                        : 0;
        if (design > 0 && full > 0) next.health = std::min(1.0, double(full) / double(design));
        next.cycles = r.contains("CycleCount") ? std::optional<int>(int(r.at("CycleCount"))) : std::nullopt;
    }
    return next;
}

MobileDeviceWatching mobileDeviceWatching(MobileDevices& framework, MainLoop& loop) {
    MobileDeviceWatching w;
    w.isAvailable = [&framework] { return framework.isAvailable(); };
    w.makeWatcher = [&framework, &loop](std::function<void(std::vector<MobileBattery>)> onChange) -> std::shared_ptr<void> {
        return std::make_shared<MobileDeviceWatcher>(framework, loop, std::move(onChange));
    };
    return w;
}

} // namespace vantrel
