#include "automation/cli/command_line.h"

#include "kit/catalog/tool_id.h"
#include "automation/client/automation_commands.h"
#include "automation/commands/power_and_link_commands.h"
#include "automation/mcp/mcp_installer.h"
#include "automation/mcp/mcp_machine.h"
#include "automation/mcp/mcp_server.h"
#include "kit/services/files/app_folders.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/host/host_platform.h"
#include "kit/base/clock.h"
#include "kit/base/qt_main_loop.h"
#include "platform/power/power_sources.h"
#include "tools/battery_care/battery_care.h"


#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <set>

namespace vantrel::CommandLine {

namespace {

const std::set<QString>& knownSubcommands() {
    static const std::set<QString> words{"windows", "battery", "energy", "power", "mcp", "notify", "convert", "text",
                                         "help", "--help", "-h", "editor-selftest", "status", "actions", "run"};
    return words;
}

// Dispatch order of the first word.
const QStringList& dispatchOrder() {
    static const QStringList order{"windows", "battery", "energy", "power", "notify", "mcp",
                                   "status", "actions", "run", "convert", "text"};
    return order;
}

void writeOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void writeErr(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

const char* const kUsage =
    "vantrel: Vantrel from Terminal, scripts and AI agents.\n"
    "\n"
    "  vantrel battery status [--json | --prompt]   Charge, health, temperature and charger\n"
    "  vantrel battery limit <50-100>               Hold the battery at this level\n"
    "  vantrel battery top-up | discharge | calibrate\n"
    "                                               (an administrator allows these in Vantrel \u203a\n"
    "                                               Battery Care \u203a Settings \u203a Unattended Changes)\n"
    "  vantrel energy run -- <command>               Energy a command used while it ran\n"
    "  vantrel power wait --plugged-in | --above <percent> [--timeout <minutes>]\n"
    "  vantrel power keep-awake [--while-pid <pid>] [--for <minutes>] [--reason <text>]\n"
    "  vantrel notify \"<text>\"                       A notification from Vantrel\n"
    "  vantrel windows <command> [argument]          Scrolling Windows (focus right, width 50\u2026)\n"
    "  vantrel convert --to <format> <files\u2026>        File Converter (see vantrel convert --help)\n"
    "  vantrel text <image or PDF\u2026>                 The text in it (see vantrel text --help)\n"
    "  vantrel status [--json]                       Every tool: on or off, and what needs you\n"
    "  vantrel actions [words] [--json]              What Vantrel can do (timers, windows, sound\u2026)\n"
    "  vantrel run <id> [name=value\u2026] [--yes]        Do one (needs your permission in Vantrel)\n"
    "  vantrel mcp                                   MCP server for Claude, Codex and Cursor\n"
    "  vantrel mcp install --client claude|codex|cursor|all";

// This process's platform for its role. `problem` names a scenario that could not be read.
std::unique_ptr<HostPlatform> openPlatform(PlatformRole role, QString* problem = nullptr) {
    HostPlatform::Options options;
    options.bundleIdentifier = AppFolders::releaseBundleIdentifier();
    options.problem = problem;
    return std::make_unique<HostPlatform>(role, nullptr, std::move(options));
}

int withAutomationContext(int (*run)(const QStringList&, const AutomationCommands::Context&), const QStringList& rest) {
    const std::unique_ptr<HostPlatform> host = openPlatform(PlatformRole::commandLine);
    return run(rest, AutomationCommands::standardContext(callerName(), host->platform()));
}

} // namespace

std::map<QString, Handler>& handlers() {
    static std::map<QString, Handler> table;
    return table;
}

void registerAutomationCommands() {
    auto& table = handlers();
    // Each reads the caller's name when it runs, not when it is registered.
    table.emplace(QStringLiteral("status"), [](const QStringList& rest) {
        return withAutomationContext(AutomationCommands::runStatusCommand, rest);
    });
    table.emplace(QStringLiteral("actions"), [](const QStringList& rest) {
        return withAutomationContext(AutomationCommands::runActionsCommand, rest);
    });
    table.emplace(QStringLiteral("run"), [](const QStringList& rest) {
        return withAutomationContext(AutomationCommands::runActionCommand, rest);
    });
    table.emplace(QStringLiteral("mcp"), [](const QStringList& rest) {
        if (!rest.isEmpty() && rest.first() == QLatin1String("install")) {
            return MCPInstaller::runInstallCommand(
                rest.mid(1), MCPInstaller::standardEnvironment(),
                [](const QByteArray& bytes) { writeOut(QString::fromUtf8(bytes)); },
                [](const QByteArray& bytes) { writeErr(QString::fromUtf8(bytes)); });
        }
        // The server answers on an event loop: the energy window below is a timer on it.
        static int argc = 1;
        static char name[] = "vantrel";
        static char* argv[] = {name, nullptr};
        std::unique_ptr<QCoreApplication> application;
        if (!QCoreApplication::instance()) application = std::make_unique<QCoreApplication>(argc, argv);
        QtMainLoop loop;
        // Battery and thermal readings come from this process's platform.
        QString problem;
        const std::unique_ptr<HostPlatform> host = openPlatform(PlatformRole::mcpServer, &problem);
        if (!problem.isEmpty()) writeErr("vantrel: " + problem + "\n");
        const QString defaults = PlistUserDefaults::defaultPath(AppFolders::releaseBundleIdentifier());
        MCPServer::Machine machine = mcpMachine(*host->platform().power, defaults);
        // Energy by app and agent: two samples two seconds apart, measured here.
        // Only where a process's energy can be read at all (the simulated Mac; not a Linux desktop).
        if (host->platform().power->processEnergyJoules(QCoreApplication::applicationPid()))
            machine.measureEnergyLater = [power = host->platform().power, &loop](auto done) {
                measureEnergyLater(*power, loop, [done](const std::vector<EnergyGroup>& groups) {
                    std::vector<MCPEnergyGroup> out;
                    for (const EnergyGroup& g : groups) {
                        MCPEnergyGroup m;
                        m.name = g.name;
                        m.watts = g.watts;
                        m.processes = int(g.pids.size());
                        m.kind = g.kind == EnergyGroup::Kind::agent    ? MCPEnergyGroup::Kind::agent
                                 : g.kind == EnergyGroup::Kind::drain  ? MCPEnergyGroup::Kind::drain
                                 : g.kind == EnergyGroup::Kind::system ? MCPEnergyGroup::Kind::system
                                                                       : MCPEnergyGroup::Kind::app;
                        out.push_back(m);
                    }
                    done(std::move(out));
                });
            };
        return MCPServer::runStandard(std::move(machine), host->platform());
    });
}

bool isCommandLineInvocation(const QStringList& arguments) {
    if (arguments.isEmpty()) return false;
    if (QFileInfo(arguments.first()).fileName() == QLatin1String("vantrel")) return true;
    return arguments.size() >= 2 && knownSubcommands().count(arguments.at(1)) > 0;
}

QString usageText() {
    QStringList lines = QString::fromUtf8(kUsage).split('\n');
    if (isUnreleased(ToolID::textFromScreen)) {
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString& line) { return line.contains(QLatin1String("vantrel text ")); }),
                    lines.end());
    }
    return lines.join('\n');
}

int printUsage() {
    writeOut(usageText() + "\n");
    return 0;
}

QString callerName() {
    const QString client = qEnvironmentVariable("VANTREL_CLIENT");
    if (!client.isEmpty()) return client;
    if (qEnvironmentVariableIsSet("CLAUDECODE")) return "Claude Code (command line)";
    if (qEnvironmentVariableIsSet("CODEX_SANDBOX")) return "Codex (command line)";
    if (qEnvironmentVariableIsSet("CODEX_HOME")) return "Codex (command line)";
    if (qEnvironmentVariableIsSet("CURSOR_AGENT")) return "Cursor (command line)";
    return "Terminal or a script";
}

int runCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty()) return printUsage();
    const QString& word = arguments.first();
    if (!dispatchOrder().contains(word)) return printUsage();
    if (word == QLatin1String("text") && isUnreleased(ToolID::textFromScreen)) return printUsage();
    registerAutomationCommands();
    registerPowerAndLinkCommands(handlers(), printUsage, callerName);
    const auto it = handlers().find(word);
    if (it == handlers().end()) {
        writeErr("vantrel " + word + " isn't available in this build.\n");
        return 1;
    }
    return it->second(arguments.mid(1));
}

} // namespace vantrel::CommandLine
