#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// One of the user's own iPhones, iPads or watches with its battery, as the
// battery care watcher reports it (only the fields the battery centre reads).
struct MobileBattery {
    QString id;
    QString name;
    QString model; // product type, e.g. "iPhone15,2"
    std::optional<int> percent;
    bool isCharging = false;
    bool overWiFi = false;
    std::optional<double> health; // full charge over design capacity, at most 1
    std::optional<int> cycles;
    bool operator==(const MobileBattery&) const = default;
};

// How the battery centre reaches battery care's own-device watcher without
// linking it: whether the device framework is there, and a factory for a
// watcher that reports each new complete list on the main thread and keeps
// watching until the returned handle is released.
struct MobileDeviceWatching {
    std::function<bool()> isAvailable;
    std::function<std::shared_ptr<void>(std::function<void(std::vector<MobileBattery>)>)> makeWatcher;
};

} // namespace vantrel
