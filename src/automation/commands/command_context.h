#pragma once

#include "automation/client/automation_client.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class Clock;
class PowerSources;

// A command started by `energy run`.
class RunningChild {
public:
    virtual ~RunningChild() = default;
    virtual std::int64_t pid() const = 0;
    // Reaps the child once it has ended.
    virtual bool isRunning() = 0;
    // The exit code, or 128 + the signal that ended it.
    virtual int exitStatus() const = 0;
};

// The system's processes.
class CommandProcessTable {
public:
    virtual ~CommandProcessTable() = default;
    virtual std::vector<std::int64_t> allProcessIDs() const = 0;
    virtual std::optional<std::int64_t> parentID(std::int64_t pid) const = 0;
    // The short name; empty when unknown.
    virtual QString name(std::int64_t pid) const = 0;
    // Also true for another user's process, which can't be signalled.
    virtual bool exists(std::int64_t pid) const = 0;
};

// What the battery, energy, power, notify and windows commands work with.
// The standard context uses the real streams and the simulated Mac; tests
// bring doubles and virtual time.
struct CommandContext {
    std::function<void(const QByteArray&)> out; // standard output
    std::function<void(const QByteArray&)> err; // standard error
    std::function<int()> printUsage;
    std::function<QString()> callerName;
    PowerSources* power = nullptr;
    const CommandProcessTable* processes = nullptr;
    const Clock* clock = nullptr; // elapsed time through continuousTime()
    std::function<void(double seconds)> sleep;
    std::function<AutomationClient::Outcome(const nlohmann::json& request, double timeout)> send;
    // Starts argv[0] with the rest as arguments, inheriting the streams; null and `error` set when it can't.
    std::function<std::unique_ptr<RunningChild>(const QStringList& argv, QString* error)> startChild;
    // Runs the system's `open` tool with these arguments; its exit status.
    std::function<int(const QStringList& arguments)> runOpen;
    // Keeps whatever the pointers above refer to alive.
    std::shared_ptr<void> owned;

    void printLine(const QString& text) const { out(text.toUtf8() + '\n'); }
    int fail(const QString& message, int status = 1) const {
        err(message.toUtf8() + '\n');
        return status;
    }
};

// The real streams, the command line's platform (power, and the `open` tool
// that hands links to the running app), /proc and the system clock.
CommandContext standardCommandContext(std::function<int()> printUsage, std::function<QString()> callerName);

} // namespace vantrel
