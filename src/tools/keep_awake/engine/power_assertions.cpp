#include "tools/keep_awake/engine/power_assertions.h"

#include "platform/power/battery_state.h"

#include <mutex>

namespace vantrel {

struct PowerAssertions::State {
    PowerSources* power = nullptr;
    mutable std::mutex mutex;
    std::uint32_t system = 0;
    std::uint32_t display = 0;

    void releaseHeld() {
        std::uint32_t s = 0;
        std::uint32_t d = 0;
        {
            const std::lock_guard lock(mutex);
            s = std::exchange(system, 0);
            d = std::exchange(display, 0);
        }
        if (!power) return;
        if (s) power->releaseAssertion(s);
        if (d) power->releaseAssertion(d);
    }
};

PowerAssertions::PowerAssertions(PowerSources* power, BackgroundRunner runner)
    : m_state(std::make_shared<State>()), m_runner(std::move(runner)) {
    m_state->power = power;
}

void PowerAssertions::hold(bool screenOn, const QString& name, std::function<void(bool)> done) {
    auto job = [state = m_state, screenOn, name, done = std::move(done)] {
        state->releaseHeld();
        std::uint32_t s = 0;
        std::uint32_t d = 0;
        if (state->power) {
            s = state->power->createAssertion(QString::fromLatin1(kSystemType), 255, name).value_or(0);
            if (screenOn) d = state->power->createAssertion(QString::fromLatin1(kDisplayType), 255, name).value_or(0);
        }
        {
            const std::lock_guard lock(state->mutex);
            state->system = s;
            state->display = d;
        }
        if (done) done(s != 0);
    };
    if (m_runner) m_runner(std::move(job));
    else job();
}

void PowerAssertions::release() {
    auto job = [state = m_state] { state->releaseHeld(); };
    if (m_runner) m_runner(std::move(job));
    else job();
}

void PowerAssertions::releaseNow() { m_state->releaseHeld(); }

std::uint32_t PowerAssertions::system() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->system;
}

std::uint32_t PowerAssertions::display() const {
    const std::lock_guard lock(m_state->mutex);
    return m_state->display;
}

std::set<std::uint32_t> PowerAssertions::ids() const {
    const std::lock_guard lock(m_state->mutex);
    std::set<std::uint32_t> out;
    if (m_state->system) out.insert(m_state->system);
    if (m_state->display) out.insert(m_state->display);
    return out;
}

PowerSource::PowerSource(PowerSources* power, MainLoop* /*loop*/, bool readAtOnce)
    : m_power(power), m_state(readAtOnce ? readState(power) : State{}) {
    if (m_power) m_observer = m_power->observePowerSource([this] { refresh(); });
}

PowerSource::~PowerSource() {
    if (m_power && m_observer) m_power->removePowerObserver(m_observer);
}

PowerSource::State PowerSource::readState(const PowerSources* power) {
    State state;
    if (!power) return state;
    const std::optional<BatteryState> battery = BatteryState::read(*power);
    if (!battery) return state;
    state.hasBattery = true;
    state.percent = int(battery->percent);
    state.onAdapter = battery->isPluggedIn;
    return state;
}

void PowerSource::refresh() { apply(readState(m_power)); }

void PowerSource::apply(const State& fresh) {
    if (fresh == m_state) return;
    m_state = fresh;
    if (onChange) onChange();
}

std::optional<std::vector<PowerAssertionRecord>> readAllAssertions(const PowerSources* power) {
    if (!power) return std::nullopt;
    return power->assertionsByProcess();
}

} // namespace vantrel
