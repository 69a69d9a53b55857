#pragma once

#include "platform/devices/hid_registry.h"

#include <QString>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// A device that answers HID++ 2.0 requests from a script: one per device
// index (0xFF for a directly connected device, 1 to 6 for receiver slots).
struct SimHidPeer {
    std::optional<QByteArray> name;       // feature 0x0005 present when name or type is set
    std::optional<int> nameLength;        // overrides the length the device reports
    std::optional<int> type;
    std::optional<QByteArray> unifiedBattery; // answer of 0x1004 function 1
    std::optional<QByteArray> batteryStatus;  // answer of 0x1000 function 0
    std::map<int, int> features;              // feature id -> index; filled from the above when absent
    bool silent = false;                      // never answers
    bool emptySlot = false;                   // refuses everything like an empty receiver slot
    std::vector<QByteArray> noise;            // raw input reports sent before every answer
};

struct SimHidServiceScript {
    QVariantMap properties;
    bool opens = true;
    bool sendFails = false;
    std::map<int, SimHidPeer> peers;
};

// The simulated HID manager: services from the scenario's "hidDevices"
// section, and a scripted HID++ responder behind every opened device. Runs on
// time of its own that moves only while a reader waits for input, so a silent
// device costs no real time.
class SimHidRegistry final : public HidRegistry {
public:
    SimHidRegistry() = default;
    explicit SimHidRegistry(const nlohmann::json& section);

    void addService(SimHidServiceScript script);
    // Input Monitoring: the app asks the permissions facility (called on the
    // scanning thread); without a check the fixed answer applies, "not granted"
    // until set.
    void setListenAccessCheck(std::function<bool()> check);
    void setListenAccessGranted(bool granted);
    void setListingFails(bool fails);

    bool listenAccessGranted() const override;
    std::optional<std::vector<HidService>> services() override;
    std::unique_ptr<HidDevice> open(const HidService& service) override;
    double now() const override;
    void runLoop(double maxSeconds) override;

    // For tests: every request sent, and how many devices are open now.
    std::vector<QByteArray> sentReports() const;
    int openDeviceCount() const;

private:
    class Device;
    friend class Device;

    mutable std::mutex m_mutex;
    std::vector<SimHidServiceScript> m_scripts;
    bool m_listenAccess = false;
    std::function<bool()> m_listenAccessCheck;
    bool m_listingFails = false;
    double m_now = 0;
    std::vector<Device*> m_open;
    std::vector<QByteArray> m_sent;
};

} // namespace vantrel
