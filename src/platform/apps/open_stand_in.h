#pragma once

#include "platform/apps/running_applications.h"
#include "platform/process/process_runner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vantrel {

class Clock;

// The stand-in for the system's `open` tool: `vantrel://` links go to the
// running app through its presence socket as one "open-url <link>" request,
// answered "ok" when taken. When no copy runs, the app is started detached
// and the link handed over once it answers; never a second copy.
struct LinkHandOver {
    std::function<std::optional<RunningCopy>()> findCopy;
    // Starts the app; false when it couldn't be started.
    std::function<bool()> launchApp;
    std::function<std::optional<QString>(const RunningCopy& copy, const QString& line)> request;
    const Clock* clock = nullptr; // default: the system clock
    std::function<void(double seconds)> sleep;
    double launchWait = 8.0;
    double retryInterval = 0.25;

    // This user's running copy of the app `bundleID`, found through the presence
    // sockets under `runtime`, and a detached start of this executable.
    static LinkHandOver standard(const QString& runtime, const QString& bundleID);
};

inline constexpr const char* kOpenUrlRequest = "open-url";
inline constexpr const char* kOpenProgram = "/usr/bin/open";

// True when a process of this user runs our executable as the app (not as
// the command), also one that is still starting.
bool anotherAppCopyIsStarting(const QString& procFolder = QStringLiteral("/proc"));

// Runs `open` with these arguments: options ("-g" and the like) are accepted
// and ignored; every other word is a link to hand over.
ProcessResult runOpenStandIn(const QStringList& arguments, const LinkHandOver& handOver);

// Puts the stand-in into the program table under /usr/bin/open.
void installOpenStandIn(ProcessRunner& runner, LinkHandOver handOver);

} // namespace vantrel
