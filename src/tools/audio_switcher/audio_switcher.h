#pragma once

// Audio Control's public types: the devices and the snapshot that the
// automation interface reads. Types only until the tool's store lands here.

#include <QString>
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace vantrel {

// The three default-device routes, in the order they are listed everywhere.
enum class AudioRoute : std::uint8_t { output, input, effects };

// One audio device of the system.
struct AudioDeviceInfo {
    std::uint32_t objectID = 0;
    QString uid; // persistent, never empty
    QString name;
    std::optional<QString> modelUID;
    std::optional<QString> manufacturer;
    int outputStreams = 0;
    int inputStreams = 0;
    // None: undetermined, which every rule reads as yes.
    std::optional<bool> canBeDefaultOutput;
    std::optional<bool> canBeDefaultInput;
    std::optional<bool> canBeSystemOutput;
    bool isHidden = false;
    bool isAlive = true;

    // Alive, shown, with streams in the route's direction, and allowed by the system.
    bool canBeDefault(AudioRoute route) const {
        if (!isAlive || isHidden) return false;
        if ((route == AudioRoute::input ? inputStreams : outputStreams) < 1) return false;
        switch (route) {
        case AudioRoute::output: return canBeDefaultOutput.value_or(true);
        case AudioRoute::input: return canBeDefaultInput.value_or(true);
        case AudioRoute::effects:
            return canBeDefaultOutput.value_or(true) && canBeSystemOutput.value_or(true);
        }
        return false;
    }
    bool operator==(const AudioDeviceInfo&) const = default;
};

// The devices and the default of each route at one moment.
struct AudioSnapshot {
    std::vector<AudioDeviceInfo> devices; // the system's order, hidden ones left out
    std::map<AudioRoute, QString> defaults; // route → uid
    std::int64_t generation = 0;
    bool isLoaded = false;

    std::vector<AudioDeviceInfo> devicesFor(AudioRoute route) const {
        std::vector<AudioDeviceInfo> out;
        std::copy_if(devices.begin(), devices.end(), std::back_inserter(out),
                     [route](const AudioDeviceInfo& d) { return d.canBeDefault(route); });
        return out;
    }
    std::optional<AudioDeviceInfo> device(const std::optional<QString>& uid) const {
        if (!uid) return std::nullopt;
        for (const auto& d : devices)
            if (d.uid == *uid) return d;
        return std::nullopt;
    }
    std::optional<AudioDeviceInfo> defaultDevice(AudioRoute route) const {
        auto it = defaults.find(route);
        return it == defaults.end() ? std::nullopt : device(it->second);
    }
    bool operator==(const AudioSnapshot&) const = default;
};

} // namespace vantrel
