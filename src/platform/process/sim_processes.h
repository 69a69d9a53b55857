#pragma once

#include "platform/process/process_table.h"

#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <utility>
#include <vector>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The simulated Mac's process table and audio process objects.
//
// Scenario keys: "processes": a list of helpers { "pid", "ppid", "name",
// "path", "audio": {"output": bool, "input": bool}, "uid" (default: this
// process's user), "args" (the argument vector, program name first), "cwd",
// "start" (seconds since 1970), "cpuSeconds" }; entries of "apps" may
// carry "audio" too (an app's parent is launchd, pid 1). "responsible": an
// object mapping a pid (as text) to the pid responsible for it; without it
// the system has no responsibility lookup. "audio": {"listUnreadable": true}
// makes the process-object list unreadable. Process objects exist from
// "machine"."osVersion" 14.4 on.
class SimProcesses final : public ProcessTable, public AudioProcessObjects {
public:
    struct Process {
        std::int32_t pid = 0;
        std::int32_t ppid = 1;
        QString name;
        QString path;
        std::optional<bool> audioOutput; // none: no audio process object
        std::optional<bool> audioInput;
        std::optional<std::uint32_t> uid; // none: this process's user
        QStringList args;
        std::optional<QString> cwd;
        std::int64_t start = 0;
        double cpuSeconds = 0;
        std::vector<ListeningPort> ports;
    };

    SimProcesses() = default;
    explicit SimProcesses(const nlohmann::json& scenario);

    std::optional<std::int32_t> parentProcessId(std::int32_t pid) const override;
    bool hasResponsibilityLookup() const override;
    std::int32_t responsibleProcessId(std::int32_t pid) const override;
    bool supported() const override;
    std::optional<std::vector<AudioProcessObject>> processObjects() const override;

    std::uint32_t currentUser() const override;
    std::optional<std::vector<ProcessEntry>> processes() const override;
    std::optional<QString> executablePath(std::int32_t pid) const override;
    std::optional<QStringList> arguments(std::int32_t pid) const override;
    std::optional<double> cpuSeconds(std::int32_t pid) const override;
    std::optional<QString> workingDirectory(std::int32_t pid) const override;
    std::vector<ListeningPort> listeningPorts(std::int32_t pid) const override;
    // Recorded, never sent: the simulated Mac's processes are not this machine's to stop.
    bool sendSignal(std::int32_t pid, int signal) override;
    std::vector<std::pair<std::int32_t, int>> signalsSent() const;

    // Whether the scenario gave a table of processes at all. Without one the
    // host lists the machine's own processes for these queries instead
    // (`listingFallback`): they are real on every backend.
    bool hasProcessTable() const { return m_hasTable; }
    void setListingFallback(const ProcessTable* fallback) { m_fallback = fallback; }

    // Scripting.
    void addProcess(const Process& process);
    void removeProcess(std::int32_t pid);
    void setAudio(std::int32_t pid, std::optional<bool> output, std::optional<bool> input);
    void setResponsible(std::int32_t pid, std::int32_t responsible);
    void setResponsibilityLookup(bool available);
    void setListUnreadable(bool unreadable);
    void setSystemVersion(const QString& version);
    void setCpuSeconds(std::int32_t pid, double seconds);

private:
    mutable std::mutex m_mutex;
    std::map<std::int32_t, Process> m_processes;
    std::map<std::int32_t, std::int32_t> m_responsible;
    bool m_lookup = false;
    bool m_listUnreadable = false;
    bool m_supported = true;
    bool m_hasTable = false;
    const ProcessTable* m_fallback = nullptr;
    std::vector<std::pair<std::int32_t, int>> m_signals;
};

} // namespace vantrel
