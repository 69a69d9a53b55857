#pragma once

#include "automation/commands/command_context.h"

namespace vantrel {

// The process list of this Linux machine, read from /proc.
class ProcCommandProcessTable final : public CommandProcessTable {
public:
    std::vector<std::int64_t> allProcessIDs() const override;
    std::optional<std::int64_t> parentID(std::int64_t pid) const override;
    QString name(std::int64_t pid) const override;
    bool exists(std::int64_t pid) const override;
};

// Starts argv[0] with the rest as arguments (an argument vector, never a
// shell line), inheriting this process's environment, folder and streams.
std::unique_ptr<RunningChild> spawnChild(const QStringList& argv, QString* error);

} // namespace vantrel
