#include "platform/mobile/mobile_devices.h"

#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

SimMobileDevices::SimMobileDevices(const Json& section) : m_devices(std::make_unique<std::map<QString, Json>>()) {
    if (!section.is_object()) return;
    m_available = section.value("available", true);
    for (const Json& d : section.value("devices", Json::array()))
        if (d.is_object() && d.contains("id") && d["id"].is_string()) (*m_devices)[QString::fromStdString(d["id"].get<std::string>())] = d;
}

SimMobileDevices::~SimMobileDevices() = default;

MobileDevices::SubscriptionId SimMobileDevices::subscribe(Callback callback) {
    if (!m_available) return 0;
    const SubscriptionId id = ++m_next;
    m_callbacks[id] = callback;
    for (const auto& [deviceId, d] : *m_devices) callback(Message::connected, deviceId, d.value("overWiFi", false));
    return id;
}

void SimMobileDevices::unsubscribe(SubscriptionId id) { m_callbacks.erase(id); }

std::optional<MobileDevices::Values> SimMobileDevices::read(const QString& deviceId) const {
    const auto it = m_devices->find(deviceId);
    if (it == m_devices->end() || it->second.value("refuses", false)) return std::nullopt;
    const Json& d = it->second;
    Values v;
    if (d.contains("name") && d["name"].is_string()) v.name = QString::fromStdString(d["name"].get<std::string>());
    if (d.contains("model") && d["model"].is_string()) v.model = QString::fromStdString(d["model"].get<std::string>());
    if (d.contains("percent") && d["percent"].is_number_integer()) v.percent = d["percent"].get<int>();
    v.isCharging = d.value("isCharging", false);
    std::map<QString, std::int64_t> registry;
    for (const char* key : {"DesignCapacity", "AppleRawMaxCapacity", "NominalChargeCapacity", "CycleCount"}) {
        static const std::map<std::string, std::string> field{{"DesignCapacity", "designCapacity"},
                                                              {"AppleRawMaxCapacity", "maxCapacity"},
                                                              {"NominalChargeCapacity", "nominalCapacity"},
                                                              {"CycleCount", "cycleCount"}};
        const auto f = d.find(field.at(key));
        if (f != d.end() && f->is_number_integer()) registry[QString::fromLatin1(key)] = f->get<std::int64_t>();
    }
    if (!registry.empty()) v.powerSource = registry;
    return v;
}

void SimMobileDevices::connect(const Json& device) {
    const QString id = QString::fromStdString(device.value("id", std::string()));
    if (id.isEmpty()) return;
    (*m_devices)[id] = device;
    auto callbacks = m_callbacks;
    for (const auto& [sid, cb] : callbacks) cb(Message::connected, id, device.value("overWiFi", false));
}

void SimMobileDevices::disconnect(const QString& deviceId) {
    m_devices->erase(deviceId);
    auto callbacks = m_callbacks;
    for (const auto& [sid, cb] : callbacks) cb(Message::disconnected, deviceId, false);
}

} // namespace vantrel
