#pragma once

// The user's iPhones and iPads as the device framework reaches them.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class MobileDevices {
public:
    enum class Message { connected = 1, disconnected = 2 };
    // What one session with a device read; none when it refused.
    struct Values {
        std::optional<QString> name;
        std::optional<QString> model;
        std::optional<int> percent;
        bool isCharging = false;
        // The power source's registry entry from the diagnostics service; none without it.
        std::optional<std::map<QString, std::int64_t>> powerSource;
    };
    using Callback = std::function<void(Message message, const QString& deviceId, bool overNetwork)>;
    using SubscriptionId = std::uint64_t;

    virtual ~MobileDevices() = default;
    // Whether the framework and all it needs were found.
    virtual bool isAvailable() const = 0;
    // Announces devices already attached, then arrivals and departures, on the main thread.
    virtual SubscriptionId subscribe(Callback callback) = 0;
    virtual void unsubscribe(SubscriptionId id) = 0;
    // One session with the device; may block; any thread.
    virtual std::optional<Values> read(const QString& deviceId) const = 0;
};

// The simulated Mac's devices: the scenario's "mobileDevices" section,
// {"available": bool, "devices": [{"id", "name", "model", "percent",
// "isCharging", "overWiFi", "refuses", "designCapacity", "maxCapacity",
// "cycleCount"}]}; tests plug and unplug them.
class SimMobileDevices final : public MobileDevices {
public:
    explicit SimMobileDevices(const nlohmann::json& section);
    ~SimMobileDevices() override;
    bool isAvailable() const override { return m_available; }
    SubscriptionId subscribe(Callback callback) override;
    void unsubscribe(SubscriptionId id) override;
    std::optional<Values> read(const QString& deviceId) const override;

    void connect(const nlohmann::json& device);
    void disconnect(const QString& deviceId);
    std::size_t subscriberCount() const { return m_callbacks.size(); }

private:
    bool m_available = false;
    std::unique_ptr<std::map<QString, nlohmann::json>> m_devices;
    std::map<SubscriptionId, Callback> m_callbacks;
    SubscriptionId m_next = 0;
};

} // namespace vantrel
