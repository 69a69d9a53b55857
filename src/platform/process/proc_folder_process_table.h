#pragma once

#include "platform/process/proc_folder.h"
#include "platform/process/process_table.h"

namespace vantrel {

// The process table of a Linux machine, from the process folder. The kernel
// keeps no record of which process is responsible for another, so the
// lookup is absent and callers walk the parents. Safe to call from any thread.
class ProcFolderProcessTable final : public ProcessTable {
public:
    explicit ProcFolderProcessTable(ProcFolder folder = ProcFolder());

    // None for a process that is gone, can't be read or is a zombie waiting
    // for its parent: its parent link no longer means a live relationship.
    std::optional<std::int32_t> parentProcessId(std::int32_t pid) const override;
    bool hasResponsibilityLookup() const override { return false; }
    std::int32_t responsibleProcessId(std::int32_t) const override { return 0; }

private:
    ProcFolder m_folder;
};

} // namespace vantrel
