#pragma once

#include "kit/base/main_loop.h"
#include "kit/services/batteries/mobile_battery.h"
#include "platform/mobile/mobile_devices.h"

#include <functional>
#include <map>
#include <memory>

namespace vantrel {

// Watches the user's iPhones and iPads and reports the whole list, sorted by
// name, after every read and every departure. Its subscription ends with it.
class MobileDeviceWatcher {
public:
    static constexpr double kRefreshPeriod = 600;
    using OnChange = std::function<void(std::vector<MobileBattery>)>;

    using Background = std::function<void(std::function<void()>)>;
    // `background` runs each device read off the main thread (tests run it inline).
    MobileDeviceWatcher(MobileDevices& framework, MainLoop& loop, OnChange onChange, Background background = {});
    ~MobileDeviceWatcher();
    MobileDeviceWatcher(const MobileDeviceWatcher&) = delete;
    MobileDeviceWatcher& operator=(const MobileDeviceWatcher&) = delete;

    void refresh();
    static MobileBattery readDevice(const MobileDevices& framework, const MobileBattery& previous);

private:
    void handle(MobileDevices::Message message, const QString& id, bool overNetwork);
    void read(const QString& id);
    void publish();

    MobileDevices& m_framework;
    MainLoop& m_loop;
    OnChange m_onChange;
    Background m_background;
    std::map<QString, MobileBattery> m_devices;
    MobileDevices::SubscriptionId m_subscription = 0;
    ScopedTimer m_refresh;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The battery centre's way to this watcher.
MobileDeviceWatching mobileDeviceWatching(MobileDevices& framework, MainLoop& loop);

} // namespace vantrel
