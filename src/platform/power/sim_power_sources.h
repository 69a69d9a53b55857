#pragma once

#include "kit/base/main_loop.h"
#include "platform/power/power_sources.h"

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class SimMac;
class SimSharedState;

// The simulated Mac's power, kept in the shared state file under "power" so
// that the app, the `vantrel` command and the charge helper see one machine.
// Until something writes it, the state is the scenario's "power" section:
//   "battery": a battery reading in its JSON form (left out: no battery),
//   "registry": the battery entry's properties as the Mac lists them (null: no
//   entry) and "powerSources": the power-source descriptions (left out or null:
//   the list can't be had); when "registry" is present it wins over "battery",
//   and setBattery drops it again (advance moves the ready-made form only),
//   "thermalState": "nominal" | "fair" | "serious" | "critical",
//   "lowPowerMode": bool, "refusesAssertions": bool,
//   "cpuWatts": watts per busy CPU, the estimate of a process's energy,
//   "processEnergy": {"<pid>": joules} scripted readings that win over the estimate,
//   "assertions": [{"pid", "type", "name", "onBehalfOf"}] held by the simulated
//   Mac's own apps and helpers (they never vanish with a real process),
//   "assertionsUnreadable": bool, the listing can't be read,
//   "clamshellClosed": bool, the lid (left out: unknown).
// Sleeping is a recording stand-in: "sleepRequests" counts the requests and
// nothing suspends the machine. The system's own sleep and wake are scripted
// with `willSleep`/`hasPoweredOn` ("systemPower": {"asleep", "sequence"}).
// Every change of the power source bumps "sourceSequence", so that another
// process of the same Mac that `watch`es the state hears of it too.
// Assertions this process creates are kept with its process id and vanish with it.
class SimPowerSources final : public PowerSources {
public:
    SimPowerSources(SimSharedState& state, const nlohmann::json& scenarioSection);
    explicit SimPowerSources(SimMac& mac);
    ~SimPowerSources() override;

    std::optional<BatteryState> battery() const override;
    ThermalState thermalState() const override;
    bool lowPowerMode() const override;
    std::optional<std::uint32_t> createAssertion(const QString& type, int level, const QString& name) override;
    bool releaseAssertion(std::uint32_t id) override;
    std::optional<std::vector<PowerAssertionRecord>> assertionsByProcess() const override;
    std::optional<double> processEnergyJoules(std::int64_t pid) const override;
    PowerObserverId observePowerSource(std::function<void()> handler) override;
    void removePowerObserver(PowerObserverId id) override;
    std::optional<bool> clamshellClosed() const override;
    bool sleepNow() override;
    PowerObserverId observeSystemPower(std::function<void(SystemPowerEvent)> handler) override;
    void removeSystemPowerObserver(PowerObserverId id) override;
    int sleepRequests() const;

    // Scripting the machine (tests and scenario runs). False when the shared
    // state could not be written.
    bool setBattery(const std::optional<BatteryState>& battery);
    bool setRegistry(const nlohmann::json& properties, const nlohmann::json& powerSources);
    bool updateBattery(const std::function<void(BatteryState&)>& change);
    bool setThermalState(ThermalState state);
    bool setLowPowerMode(bool on);
    bool setRefusesAssertions(bool refuses);
    bool setProcessEnergy(std::int64_t pid, double joules);
    bool setClamshellClosed(std::optional<bool> closed);
    // Lets `seconds` pass for the battery: it charges while plugged in unless
    // the simulated SMC's charge keys stop it ("smc.values" in the shared
    // state: CHTE non-zero, or CH0B non-zero), and drains on battery or while
    // CHIE/CH0I run the Mac from it. Rates in percent an hour:
    // "power.chargeRate" (60) and "power.drainRate" (12).
    bool advance(double seconds);
    // The machine going to sleep and waking, told to every observer of this
    // Mac (here at once, in a watching process at its next look).
    bool willSleep();
    bool hasPoweredOn();

    // Looks at the shared state every `seconds` on `loop` and tells this
    // process's observers what other processes changed. Until `stopWatching`
    // or the end of this object.
    void watch(MainLoop& loop, double seconds);
    void stopWatching();
    // One look now (what the watch does each time).
    void checkForChanges();

    // Pretends to be another process when creating assertions (tests).
    void setOwnerProcessId(std::int64_t pid) { m_ownerPid = pid; }

private:
    nlohmann::json current() const;
    bool change(const std::function<void(nlohmann::json& power)>& edit);

    SimSharedState& m_state;
    std::unique_ptr<nlohmann::json> m_scenario;
    void notifyPowerObservers();
    void notifySystemPower(SystemPowerEvent event);
    bool changeSource(const std::function<void(nlohmann::json& state)>& edit);
    bool setAsleep(bool asleep);
    std::int64_t m_ownerPid;
    std::map<PowerObserverId, std::function<void()>> m_observers;
    PowerObserverId m_nextObserver = 1;
    std::map<PowerObserverId, std::function<void(SystemPowerEvent)>> m_systemObservers;
    // The sequences this process has seen (its own changes included).
    std::int64_t m_seenSource = 0;
    std::int64_t m_seenSystem = 0;
    std::unique_ptr<ScopedTimer> m_watch;
};

} // namespace vantrel
