#pragma once

#include "tools/battery_care/battery_care.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

class Clock;
class PowerSources;
class ProcFolder;

QString rawValue(AgentKind kind);
QString groupName(AgentKind kind);
QString rawValue(DrainKind kind);
QString groupName(DrainKind kind);

// Each process's energy counter turned into watts between two samples.
class EnergyMeter {
public:
    EnergyMeter(const PowerSources& power, const ProcFolder& processes, const Clock& clock)
        : m_power(power), m_processes(processes), m_clock(clock) {}
    // Watts by process id; empty on a meter's first sample.
    std::map<std::int32_t, double> sample();

private:
    struct Reading {
        double joules = 0;
        double uptime = 0;
    };
    const PowerSources& m_power;
    const ProcFolder& m_processes;
    const Clock& m_clock;
    std::map<std::int32_t, Reading> m_last;
};

namespace energy {

struct ProcessFacts {
    std::int32_t parent = 1;
    QString name;
    std::optional<QString> path;
    QString arguments;
    bool operator==(const ProcessFacts&) const = default;
};
using FactsCache = std::map<std::int32_t, ProcessFacts>;

std::map<std::int32_t, ProcessFacts> gatherFacts(const std::vector<std::int32_t>& pids, FactsCache& cache, const ProcFolder& processes);
std::optional<AgentKind> agentKind(const QString& name, const QString& arguments);
std::optional<DrainKind> drainKind(const QString& name, const std::optional<QString>& path, const QString& arguments);
// Ranked groups, highest watts first; "macOS and other" is always there.
std::vector<EnergyGroup> groups(const std::map<std::int32_t, double>& watts, const std::map<std::int32_t, ProcessFacts>& facts);

} // namespace energy

// Follows each agent run across samples and notes the ones that stopped working.
struct AgentSession {
    std::int32_t id = 0;
    AgentKind kind = AgentKind::claudeCode;
    double startedAt = 0; // seconds, the caller's clock
    double joules = 0;
    double watts = 0;
    double lastBusy = 0;
    bool isWorking = false;
    bool finishedNotified = false;
    bool isPaused = false;
    std::vector<std::int32_t> pids;
    bool operator==(const AgentSession&) const = default;
};

struct AgentTracker {
    static constexpr double kBusyWatts = 0.6;
    static constexpr double kStopDelay = 120;

    std::map<std::int32_t, AgentSession> sessions;
    std::vector<AgentSession> finished;

    void update(const std::vector<EnergyGroup>& groups, double now, double interval);
    std::vector<AgentSession> workingSessions() const;
};

} // namespace vantrel
