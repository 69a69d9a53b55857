#pragma once

#include "tools/keep_awake/keep_awake.h"

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrel {

class Clock;
class ProcessTable;

// Finds the AI coding-agent sessions of the current user in the process
// table. Keeps one processor sample per session between scans and nothing
// else. scan() blocks; it is safe from any thread and from two at once.
class AISessionScanner {
public:
    // Upward walks and tree collection stop after this many processes, so a
    // reused process id can't make them loop.
    static constexpr int kWalkLimit = 32;

    AISessionScanner(const ProcessTable* table, const Clock* clock, QString home);

    // Newest first.
    std::vector<AISession> scan();

    // The agent an executable is, from its path and (for node, bun and
    // python) its argument vector; none for anything else.
    static std::optional<AITool> recognise(const QString& path, const std::optional<QStringList>& arguments);
    static std::optional<AITool> recognise(const QString& path, std::int32_t pid, const ProcessTable& table);

private:
    struct Sample {
        double cpuSeconds = 0;
        double uptime = 0;
    };
    const ProcessTable* m_table;
    const Clock* m_clock;
    QString m_home;
    std::mutex m_lock;
    std::map<QString, Sample> m_previous;
};

} // namespace vantrel
