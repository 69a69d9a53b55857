#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

namespace vantrel {

class MainLoop;

// One program to run: an argument vector and a fixed environment, never a shell line.
struct ProcessRequest {
    QString program;     // absolute path ("/usr/bin/mdfind"), or a bare name looked up in the fixed PATH
    QStringList arguments;
    // "NAME=value" entries; nothing of this process's environment leaks in.
    // When absent, ProcessRunner::baseEnvironment().
    std::optional<QStringList> environment;
    QByteArray standardInput;
    QString workingDirectory; // empty: inherit
    double timeout = 60.0;    // seconds; 0 or less waits for ever
};

struct ProcessResult {
    int exitStatus = -1; // the exit code, or 128 + signal when killed by a signal
    QByteArray standardOutput;
    QByteArray standardError;
    bool timedOut = false;
    bool cancelled = false;
    bool failedToStart = false;
    QString errorText; // why it failed to start
    qint64 processId = 0; // 0 for a stand-in or a failed start

    bool succeeded() const { return !failedToStart && !timedOut && !cancelled && exitStatus == 0; }
};

// An in-process stand-in for a program the simulated Mac has and Linux lacks.
using ProcessStandIn =
    std::function<ProcessResult(const QStringList& arguments, const QStringList& environment, const QByteArray& standardInput)>;

using ProcessHandle = std::uint64_t;

// Runs child processes. A program table maps paths either to a real program
// or to a stand-in; paths not in the table run for real when they exist.
// A child runs in its own process group; on time-out or cancel the whole
// group is killed and the child reaped.
class ProcessRunner {
public:
    // `loop` delivers the results of start(); run() needs none.
    explicit ProcessRunner(MainLoop* loop = nullptr);
    // Cancels running children and waits for them.
    ~ProcessRunner();
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    void mapProgram(const QString& path, const QString& realProgram);
    void setStandIn(const QString& path, ProcessStandIn standIn);
    void removeMapping(const QString& path);

    // Runs to the end (or the time-out) on the calling thread.
    ProcessResult run(const ProcessRequest& request);

    // Runs on a worker thread; `onFinished` is called on the main loop.
    // Stand-ins run on the main loop as well. Without a loop nothing is started (handle 0).
    ProcessHandle start(const ProcessRequest& request, std::function<void(const ProcessResult&)> onFinished);
    // Kills a started child's process group; its result arrives with `cancelled` set.
    void cancel(ProcessHandle handle);
    // Blocks until every started child has ended (results still arrive through the loop).
    void waitForAll();

    // PATH, HOME and LANG only.
    static QStringList baseEnvironment();

private:
    struct Job;
    using Entry = std::variant<QString, ProcessStandIn>;
    std::optional<Entry> lookup(const QString& program) const;

    MainLoop* m_loop;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_table;
    std::map<ProcessHandle, std::shared_ptr<Job>> m_jobs;
    ProcessHandle m_next = 1;
    std::shared_ptr<bool> m_alive;
};

} // namespace vantrel
