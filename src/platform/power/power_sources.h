#pragma once

#include "platform/power/battery_state.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// The system's thermal pressure, as the process information reports it.
enum class ThermalState { nominal, fair, serious, critical };

// One power assertion held by some process.
struct PowerAssertionRecord {
    std::int32_t pid = 0;
    QString process;
    QString type;
    QString name;
    std::optional<std::uint32_t> id;
    bool isOn = true;
    // The process the assertion is held for, when a helper holds it for another.
    std::optional<std::int32_t> onBehalfOf;
    bool operator==(const PowerAssertionRecord&) const = default;
};

using PowerObserverId = std::uint64_t;

// The system's own sleep and wake, as a process that must act first hears them.
enum class SystemPowerEvent {
    willSleep,   // about to sleep: the handler runs before the system goes on
    hasPoweredOn // awake again
};

// The Mac's power: battery and charger, thermal state, low power mode,
// power assertions and per-process energy accounting.
class PowerSources {
public:
    virtual ~PowerSources() = default;

    // The battery's registry entry read now; none on a Mac without a battery.
    virtual std::optional<BatteryState> battery() const = 0;
    virtual ThermalState thermalState() const = 0;
    virtual bool lowPowerMode() const = 0;

    // Creates an assertion owned by this process; none when the system refuses.
    // `level` 255 is on, 0 off.
    virtual std::optional<std::uint32_t> createAssertion(const QString& type, int level, const QString& name) = 0;
    // False when no such assertion is held by this process.
    virtual bool releaseAssertion(std::uint32_t id) = 0;
    // Every process's assertions; none when the reading fails.
    virtual std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const = 0;

    // The process's cumulative energy in joules; none when its usage can't be read.
    virtual std::optional<double> processEnergyJoules(std::int64_t pid) const = 0;

    // Calls `handler` on the main thread after the power source may have
    // changed (adapter plugged or unplugged, charge, a battery appearing).
    // 0 when the system offers no such notification.
    virtual PowerObserverId observePowerSource(std::function<void()> /*handler*/) { return 0; }
    virtual void removePowerObserver(PowerObserverId /*id*/) {}
    // Calls `handler` on the main thread when the system is about to sleep
    // (it waits for the handler to return) and when it has woken.
    // 0 when the system offers no such notice.
    virtual PowerObserverId observeSystemPower(std::function<void(SystemPowerEvent)> /*handler*/) { return 0; }
    virtual void removeSystemPowerObserver(PowerObserverId /*id*/) {}
    // The lid: closed (true) or open; none when it can't be read.
    virtual std::optional<bool> clamshellClosed() const { return std::nullopt; }
    // Puts the machine to sleep now; false when that isn't possible here.
    virtual bool sleepNow() { return false; }
};

QString thermalStateName(ThermalState state);
std::optional<ThermalState> thermalStateFromName(const QString& name);

} // namespace vantrel
