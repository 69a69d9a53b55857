#pragma once

// The audio hardware's process objects turned into the apps the mixer shows
// and taps: each process grouped under the app that owns it.

#include "platform/audio/audio_hardware.h"
#include "platform/windows/workspace.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

class ResponsibleProcess;
class SystemPermissions;

struct AudioProcessInfo {
    AudioObjectID objectID = 0;
    std::int32_t pid = 0;
    std::optional<QString> bundleID;
    bool isOutput = false;
    bool isInput = false;

    // The process objects of the system object; unreadable ones are left out.
    static std::vector<AudioProcessInfo> list(AudioHardware& hardware);
    bool operator==(const AudioProcessInfo&) const = default;
};

// Where owners are looked up; any member may be empty (the system lacks it).
struct AudioOwnerSources {
    std::function<std::optional<std::int32_t>(std::int32_t pid)> responsiblePID;
    std::function<std::optional<WorkspaceApp>(std::int32_t pid)> runningApp;
    std::function<std::optional<QString>(std::int32_t pid)> executablePath;

    static AudioOwnerSources of(const Workspace* workspace, const ResponsibleProcess* responsible);
};

struct AudioProcessOwner {
    QString key; // a bundle identifier or an executable path
    QString name;
    std::optional<QString> bundleID;
    std::optional<QString> path;

    static std::optional<AudioProcessOwner> resolve(std::int32_t pid, const std::optional<QString>& bundleID,
                                                    const AudioOwnerSources& sources);
    bool operator==(const AudioProcessOwner&) const = default;
};

struct AudioApp {
    QString id;
    QString name;
    std::optional<QString> bundleID;
    std::optional<QString> path;
    std::vector<std::int32_t> pids;
    std::vector<AudioObjectID> processObjects;
    std::vector<QString> bundleIDs;
    bool isPlaying = false;
    bool isUsingMicrophone = false;
    bool operator==(const AudioApp&) const = default;
};

// Main thread; owners found once are kept for the resolver's life.
class AudioOwnerResolver {
public:
    explicit AudioOwnerResolver(AudioOwnerSources sources) : m_sources(std::move(sources)) {}
    std::vector<AudioApp> apps(const std::vector<AudioProcessInfo>& processes, std::int32_t excludingPID);
    std::size_t cachedOwners() const { return m_cache.size(); }

private:
    AudioOwnerSources m_sources;
    std::map<std::int32_t, AudioProcessOwner> m_cache;
};

} // namespace vantrel
