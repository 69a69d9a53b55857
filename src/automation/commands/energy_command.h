#pragma once

#include <QStringList>
#include <cstdint>
#include <vector>

namespace vantrel {

struct CommandContext;
class CommandProcessTable;

// `vantrel energy run -- <command>`: runs the command and reports on standard
// error the energy it and the Mac used; returns the command's own status.
int runEnergyCommand(const QStringList& words, const CommandContext& context);

// The root and all its descendants, depth first; the root always first.
std::vector<std::int64_t> processTree(std::int64_t root, const CommandProcessTable& table);

} // namespace vantrel
