#include "shell/agent_services.h"

#include "automation/installer/command_installer.h"
#include "automation/mcp/mcp_installer.h"

namespace vantrel {

void useInstallers(AgentServices& services, const MCPInstaller::Environment& mcp, const CommandInstaller& command) {
    services.home = mcp.home;
    services.installMCP = [mcp](MCPInstaller::Client client, const QString& home) {
        MCPInstaller::Environment environment = mcp;
        if (!home.isEmpty()) environment.home = home;
        return MCPInstaller::install(client, environment);
    };
    services.commandIsInstalled = [command] { return command.isInstalled(); };
    services.installCommand = [command] { return command.install(); };
}

void useStandardInstallers(AgentServices& services) {
    useInstallers(services, MCPInstaller::standardEnvironment(), CommandInstaller::forThisProcess());
}

} // namespace vantrel
