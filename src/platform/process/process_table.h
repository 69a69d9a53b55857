#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// One row of the process table.
struct ProcessEntry {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::uint32_t uid = 0;
    std::int64_t started = 0; // whole seconds since 1970
};

// A TCP socket of a process in the listening state.
struct ListeningPort {
    std::uint16_t port = 0;
    bool loopbackOnly = false;
    bool operator==(const ListeningPort&) const = default;
};

// What the kernel tells about other processes: their parents and, where the
// system keeps such a record, the process responsible for them. Safe to call
// from any thread. The listing queries answer "none" or empty where a
// backend can't tell.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;

    // The user this process runs as.
    virtual std::uint32_t currentUser() const { return 0; }
    // Every process that can be read; none when the table can't be listed.
    virtual std::optional<std::vector<ProcessEntry>> processes() const { return std::nullopt; }
    // The executable's full path.
    virtual std::optional<QString> executablePath(std::int32_t /*pid*/) const { return std::nullopt; }
    // The argument vector as started, the program's own name first.
    virtual std::optional<QStringList> arguments(std::int32_t /*pid*/) const { return std::nullopt; }
    // Processor time used so far (user + system), in seconds.
    virtual std::optional<double> cpuSeconds(std::int32_t /*pid*/) const { return std::nullopt; }
    virtual std::optional<QString> workingDirectory(std::int32_t /*pid*/) const { return std::nullopt; }
    // Empty when the process's sockets can't be read.
    virtual std::vector<ListeningPort> listeningPorts(std::int32_t /*pid*/) const { return {}; }
    // Sends a signal (stop, continue, terminate); false when it couldn't be sent.
    virtual bool sendSignal(std::int32_t /*pid*/, int /*signal*/) { return false; }

    // None when the process's information can't be read.
    virtual std::optional<std::int32_t> parentProcessId(std::int32_t pid) const = 0;
    // Whether the system offers the responsibility lookup at all.
    virtual bool hasResponsibilityLookup() const = 0;
    // The lookup's answer; 0 or below when it names none.
    virtual std::int32_t responsibleProcessId(std::int32_t pid) const = 0;
};

// One process object of the audio hardware layer. A property that can't be
// read is none.
struct AudioProcessObject {
    std::optional<std::int32_t> pid;
    std::optional<bool> runningOutput;
    std::optional<bool> runningInput;
};

// The audio hardware layer's process objects (from macOS 14.4). Safe to call
// from any thread.
class AudioProcessObjects {
public:
    virtual ~AudioProcessObjects() = default;
    // False on a system too old to have process objects.
    virtual bool supported() const = 0;
    // None when the list can't be read.
    virtual std::optional<std::vector<AudioProcessObject>> processObjects() const = 0;
};

} // namespace vantrel
