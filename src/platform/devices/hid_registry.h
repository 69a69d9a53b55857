#pragma once

#include <QByteArray>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// One HID service of the I/O registry with its registry properties
// ("VendorID", "ProductID", "Product", "SerialNumber", "DeviceUsagePairs": a
// list of maps with "DeviceUsagePage" and "DeviceUsage").
struct HidService {
    std::uint64_t entryID = 0;
    QVariantMap properties;
};

// An opened HID device. Input reports reach the handler only while the
// opening thread runs its loop (HidRegistry::runLoop).
class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual void setInputReportHandler(std::function<void(const QByteArray&)> handler) = 0;
    // Sends an output report (the bytes include the report id). False on error.
    virtual bool sendOutputReport(std::uint8_t reportID, const QByteArray& report) = 0;
    // Stops input and closes the device; later calls do nothing.
    virtual void close() = 0;
};

// The HID manager as the device readers use it. A scan uses it from one
// thread at a time.
class HidRegistry {
public:
    virtual ~HidRegistry() = default;
    // Whether listening to input is allowed (Input Monitoring).
    virtual bool listenAccessGranted() const = 0;
    // Every service of class IOHIDDevice; none when the listing fails.
    virtual std::optional<std::vector<HidService>> services() = 0;
    // Opens a service; null when it cannot be opened.
    virtual std::unique_ptr<HidDevice> open(const HidService& service) = 0;
    // Seconds on the clock the HID exchanges are timed by.
    virtual double now() const = 0;
    // Runs the calling thread's loop for at most `maxSeconds`, returning after
    // the first input report handled.
    virtual void runLoop(double maxSeconds) = 0;
};

} // namespace vantrel
