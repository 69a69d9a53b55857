#pragma once

#include "platform/process/process_table.h"

#include <QString>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

// The simulated Mac's process table and audio process objects.
//
// Scenario keys: "processes": a list of helpers { "pid", "ppid", "name",
// "path", "audio": {"output": bool, "input": bool} }; entries of "apps" may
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
    };

    SimProcesses() = default;
    explicit SimProcesses(const nlohmann::json& scenario);

    std::optional<std::int32_t> parentProcessId(std::int32_t pid) const override;
    bool hasResponsibilityLookup() const override;
    std::int32_t responsibleProcessId(std::int32_t pid) const override;
    bool supported() const override;
    std::optional<std::vector<AudioProcessObject>> processObjects() const override;

    // Scripting.
    void addProcess(const Process& process);
    void removeProcess(std::int32_t pid);
    void setAudio(std::int32_t pid, std::optional<bool> output, std::optional<bool> input);
    void setResponsible(std::int32_t pid, std::int32_t responsible);
    void setResponsibilityLookup(bool available);
    void setListUnreadable(bool unreadable);
    void setSystemVersion(const QString& version);

private:
    mutable std::mutex m_mutex;
    std::map<std::int32_t, Process> m_processes;
    std::map<std::int32_t, std::int32_t> m_responsible;
    bool m_lookup = false;
    bool m_listUnreadable = false;
    bool m_supported = true;
};

} // namespace vantrel
