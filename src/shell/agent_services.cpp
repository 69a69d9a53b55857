#include "shell/agent_services.h"

#include "automation/installer/command_installer.h"
#include "automation/mcp/mcp_installer.h"

namespace vantrel {

namespace {
MCPInstaller::Client clientOf(AgentClient client) {
    switch (client) {
    case AgentClient::claude: return MCPInstaller::Client::claude;
    case AgentClient::codex: return MCPInstaller::Client::codex;
    case AgentClient::cursor: return MCPInstaller::Client::cursor;
    }
    return MCPInstaller::Client::claude;
}
} // namespace

void useInstallers(AgentServices& services, const MCPInstaller::Environment& mcp, const CommandInstaller& command) {
    services.home = mcp.home;
    services.installMCP = [mcp](AgentClient client, const QString& home) {
        MCPInstaller::Environment environment = mcp;
        if (!home.isEmpty()) environment.home = home;
        const MCPInstaller::Outcome outcome = MCPInstaller::install(clientOf(client), environment);
        return AgentInstallOutcome{outcome.ok, outcome.message};
    };
    services.commandIsInstalled = [command] { return command.isInstalled(); };
    services.installCommand = [command] { return command.install(); };
}

void useStandardInstallers(AgentServices& services) {
    useInstallers(services, MCPInstaller::standardEnvironment(), CommandInstaller::forThisProcess());
}

} // namespace vantrel
