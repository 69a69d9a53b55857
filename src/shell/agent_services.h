#pragma once

// The AI agents page's connections to the real installers: agent clients'
// MCP settings and the vantrel command link.

#include "shell/shell_environment.h"

namespace vantrel {

class CommandInstaller;
namespace MCPInstaller {
struct Environment;
}

// Fills `services`' installer, command and home entries from the given
// installer environments (the standard ones in the app, fixtures in tests).
void useInstallers(AgentServices& services, const MCPInstaller::Environment& mcp, const CommandInstaller& command);
// The same with this process's home folder, executable and programs.
void useStandardInstallers(AgentServices& services);

} // namespace vantrel
