#include "tools/keep_awake/engine/ai_session_scanner.h"

#include "kit/base/clock.h"
#include "platform/process/process_table.h"
#include "tools/keep_awake/engine/claude_transcripts.h"

#include <algorithm>
#include <deque>
#include <set>
#include <unordered_map>

namespace vantrel {

AISessionScanner::AISessionScanner(const ProcessTable* table, const Clock* clock, QString home)
    : m_table(table), m_clock(clock), m_home(std::move(home)) {}

std::optional<AITool> AISessionScanner::recognise(const QString& path, const std::optional<QStringList>& arguments) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    static const std::pair<const char*, AITool> exact[] = {
        {"claude", AITool::claudeCode}, {"codex", AITool::codex},     {"gemini", AITool::gemini},
        {"cursor-agent", AITool::cursorAgent}, {"opencode", AITool::openCode}, {"aider", AITool::aider},
        {"copilot", AITool::copilot}};
    for (const auto& [n, tool] : exact)
        if (name == QLatin1String(n)) return tool;
    if (name != QLatin1String("node") && name != QLatin1String("bun") && !name.startsWith(QLatin1String("python")))
        return std::nullopt;
    if (!arguments) return std::nullopt;
    const QString line = arguments->mid(1).join(QLatin1Char(' '));
    static const std::pair<const char*, AITool> patterns[] = {
        {"claude-code", AITool::claudeCode}, {"@openai/codex", AITool::codex}, {"/bin/codex", AITool::codex},
        {"gemini-cli", AITool::gemini},      {"/bin/gemini", AITool::gemini},  {"opencode", AITool::openCode},
        {"/aider", AITool::aider}};
    for (const auto& [pattern, tool] : patterns)
        if (line.contains(QLatin1String(pattern))) return tool;
    if (line.startsWith(QLatin1String("-m aider"))) return AITool::aider;
    return std::nullopt;
}

std::optional<AITool> AISessionScanner::recognise(const QString& path, std::int32_t pid, const ProcessTable& table) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const bool needsArguments =
        name == QLatin1String("node") || name == QLatin1String("bun") || name.startsWith(QLatin1String("python"));
    return recognise(path, needsArguments ? table.arguments(pid) : std::nullopt);
}

std::vector<AISession> AISessionScanner::scan() {
    if (!m_table) return {};
    const std::uint32_t user = m_table->currentUser();
    const double now = m_clock ? m_clock->uptime() : 0;
    const QDateTime wallNow = m_clock ? m_clock->now() : QDateTime::currentDateTimeUtc();
    const auto listed = m_table->processes();
    if (!listed || listed->empty()) return {};

    std::unordered_map<std::int32_t, std::int32_t> parents;
    std::unordered_map<std::int32_t, std::vector<std::int32_t>> children;
    struct Candidate {
        std::int32_t pid;
        std::int64_t started;
        AITool tool;
    };
    std::vector<Candidate> agents;
    for (const ProcessEntry& entry : *listed) {
        if (entry.pid <= 0) continue;
        parents[entry.pid] = entry.ppid;
        children[entry.ppid].push_back(entry.pid);
    }
    for (const ProcessEntry& entry : *listed) {
        if (entry.pid <= 0 || entry.uid != user) continue;
        const std::optional<QString> path = m_table->executablePath(entry.pid);
        if (!path || path->isEmpty()) continue;
        if (auto tool = recognise(*path, entry.pid, *m_table)) agents.push_back({entry.pid, entry.started, *tool});
    }
    std::set<std::int32_t> agentPids;
    for (const Candidate& c : agents) agentPids.insert(c.pid);

    // Only the outermost agent of a tree is a session.
    std::vector<Candidate> outermost;
    for (const Candidate& c : agents) {
        bool nested = false;
        std::set<std::int32_t> visited{c.pid};
        auto it = parents.find(c.pid);
        std::int32_t at = it == parents.end() ? 0 : it->second;
        for (int steps = 0; at > 1 && steps < kWalkLimit && visited.insert(at).second; ++steps) {
            if (agentPids.contains(at)) {
                nested = true;
                break;
            }
            auto up = parents.find(at);
            if (up == parents.end()) break;
            at = up->second;
        }
        if (!nested) outermost.push_back(c);
    }

    std::vector<AISession> result;
    const std::lock_guard lock(m_lock);
    std::map<QString, Sample> samples;
    for (const Candidate& c : outermost) {
        AISession s;
        s.pid = c.pid;
        s.started = c.started;
        s.tool = c.tool;

        // The tree, breadth first, bounded against loops of reused ids.
        double total = 0;
        std::set<std::int32_t> seen{c.pid};
        std::deque<std::int32_t> queue{c.pid};
        while (!queue.empty()) {
            const std::int32_t pid = queue.front();
            queue.pop_front();
            total += m_table->cpuSeconds(pid).value_or(0);
            if (auto kids = children.find(pid); kids != children.end())
                for (std::int32_t kid : kids->second)
                    if (seen.size() < 4096 && seen.insert(kid).second) queue.push_back(kid);
        }
        if (auto prev = m_previous.find(s.id()); prev != m_previous.end() && now > prev->second.uptime)
            s.cpuPercent = total < prev->second.cpuSeconds
                               ? 0
                               : (total - prev->second.cpuSeconds) / (now - prev->second.uptime) * 100.0;
        samples[s.id()] = Sample{total, now};

        if (auto folder = m_table->workingDirectory(c.pid); folder && !folder->isEmpty() && *folder != QLatin1String("/"))
            s.folder = *folder;
        if (s.tool == AITool::claudeCode) {
            if (auto status = ClaudeTranscripts::readSessionFile(m_home, c.pid)) {
                s.reportedBusy = status->isBusy;
                s.sessionName = status->name;
                s.waitingFor = status->waitingFor;
                s.stateSince = status->since;
                s.claudeSessionID = status->sessionID;
                s.claudeEntrypoint = status->entrypoint;
            } else if (s.folder) {
                s.transcriptWorking = ClaudeTranscripts::isWorking(m_home, *s.folder, wallNow);
            }
        }
        result.push_back(std::move(s));
    }
    m_previous = std::move(samples);
    std::stable_sort(result.begin(), result.end(),
                     [](const AISession& a, const AISession& b) { return a.started > b.started; });
    return result;
}

} // namespace vantrel
