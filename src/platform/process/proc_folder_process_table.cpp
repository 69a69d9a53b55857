#include "platform/process/proc_folder_process_table.h"

namespace vantrel {

ProcFolderProcessTable::ProcFolderProcessTable(ProcFolder folder) : m_folder(std::move(folder)) {}

std::optional<std::int32_t> ProcFolderProcessTable::parentProcessId(std::int32_t pid) const {
    if (pid <= 0) return std::nullopt;
    const auto stat = m_folder.stat(pid);
    if (!stat || stat->state == 'Z' || stat->state == 'X') return std::nullopt;
    return std::int32_t(stat->parentPid);
}

} // namespace vantrel
