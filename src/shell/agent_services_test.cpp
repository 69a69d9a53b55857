#include "shell/agent_services.h"

#include "automation/installer/command_installer.h"
#include "automation/mcp/mcp_installer.h"
#include "kit/testing/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(AgentServicesTest, ConnectsCursorAndInstallsTheCommandInAHome) {
    const QString home = testing::makeTempDir(QStringLiteral("agent-home"));
    const QString executable = home + QStringLiteral("/Vantrel");
    {
        QFile file(executable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    MCPInstaller::Environment mcp;
    mcp.home = home;
    mcp.executablePath = executable;
    mcp.systemLink = home + QStringLiteral("/no-system-link");
    mcp.findProgram = [](const QString&) { return std::optional<QString>(); };
    mcp.runProgram = [](const QString&, const QStringList&) { return 1; };
    AgentServices services;
    useInstallers(services, mcp, CommandInstaller(home, executable, home + QStringLiteral("/no-system-link")));

    const MCPInstaller::Outcome outcome = services.installMCP(MCPInstaller::Client::cursor, home);
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/.cursor/mcp.json")));

    EXPECT_FALSE(services.commandIsInstalled());
    EXPECT_EQ(services.installCommand(), std::nullopt);
    EXPECT_TRUE(services.commandIsInstalled());
}

} // namespace
} // namespace vantrel
