#pragma once

#include "platform/process/proc_folder.h"
#include "platform/process/process_table.h"

namespace vantrel {

// The process table as the kernel's process folder shows it (not the command line's own
// ProcProcessTable, which answers less). Start times are
// the boot time plus the start tick count (whole seconds); processor time is
// user + system ticks at the kernel's tick rate. Listening ports come from
// net/tcp and net/tcp6 matched to the process's socket descriptors. A process
// that vanishes while it is read answers "none". Nothing here blocks.
class ProcfsProcessTable final : public ProcessTable {
public:
    explicit ProcfsProcessTable(ProcFolder folder = ProcFolder());

    std::optional<std::int32_t> parentProcessId(std::int32_t pid) const override;
    bool hasResponsibilityLookup() const override { return false; }
    std::int32_t responsibleProcessId(std::int32_t) const override { return 0; }

    std::uint32_t currentUser() const override;
    std::optional<std::vector<ProcessEntry>> processes() const override;
    std::optional<QString> executablePath(std::int32_t pid) const override;
    std::optional<QStringList> arguments(std::int32_t pid) const override;
    std::optional<double> cpuSeconds(std::int32_t pid) const override;
    std::optional<QString> workingDirectory(std::int32_t pid) const override;
    std::vector<ListeningPort> listeningPorts(std::int32_t pid) const override;
    bool sendSignal(std::int32_t pid, int signal) override;

    // The "btime" line of the folder's stat file; 0 when it can't be read.
    std::int64_t bootTime() const;

private:
    ProcFolder m_folder;
    double m_ticksPerSecond;
};

} // namespace vantrel
