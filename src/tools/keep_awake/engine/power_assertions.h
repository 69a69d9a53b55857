#pragma once

#include "platform/power/power_sources.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class MainLoop;

// Runs system calls that may block (a bus round trip) off the main thread.
// Unset: inline, as tests and the simulated Mac want it.
using BackgroundRunner = std::function<void(std::function<void()>)>;

// The two assertions with which Keep Awake keeps the machine (and, when
// asked, its display) from idle sleep. The calls go through the runner in
// order; `ids` reads what the last finished call left.
class PowerAssertions {
public:
    static constexpr const char* kSystemType = "PreventUserIdleSystemSleep";
    static constexpr const char* kDisplayType = "PreventUserIdleDisplaySleep";

    explicit PowerAssertions(PowerSources* power, BackgroundRunner runner = {});

    // Releases what is held, then takes the system assertion and, with
    // screenOn, the display assertion. `done` gets whether the system
    // assertion was taken (on the runner's thread).
    void hold(bool screenOn, const QString& name, std::function<void(bool systemTaken)> done = {});
    // Releases what is held. Safe with nothing held.
    void release();
    // The same on the calling thread, past the runner (the owner is going away).
    void releaseNow();

    std::uint32_t system() const;
    std::uint32_t display() const;
    // The held ids that aren't 0.
    std::set<std::uint32_t> ids() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    BackgroundRunner m_runner;
};

// The power source as Keep Awake reads it.
class PowerSource {
public:
    struct State {
        bool hasBattery = false;
        std::optional<int> percent;
        bool onAdapter = true;
        bool operator==(const State&) const = default;
    };

    // Reads at once (unless told not to: the owner then reads off the main
    // thread and hands the state to apply()) and follows the system's power notifications.
    PowerSource(PowerSources* power, MainLoop* loop, bool readAtOnce = true);
    ~PowerSource();
    PowerSource(const PowerSource&) = delete;
    PowerSource& operator=(const PowerSource&) = delete;

    // (hasBattery, percent, onAdapter); no battery reads (false, none, true).
    static State readState(const PowerSources* power);

    const State& state() const { return m_state; }
    // Runs after `state` changed.
    std::function<void()> onChange;
    // Reads again; runs onChange only when the state differs.
    void refresh();
    // Takes a state read elsewhere, as refresh() would.
    void apply(const State& state);

private:
    PowerSources* m_power;
    State m_state;
    PowerObserverId m_observer = 0;
};

// Every process's assertions; none when they can't be read.
std::optional<std::vector<PowerAssertionRecord>> readAllAssertions(const PowerSources* power);

} // namespace vantrel
