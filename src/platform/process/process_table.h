#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// What the kernel tells about other processes: their parents and, where the
// system keeps such a record, the process responsible for them. Safe to call
// from any thread.
class ProcessTable {
public:
    virtual ~ProcessTable() = default;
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
