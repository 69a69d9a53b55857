#include "kit/services/touch/multitouch_bridge.h"

#include <cstring>

namespace vantrel {

std::vector<Touch> parseContacts(const std::byte* records, std::int32_t count) {
    std::vector<Touch> out;
    if (!records || count < 1) return out;
    out.reserve(std::size_t(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::byte* r = records + std::size_t(i) * kMTContactRecordSize;
        std::int32_t id = 0, state = 0;
        float x = 0, y = 0, size = 0;
        std::memcpy(&id, r + 16, 4);
        std::memcpy(&state, r + 20, 4);
        std::memcpy(&x, r + 32, 4);
        std::memcpy(&y, r + 36, 4);
        std::memcpy(&size, r + 48, 4);
        out.push_back({id, x, y, size, state == 3 || state == 4, state == 3});
    }
    return out;
}

MultitouchFunctions MultitouchBridge::load(MultitouchFramework* framework) {
    if (!framework) return {};
    MultitouchFunctions f = framework->bind();
    const bool required = f.createList && f.registerCallback && f.unregisterCallback && f.start && f.stop &&
                          f.isBuiltIn && f.family && f.deviceID && f.surfaceSize;
    return required ? f : MultitouchFunctions{};
}

MultitouchBridge::MultitouchBridge(MultitouchFramework* framework)
    : m_api(load(framework)), m_self(std::make_shared<MultitouchBridge*>(this)) {
    std::weak_ptr<MultitouchBridge*> weak = m_self;
    m_callback = [weak](MTDeviceRef device, const std::byte* records, std::int32_t count, double timestamp) {
        if (auto self = weak.lock()) (*self)->deliver(device, records, count, timestamp);
        return 0;
    };
}

MultitouchBridge::~MultitouchBridge() {
    std::lock_guard lock(m_mutex);
    if (m_isRunning) stopAll();
    m_isRunning = false;
}

std::optional<TrackpadDevice> MultitouchBridge::deviceInfo(const MultitouchFunctions& api, MTDeviceRef device) {
    std::int32_t family = 0;
    api.family(device, &family);
    const bool builtIn = api.isBuiltIn(device);
    if (!builtIn && (family == 112 || family == 113)) return std::nullopt;
    std::int32_t w = 0, h = 0;
    api.surfaceSize(device, &w, &h);
    const double width = w / 100.0, height = h / 100.0;
    const bool measured = width > 0 && height > 0;
    if (measured) {
        if (!builtIn && width < 80) return std::nullopt;
        if (width / height > 4) return std::nullopt;
    }
    std::uint64_t id = 0;
    const int status = api.deviceID(device, &id);
    if (status != 0 || id == 0) id = std::uint64_t(reinterpret_cast<std::uintptr_t>(device));
    return TrackpadDevice{id, builtIn, measured ? width : 130, measured ? height : 80};
}

void MultitouchBridge::startAll() {
    for (const Device& d : m_devices) {
        m_api.registerCallback(d.ref, m_callback);
        m_api.start(d.ref, 0);
    }
}

void MultitouchBridge::stopAll() {
    for (const Device& d : m_devices) {
        m_api.unregisterCallback(d.ref);
        m_api.stop(d.ref);
    }
}

std::vector<TrackpadDevice> MultitouchBridge::refreshDevices() {
    if (!m_api.createList) return {};
    std::lock_guard lock(m_mutex);
    if (m_isRunning) stopAll();
    m_devices.clear();
    m_actuators.clear();
    // The framework keeps every list it hands out alive: handles stay valid.
    if (auto list = m_api.createList()) {
        for (MTDeviceRef ref : *list) {
            if (!ref) continue;
            if (auto info = deviceInfo(m_api, ref)) m_devices.push_back({ref, *info});
        }
    }
    if (m_isRunning) startAll();
    std::vector<TrackpadDevice> out;
    for (const Device& d : m_devices) out.push_back(d.info);
    return out;
}

QUuid MultitouchBridge::addListener(Listener listener) {
    const QUuid token = QUuid::createUuid();
    if (!m_api.createList) return token;
    std::lock_guard lock(m_mutex);
    m_listeners[token] = std::make_shared<const Listener>(std::move(listener));
    if (!m_isRunning) {
        startAll();
        m_isRunning = true;
    }
    return token;
}

void MultitouchBridge::removeListener(const QUuid& token) {
    if (!m_api.createList) return;
    std::lock_guard lock(m_mutex);
    if (m_listeners.erase(token) && m_listeners.empty() && m_isRunning) {
        stopAll();
        m_isRunning = false;
    }
}

void MultitouchBridge::deliver(MTDeviceRef device, const std::byte* records, std::int32_t count, double timestamp) {
    std::vector<std::shared_ptr<const Listener>> listeners;
    std::optional<std::uint64_t> id;
    {
        std::lock_guard lock(m_mutex);
        for (const Device& d : m_devices)
            if (device && d.ref == device) id = d.info.id;
        for (const auto& [token, listener] : m_listeners) listeners.push_back(listener);
    }
    if (!id) return;
    const TouchFrame frame{*id, timestamp, parseContacts(records, count)};
    for (const auto& listener : listeners) (*listener)(frame);
}

bool MultitouchBridge::actuate(std::uint64_t deviceID, std::int32_t actuation) {
    if (!m_api.createList || !m_api.actuatorCreate || !m_api.actuatorOpen || !m_api.actuatorActuate) return false;
    MTActuatorRef handle = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_actuators.find(deviceID);
        if (it != m_actuators.end()) {
            handle = it->second;
        } else {
            handle = m_api.actuatorCreate(deviceID);
            if (!handle) return false;
            if (m_api.actuatorOpen(handle) != 0) return false;
            m_actuators[deviceID] = handle;
        }
    }
    return m_api.actuatorActuate(handle, actuation, 0, 0.0f, 0.0f) == 0;
}

} // namespace vantrel
