#include "tools/battery_care/services/energy.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "platform/power/power_sources.h"
#include "platform/process/proc_folder.h"

#include <algorithm>
#include <set>

namespace vantrel {

namespace {
const char* const kAgentRaw[] = {"claudeCode", "codex", "cursor", "copilot", "aider", "gemini", "opencode", "goose"};
const char* const kAgentNames[] = {"Claude Code", "Codex", "Cursor Agent", "Copilot CLI", "Aider", "Gemini CLI", "OpenCode", "Goose"};
const char* const kDrainRaw[] = {"docker", "simulator", "ollama", "lmStudio", "androidEmulator", "devServer"};
const char* const kDrainNames[] = {"Docker", "Simulators", "Ollama", "LM Studio", "Android Emulator", "Dev server"};
const char* const kRuntimes[] = {"node", "bun", "deno", "python", "python3", "ruby", "java", "cargo", "tsc", "esbuild"};
const char* const kMarkers[] = {"vite",        "next dev",    "webpack serve", "webpack-dev-server", "nodemon",   "--watch", " -w ",
                                "react-scripts start", "astro dev", "nuxt dev", "remix dev", "runserver", "uvicorn",
                                "rails server", "jekyll serve", "hugo server", "turbo dev", "expo start", "storybook"};

// The bundle an executable lies in: the outermost ".app".
std::optional<QString> bundleOf(const std::optional<QString>& path) {
    if (!path) return std::nullopt;
    const auto at = path->indexOf(QLatin1String(".app/"));
    if (at >= 0) return path->left(at) + QStringLiteral(".app");
    if (path->endsWith(QLatin1String(".app"))) return *path;
    return std::nullopt;
}
} // namespace

QString rawValue(AgentKind k) { return QLatin1String(kAgentRaw[int(k)]); }
QString groupName(AgentKind k) { return QLatin1String(kAgentNames[int(k)]); }
QString rawValue(DrainKind k) { return QLatin1String(kDrainRaw[int(k)]); }
QString groupName(DrainKind k) { return QLatin1String(kDrainNames[int(k)]); }

std::map<std::int32_t, double> EnergyMeter::sample() {
    const double uptime = m_clock.uptime();
    std::map<std::int32_t, Reading> readings;
    std::map<std::int32_t, double> watts;
    for (std::int64_t pid : m_processes.processIds()) {
        const auto joules = m_power.processEnergyJoules(pid);
        if (!joules) continue;
        const auto id = std::int32_t(pid);
        readings[id] = {*joules, uptime};
        const auto last = m_last.find(id);
        if (last != m_last.end() && uptime > last->second.uptime && last->second.joules <= *joules)
            watts[id] = (*joules - last->second.joules) / (uptime - last->second.uptime);
    }
    m_last = std::move(readings);
    return watts;
}

namespace energy {

std::map<std::int32_t, ProcessFacts> gatherFacts(const std::vector<std::int32_t>& pids, FactsCache& cache, const ProcFolder& processes) {
    std::map<std::int32_t, ProcessFacts> out;
    for (std::int32_t pid : pids) {
        auto cached = cache.find(pid);
        if (cached != cache.end()) {
            if (const auto parent = processes.parentPid(pid)) cached->second.parent = std::int32_t(*parent);
            out[pid] = cached->second;
            continue;
        }
        ProcessFacts f;
        if (auto bytes = processes.executableBytes(pid); bytes && !bytes->isEmpty()) {
            if (bytes->endsWith(" (deleted)")) bytes->chop(10);
            f.path = QString::fromUtf8(*bytes);
            f.name = f.path->section('/', -1);
        } else {
            f.name = processes.name(pid);
            if (f.name.isEmpty()) f.name = QStringLiteral("?");
        }
        f.parent = std::int32_t(processes.parentPid(pid).value_or(1));
        QStringList args;
        for (const QByteArray& a : processes.commandLine(pid)) args << QString::fromUtf8(a);
        f.arguments = args.join(' ');
        cache[pid] = f;
        out[pid] = f;
    }
    for (auto it = cache.begin(); it != cache.end();) it = out.contains(it->first) ? std::next(it) : cache.erase(it);
    return out;
}

std::optional<AgentKind> agentKind(const QString& rawName, const QString& args) {
    const QString name = rawName.toLower();
    if (name == "claude" || args.contains("@anthropic-ai/claude-code") || args.contains("claude-code/cli")) return AgentKind::claudeCode;
    if (name == "codex" || args.contains("@openai/codex")) return AgentKind::codex;
    if (name == "cursor-agent") return AgentKind::cursor;
    if (args.contains("@github/copilot")) return AgentKind::copilot;
    if (name == "aider" || (name.startsWith("python") && args.contains("/aider"))) return AgentKind::aider;
    if (name == "gemini" || args.contains("@google/gemini-cli")) return AgentKind::gemini;
    if (name == "opencode") return AgentKind::opencode;
    if (name == "goose") return AgentKind::goose;
    return std::nullopt;
}

std::optional<DrainKind> drainKind(const QString& name, const std::optional<QString>& maybePath, const QString& args) {
    const QString path = maybePath.value_or(QString());
    if (path.contains("/Docker.app/") || name.startsWith("com.docker.")) return DrainKind::docker;
    if (path.contains("/Simulator.app/") || name == "launchd_sim" || path.contains("/CoreSimulator/")) return DrainKind::simulator;
    if (name == "ollama" || path.contains("/Ollama.app/")) return DrainKind::ollama;
    if (path.contains("/LM Studio.app/")) return DrainKind::lmStudio;
    if (name.startsWith("qemu-system")) return DrainKind::androidEmulator;
    bool runtime = false;
    for (const char* r : kRuntimes) runtime = runtime || name == QLatin1String(r) || name.startsWith(QLatin1String(r) + QStringLiteral("."));
    if (runtime) {
        const QString padded = ' ' + args + ' ';
        for (const char* m : kMarkers)
            if (padded.contains(QLatin1String(m))) return DrainKind::devServer;
    }
    return std::nullopt;
}

std::vector<EnergyGroup> groups(const std::map<std::int32_t, double>& watts, const std::map<std::int32_t, ProcessFacts>& facts) {
    std::map<std::int32_t, std::vector<std::int32_t>> children;
    for (const auto& [pid, f] : facts) children[f.parent].push_back(pid);
    std::map<std::int32_t, QString> claims;
    std::map<QString, EnergyGroup> byId;
    auto wattsOf = [&watts](std::int32_t pid) {
        const auto it = watts.find(pid);
        return it == watts.end() ? 0.0 : it->second;
    };
    auto claimTree = [&](EnergyGroup& g, std::int32_t root) {
        std::vector<std::int32_t> stack{root};
        while (!stack.empty()) {
            const std::int32_t pid = stack.back();
            stack.pop_back();
            if (claims.contains(pid)) continue;
            claims[pid] = g.id;
            g.pids.push_back(pid);
            g.watts += wattsOf(pid);
            if (const auto c = children.find(pid); c != children.end()) stack.insert(stack.end(), c->second.begin(), c->second.end());
        }
    };
    for (const auto& [pid, f] : facts) {
        const auto kind = agentKind(f.name, f.arguments);
        if (!kind) continue;
        const auto parent = facts.find(f.parent);
        const auto parentKind = parent == facts.end() ? agentKind({}, {}) : agentKind(parent->second.name, parent->second.arguments);
        if (parentKind == kind) continue; // part of its parent's run
        const QString id = QStringLiteral("agent.") + rawValue(*kind) + '.' + QString::number(pid);
        if (claims.contains(pid)) continue;
        EnergyGroup g;
        g.id = id;
        g.name = groupName(*kind);
        g.kind = EnergyGroup::Kind::agent;
        g.agent = kind;
        g.rootPIDs.push_back(pid);
        claimTree(g, pid);
        byId[id] = g;
    }
    for (const auto& [pid, f] : facts) {
        if (claims.contains(pid)) continue;
        const auto kind = drainKind(f.name, f.path, f.arguments);
        if (!kind) continue;
        const QString id = *kind == DrainKind::devServer ? QStringLiteral("drain.devServer.") + QString::number(pid)
                                                         : QStringLiteral("drain.") + rawValue(*kind);
        EnergyGroup& g = byId[id];
        if (g.id.isEmpty()) {
            g.id = id;
            g.name = groupName(*kind);
            g.kind = EnergyGroup::Kind::drain;
            g.drain = kind;
            if (*kind == DrainKind::devServer) g.detail = f.arguments.left(80);
        }
        g.rootPIDs.push_back(pid);
        claimTree(g, pid);
    }
    for (const auto& [pid, f] : facts) {
        if (claims.contains(pid)) continue;
        std::optional<QString> bundle;
        std::int32_t current = pid;
        for (int step = 0; step < 12; ++step) {
            const auto it = facts.find(current);
            if (it == facts.end()) break;
            if ((bundle = bundleOf(it->second.path))) break;
            current = it->second.parent;
            if (current < 2) break;
        }
        if (!bundle) continue;
        const QString id = QStringLiteral("app.") + *bundle;
        EnergyGroup& g = byId[id];
        if (g.id.isEmpty()) {
            g.id = id;
            QString name = bundle->section('/', -1);
            if (name.endsWith(QLatin1String(".app"))) name.chop(4);
            g.name = name;
            g.kind = EnergyGroup::Kind::app;
            g.appPath = bundle;
        }
        claims[pid] = id;
        g.pids.push_back(pid);
        g.watts += wattsOf(pid);
        const auto parent = facts.find(f.parent);
        const bool parentInside = parent != facts.end() && bundleOf(parent->second.path) == bundle;
        if (bundleOf(f.path) == bundle && !parentInside) g.rootPIDs.push_back(pid);
    }
    EnergyGroup system;
    system.id = QStringLiteral("system");
    system.name = QStringLiteral("macOS and other");
    system.kind = EnergyGroup::Kind::system;
    for (const auto& [pid, f] : facts)
        if (!claims.contains(pid)) {
            system.pids.push_back(pid);
            system.watts += wattsOf(pid);
        }
    std::vector<EnergyGroup> out;
    for (auto& [id, g] : byId) out.push_back(std::move(g));
    out.push_back(std::move(system));
    std::stable_sort(out.begin(), out.end(), [](const EnergyGroup& a, const EnergyGroup& b) { return a.watts > b.watts; });
    return out;
}

} // namespace energy

std::vector<EnergyGroup> measureEnergy(const PowerSources& power, const Clock& clock, const std::function<void(double)>& wait,
                                       double interval) {
    const ProcFolder processes;
    EnergyMeter meter(power, processes, clock);
    meter.sample();
    wait(interval);
    const auto watts = meter.sample();
    if (watts.empty()) return {};
    std::vector<std::int32_t> pids;
    for (const auto& [pid, w] : watts) pids.push_back(pid);
    energy::FactsCache cache;
    return energy::groups(watts, energy::gatherFacts(pids, cache, processes));
}

void measureEnergyLater(const PowerSources& power, MainLoop& loop, std::function<void(std::vector<EnergyGroup>)> done,
                        double interval) {
    struct Measurement {
        ProcFolder processes;
        EnergyMeter meter;
        Measurement(const PowerSources& p, const Clock& c) : meter(p, processes, c) {}
    };
    auto m = std::make_shared<Measurement>(power, loop.clock());
    m->meter.sample();
    loop.after(interval, [m, done = std::move(done)] {
        const auto watts = m->meter.sample();
        if (watts.empty()) return done({});
        std::vector<std::int32_t> pids;
        for (const auto& [pid, w] : watts) pids.push_back(pid);
        energy::FactsCache cache;
        done(energy::groups(watts, energy::gatherFacts(pids, cache, m->processes)));
    });
}

void AgentTracker::update(const std::vector<EnergyGroup>& groups, double now, double interval) {
    finished.clear();
    std::set<std::int32_t> seen;
    for (const EnergyGroup& g : groups) {
        if (g.kind != EnergyGroup::Kind::agent || !g.agent || g.rootPIDs.empty()) continue;
        const std::int32_t id = g.rootPIDs.front();
        seen.insert(id);
        auto it = sessions.find(id);
        if (it == sessions.end()) {
            AgentSession s;
            s.id = id;
            s.kind = *g.agent;
            s.startedAt = s.lastBusy = now;
            it = sessions.emplace(id, s).first;
        }
        AgentSession& s = it->second;
        s.watts = g.watts;
        s.joules += interval * g.watts;
        s.pids = g.pids;
        if (g.watts >= kBusyWatts && !s.isPaused) {
            s.lastBusy = now;
            s.isWorking = true;
            s.finishedNotified = false;
        } else if (s.isWorking && now - s.lastBusy > kStopDelay) {
            s.isWorking = false;
            if (!s.finishedNotified) {
                s.finishedNotified = true;
                finished.push_back(s);
            }
        }
    }
    for (auto it = sessions.begin(); it != sessions.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        const AgentSession& s = it->second;
        if ((s.isWorking || now - s.lastBusy < kStopDelay) && !s.finishedNotified) finished.push_back(s);
        it = sessions.erase(it);
    }
}

std::vector<AgentSession> AgentTracker::workingSessions() const {
    std::vector<AgentSession> out;
    for (const auto& [id, s] : sessions)
        if (s.isWorking) out.push_back(s);
    std::stable_sort(out.begin(), out.end(), [](const AgentSession& a, const AgentSession& b) { return a.startedAt < b.startedAt; });
    return out;
}

} // namespace vantrel
