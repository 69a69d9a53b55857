#include "automation/commands/power_and_link_commands.h"

#include "automation/commands/battery_command.h"
#include "automation/commands/command_context.h"
#include "automation/commands/energy_command.h"
#include "automation/commands/link_commands.h"
#include "automation/commands/power_command.h"
#include "automation/commands/system_processes.h"
#include "kit/base/clock.h"
#include "kit/services/files/app_folders.h"
#include "platform/apps/open_stand_in.h"
#include "platform/host/host_platform.h"
#include "platform/process/process_runner.h"

#include <cstdio>
#include <ctime>

namespace vantrel {

namespace {

void writeTo(std::FILE* stream, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

void sleepFor(double seconds) {
    timespec step{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
    while (::nanosleep(&step, &step) != 0 && errno == EINTR) {
    }
}

struct Owned {
    std::unique_ptr<HostPlatform> host;
    ProcCommandProcessTable processes;
    SystemClock clock;
    std::shared_ptr<AutomationClient> automation;
};

} // namespace

CommandContext standardCommandContext(std::function<int()> printUsage, std::function<QString()> callerName) {
    auto owned = std::make_shared<Owned>();
    QString problem;
    HostPlatform::Options options;
    options.bundleIdentifier = AppFolders::releaseBundleIdentifier();
    options.problem = &problem;
    owned->host = std::make_unique<HostPlatform>(PlatformRole::commandLine, nullptr, std::move(options));
    if (!problem.isEmpty()) std::fprintf(stderr, "vantrel: %s\n", qPrintable(problem));
    Platform& platform = owned->host->platform();

    CommandContext context;
    context.out = [](const QByteArray& bytes) { writeTo(stdout, bytes); };
    context.err = [](const QByteArray& bytes) { writeTo(stderr, bytes); };
    context.printUsage = std::move(printUsage);
    context.callerName = std::move(callerName);
    context.power = platform.power;
    context.processes = &owned->processes;
    context.clock = &owned->clock;
    context.sleep = sleepFor;
    Owned* raw = owned.get();
    context.send = [raw](const nlohmann::json& request, double timeout) {
        if (!raw->automation)
            raw->automation = std::make_shared<AutomationClient>(AutomationClient::defaultOptions(raw->host->platform()));
        return raw->automation->send(request, timeout);
    };
    context.startChild = spawnChild;
    context.runOpen = [raw](const QStringList& arguments) {
        ProcessRequest request;
        request.program = QString::fromLatin1(kOpenProgram);
        request.arguments = arguments;
        request.timeout = 0;
        const ProcessResult result = raw->host->platform().processes->run(request);
        if (result.failedToStart) return 1;
        writeTo(stdout, result.standardOutput);
        writeTo(stderr, result.standardError);
        return result.exitStatus;
    };
    context.owned = owned;
    return context;
}

void registerPowerAndLinkCommands(std::map<QString, std::function<int(const QStringList&)>>& handlers,
                                  std::function<int()> printUsage, std::function<QString()> callerName) {
    using Runner = int (*)(const QStringList&, const CommandContext&);
    const std::pair<const char*, Runner> commands[] = {
        {"battery", runBatteryCommand}, {"energy", runEnergyCommand}, {"power", runPowerCommand},
        {"notify", runNotifyCommand},   {"windows", runWindowsCommand},
    };
    for (const auto& [word, run] : commands) {
        handlers.try_emplace(QString::fromLatin1(word), [run, printUsage, callerName](const QStringList& words) {
            return run(words, standardCommandContext(printUsage, callerName));
        });
    }
}

} // namespace vantrel
