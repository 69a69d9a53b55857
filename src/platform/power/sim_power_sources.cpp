#include "platform/power/sim_power_sources.h"

#include "platform/process/proc_folder.h"

#include "kit/base/json.h"
#include "platform/power/battery_registry.h"
#include "platform/sim/sim_mac.h"
#include "platform/sim/sim_shared_state.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <unistd.h>

namespace vantrel {

using json::Json;

namespace {

constexpr const char* kKey = "power";
constexpr double kDefaultCpuWatts = 5.0;

bool processGone(std::int64_t pid) {
    // Another user's process can't be signalled but is alive all the same.
    return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

QString processName(std::int64_t pid) { return ProcFolder().name(pid); }

// Busy CPU seconds of a process (user and system), from /proc.
std::optional<double> cpuSeconds(std::int64_t pid) {
    const std::optional<ProcStat> stat = ProcFolder().stat(pid);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (!stat || perSecond <= 0) return std::nullopt;
    const double ticks = double(stat->userTicks + stat->systemTicks);
    return ticks / double(perSecond);
}

// The state from the scenario section, keeping only what this facility knows.
Json fromScenario(const Json& section) {
    Json power = Json::object();
    if (!section.is_object()) return power;
    if (auto it = section.find("battery"); it != section.end() && BatteryState::fromJson(*it)) power["battery"] = *it;
    for (const char* key : {"registry", "powerSources"})
        if (auto it = section.find(key); it != section.end()) power[key] = *it;
    for (const char* key : {"thermalState", "lowPowerMode", "refusesAssertions", "cpuWatts", "processEnergy",
                            "assertionsUnreadable", "clamshellClosed"})
        if (auto it = section.find(key); it != section.end()) power[key] = *it;
    if (auto it = section.find("assertions"); it != section.end() && it->is_array()) {
        Json& list = power["assertions"] = Json::array();
        for (Json entry : *it) {
            if (!entry.is_object()) continue;
            entry["simulated"] = true;
            list.push_back(std::move(entry));
        }
    }
    return power;
}

const Json& sub(const Json& power, const char* key) {
    static const Json null;
    if (!power.is_object()) return null;
    const auto it = power.find(key);
    return it == power.end() ? null : *it;
}

} // namespace

SimPowerSources::SimPowerSources(SimSharedState& state, const nlohmann::json& scenarioSection)
    : m_state(state), m_scenario(std::make_unique<Json>(fromScenario(scenarioSection))), m_ownerPid(::getpid()) {}

SimPowerSources::SimPowerSources(SimMac& mac) : SimPowerSources(mac.sharedState(), mac.section(kKey)) {}

SimPowerSources::~SimPowerSources() = default;

nlohmann::json SimPowerSources::current() const {
    const Json state = m_state.read();
    const Json& power = sub(state, kKey);
    return power.is_object() ? power : *m_scenario;
}

bool SimPowerSources::change(const std::function<void(nlohmann::json& power)>& edit) {
    return m_state.update([&](Json& state) {
        if (!state.contains(kKey) || !state[kKey].is_object()) state[kKey] = *m_scenario;
        edit(state[kKey]);
    });
}

std::optional<BatteryState> SimPowerSources::battery() const {
    const Json power = current();
    // The registry form, when scripted, is read the way the Mac's own tables are.
    if (power.is_object() && power.contains("registry")) {
        const Json& registry = sub(power, "registry");
        const Json& sources = sub(power, "powerSources");
        return batteryStateFromRegistry(registry.is_null() ? nullptr : &registry, sources.is_null() ? nullptr : &sources);
    }
    return BatteryState::fromJson(sub(power, "battery"));
}

bool SimPowerSources::setRegistry(const nlohmann::json& properties, const nlohmann::json& powerSources) {
    const bool written = change([&](Json& power) {
        power["registry"] = properties;
        power["powerSources"] = powerSources;
    });
    if (written) notifyPowerObservers();
    return written;
}

ThermalState SimPowerSources::thermalState() const {
    QString name;
    json::read(current(), "thermalState", name);
    return thermalStateFromName(name).value_or(ThermalState::nominal);
}

bool SimPowerSources::lowPowerMode() const {
    bool on = false;
    json::read(current(), "lowPowerMode", on);
    return on;
}

std::optional<std::uint32_t> SimPowerSources::createAssertion(const QString& type, int level, const QString& name) {
    std::optional<std::uint32_t> created;
    const QString process = processName(m_ownerPid);
    const bool written = change([&](Json& power) {
        bool refuses = false;
        json::read(power, "refusesAssertions", refuses);
        if (refuses || type.isEmpty()) return;
        std::uint32_t next = 1;
        json::read(power, "nextAssertionId", next);
        if (next == 0) next = 1;
        Json& list = power["assertions"];
        if (!list.is_array()) list = Json::array();
        // Assertions of processes that ended went with them.
        for (auto it = list.begin(); it != list.end();) {
            std::int64_t owner = 0;
            bool simulated = false;
            json::read(*it, "simulated", simulated);
            it = simulated || (json::read(*it, "pid", owner) && !processGone(owner)) ? it + 1 : list.erase(it);
        }
        list.push_back({{"id", next}, {"pid", m_ownerPid}, {"process", process}, {"type", type}, {"name", name},
                        {"level", level}});
        created = next;
        power["nextAssertionId"] = next + 1;
    });
    return written ? created : std::nullopt;
}

bool SimPowerSources::releaseAssertion(std::uint32_t id) {
    bool released = false;
    const bool written = change([&](Json& power) {
        Json& list = power["assertions"];
        if (!list.is_array()) {
            list = Json::array();
            return;
        }
        for (auto it = list.begin(); it != list.end(); ++it) {
            std::uint32_t held = 0;
            std::int64_t owner = 0;
            json::read(*it, "id", held);
            json::read(*it, "pid", owner);
            if (held == id && owner == m_ownerPid) {
                list.erase(it);
                released = true;
                return;
            }
        }
    });
    return written && released;
}

std::optional<std::vector<PowerAssertionRecord>> SimPowerSources::assertionsByProcess() const {
    std::vector<PowerAssertionRecord> records;
    const Json power = current();
    bool unreadable = false;
    if (json::read(power, "assertionsUnreadable", unreadable) && unreadable) return std::nullopt;
    const Json& list = sub(power, "assertions");
    if (!list.is_array()) return records;
    for (const Json& entry : list) {
        PowerAssertionRecord r;
        std::int64_t pid = 0;
        if (!json::read(entry, "pid", pid) || !json::read(entry, "type", r.type)) continue;
        // The system ends a process's assertions with the process.
        bool simulated = false;
        json::read(entry, "simulated", simulated);
        if (!simulated && processGone(pid)) continue;
        std::int32_t onBehalfOf = 0;
        if (json::read(entry, "onBehalfOf", onBehalfOf)) r.onBehalfOf = onBehalfOf;
        r.pid = std::int32_t(pid);
        json::read(entry, "process", r.process);
        json::read(entry, "name", r.name);
        std::uint32_t id = 0;
        if (json::read(entry, "id", id)) r.id = id;
        int level = 255;
        json::read(entry, "level", level);
        r.isOn = level != 0;
        records.push_back(std::move(r));
    }
    return records;
}

std::optional<double> SimPowerSources::processEnergyJoules(std::int64_t pid) const {
    const Json power = current();
    double scripted = 0;
    if (json::read(sub(power, "processEnergy"), std::to_string(pid), scripted)) return scripted;
    const std::optional<double> busy = cpuSeconds(pid);
    if (!busy) return std::nullopt;
    double watts = kDefaultCpuWatts;
    json::read(power, "cpuWatts", watts);
    return *busy * (std::isfinite(watts) && watts > 0 ? watts : 0.0);
}

bool SimPowerSources::setBattery(const std::optional<BatteryState>& battery) {
    const bool written = changeSource([&](Json& power) {
        if (battery) power["battery"] = battery->toJson();
        else power.erase("battery");
        power.erase("registry");
        power.erase("powerSources");
    });
    notifyPowerObservers();
    return written;
}

bool SimPowerSources::updateBattery(const std::function<void(BatteryState&)>& edit) {
    const bool written = changeSource([&](Json& power) {
        std::optional<BatteryState> state = BatteryState::fromJson(sub(power, "battery"));
        if (!state) return;
        edit(*state);
        power["battery"] = state->toJson();
    });
    notifyPowerObservers();
    return written;
}

PowerObserverId SimPowerSources::observePowerSource(std::function<void()> handler) {
    const PowerObserverId id = m_nextObserver++;
    m_observers[id] = std::move(handler);
    return id;
}

void SimPowerSources::removePowerObserver(PowerObserverId id) { m_observers.erase(id); }

void SimPowerSources::notifyPowerObservers() {
    // A copy: a handler may add or remove observers.
    const auto observers = m_observers;
    for (const auto& [id, handler] : observers)
        if (m_observers.contains(id) && handler) handler();
}

std::optional<bool> SimPowerSources::clamshellClosed() const {
    const Json power = current();
    auto it = power.find("clamshellClosed");
    if (it == power.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

bool SimPowerSources::setClamshellClosed(std::optional<bool> closed) {
    return change([&](Json& power) {
        if (closed) power["clamshellClosed"] = *closed;
        else power.erase("clamshellClosed");
    });
}

bool SimPowerSources::sleepNow() {
    return change([](Json& power) {
        int count = 0;
        json::read(power, "sleepRequests", count);
        power["sleepRequests"] = count + 1;
    });
}

int SimPowerSources::sleepRequests() const {
    int count = 0;
    json::read(current(), "sleepRequests", count);
    return count;
}

bool SimPowerSources::advance(double seconds) {
    bool moved = false;
    const bool written = m_state.update([&](Json& state) {
        if (!state.contains(kKey) || !state[kKey].is_object()) state[kKey] = *m_scenario;
        Json& power = state[kKey];
        std::optional<BatteryState> battery = BatteryState::fromJson(sub(power, "battery"));
        if (!battery) return;
        const Json values = state.contains("smc") && state["smc"].is_object() ? state["smc"].value("values", Json::object()) : Json::object();
        auto nonZero = [&values](const char* key) {
            const std::string hex = values.value(key, std::string());
            return hex.find_first_not_of('0') != std::string::npos;
        };
        const bool inhibited = nonZero("CHTE") || nonZero("CH0B");
        const bool forced = nonZero("CHIE") || nonZero("CH0I");
        const double chargeRate = power.value("chargeRate", 60.0), drainRate = power.value("drainRate", 12.0);
        double level = battery->hardwarePercent > 0 ? battery->hardwarePercent : double(battery->percent);
        const bool charging = battery->isPluggedIn && !inhibited && !forced && level < 100;
        if (charging) level = std::min(100.0, level + chargeRate * seconds / 3600);
        else if (!battery->isPluggedIn || forced) level = std::max(0.0, level - drainRate * seconds / 3600);
        battery->hardwarePercent = level;
        battery->percent = std::int64_t(std::lround(level));
        battery->isCharging = charging && level < 100;
        battery->isFullyCharged = battery->isPluggedIn && level >= 100;
        power["battery"] = battery->toJson();
        std::int64_t sequence = 0;
        json::read(power, "sourceSequence", sequence);
        power["sourceSequence"] = m_seenSource = sequence + 1;
        moved = true;
    });
    if (moved) notifyPowerObservers();
    return written;
}

bool SimPowerSources::changeSource(const std::function<void(nlohmann::json& power)>& edit) {
    return change([&](Json& power) {
        edit(power);
        std::int64_t sequence = 0;
        json::read(power, "sourceSequence", sequence);
        power["sourceSequence"] = m_seenSource = sequence + 1;
    });
}

PowerObserverId SimPowerSources::observeSystemPower(std::function<void(SystemPowerEvent)> handler) {
    if (!handler) return 0;
    const PowerObserverId id = m_nextObserver++;
    m_systemObservers[id] = std::move(handler);
    return id;
}

void SimPowerSources::removeSystemPowerObserver(PowerObserverId id) { m_systemObservers.erase(id); }

void SimPowerSources::notifySystemPower(SystemPowerEvent event) {
    const auto observers = m_systemObservers;
    for (const auto& [id, handler] : observers)
        if (m_systemObservers.contains(id) && handler) handler(event);
}

bool SimPowerSources::setAsleep(bool asleep) {
    const bool written = change([&](Json& power) {
        Json& system = power["systemPower"];
        if (!system.is_object()) system = Json::object();
        std::int64_t sequence = 0;
        json::read(system, "sequence", sequence);
        system["sequence"] = m_seenSystem = sequence + 1;
        system["asleep"] = asleep;
    });
    notifySystemPower(asleep ? SystemPowerEvent::willSleep : SystemPowerEvent::hasPoweredOn);
    return written;
}

bool SimPowerSources::willSleep() { return setAsleep(true); }
bool SimPowerSources::hasPoweredOn() { return setAsleep(false); }

void SimPowerSources::watch(MainLoop& loop, double seconds) {
    // What is there now is not news.
    const Json power = current();
    m_seenSource = 0;
    json::read(power, "sourceSequence", m_seenSource);
    m_seenSystem = 0;
    json::read(sub(power, "systemPower"), "sequence", m_seenSystem);
    m_watch = std::make_unique<ScopedTimer>();
    m_watch->every(loop, seconds, [this] { checkForChanges(); });
}

void SimPowerSources::stopWatching() { m_watch.reset(); }

void SimPowerSources::checkForChanges() {
    const Json power = current();
    std::int64_t source = 0, system = 0;
    json::read(power, "sourceSequence", source);
    const Json& systemPower = sub(power, "systemPower");
    json::read(systemPower, "sequence", system);
    if (system != m_seenSystem) {
        m_seenSystem = system;
        bool asleep = false;
        json::read(systemPower, "asleep", asleep);
        // Only the latest is told: a sleep and wake between two looks reads as the wake.
        notifySystemPower(asleep ? SystemPowerEvent::willSleep : SystemPowerEvent::hasPoweredOn);
    }
    if (source != m_seenSource) {
        m_seenSource = source;
        notifyPowerObservers();
    }
}

bool SimPowerSources::setThermalState(ThermalState state) {
    return change([&](Json& power) { power["thermalState"] = thermalStateName(state); });
}

bool SimPowerSources::setLowPowerMode(bool on) {
    return change([&](Json& power) { power["lowPowerMode"] = on; });
}

bool SimPowerSources::setRefusesAssertions(bool refuses) {
    return change([&](Json& power) { power["refusesAssertions"] = refuses; });
}

bool SimPowerSources::setProcessEnergy(std::int64_t pid, double joules) {
    return change([&](Json& power) {
        Json& table = power["processEnergy"];
        if (!table.is_object()) table = Json::object();
        table[std::to_string(pid)] = joules;
    });
}

} // namespace vantrel
