#pragma once

// Audio Control's public types: the routes, the devices, their levels and the
// snapshot that the automation interface and the menus read.

#include <QString>
#include <algorithm>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace vantrel {

class ToolSeam;

// Creates Audio Control's store and joins it to the app.
std::unique_ptr<QObject> joinAudioSwitcher(ToolSeam& seam);


// The direction of a level change.
enum class AudioDirection : std::uint8_t { output, input };

// The three default-device routes, in the order they are listed everywhere.
enum class AudioRoute : std::uint8_t { output, input, effects };

// How a device is attached, in the order of the transport table.
enum class AudioTransport : std::uint8_t {
    builtIn,
    usb,
    bluetooth,
    bluetoothLE,
    hdmi,
    displayPort,
    airPlay,
    thunderbolt,
    fireWire,
    pci,
    aggregate,
    virtual_, // `virtual` is a keyword
    avb,
    continuity,
    unknown
};

// One audio device of the system.
struct AudioDeviceInfo {
    std::uint32_t objectID = 0;
    QString uid; // persistent, never empty
    QString name;
    std::optional<QString> modelUID;
    std::optional<QString> manufacturer;
    AudioTransport transport = AudioTransport::unknown;
    int outputStreams = 0;
    int inputStreams = 0;
    // None: undetermined, which every rule reads as yes.
    std::optional<bool> canBeDefaultOutput;
    std::optional<bool> canBeDefaultInput;
    std::optional<bool> canBeSystemOutput;
    bool isHidden = false;
    bool isAlive = true;

    const QString& id() const { return uid; }

    // Alive, shown, with streams in the route's direction, and allowed by the system.
    bool canBeDefault(AudioRoute route) const {
        if (!isAlive || isHidden) return false;
        if ((route == AudioRoute::input ? inputStreams : outputStreams) < 1) return false;
        switch (route) {
        case AudioRoute::output: return canBeDefaultOutput.value_or(true);
        case AudioRoute::input: return canBeDefaultInput.value_or(true);
        case AudioRoute::effects:
            if (canBeDefaultOutput == false) return false;
            return canBeSystemOutput.value_or(true);
        }
        return false;
    }
    bool operator==(const AudioDeviceInfo&) const = default;
};

// Which control carries a device's volume in one direction.
struct VolumeControl {
    enum class Kind : std::uint8_t { channels, virtualMain, main };
    Kind kind = Kind::main;
    std::vector<std::uint32_t> channels; // only with `channels`, elements counted from 1

    static VolumeControl onChannels(std::vector<std::uint32_t> list) { return {Kind::channels, std::move(list)}; }
    static VolumeControl virtualMainControl() { return {Kind::virtualMain, {}}; }
    static VolumeControl mainControl() { return {Kind::main, {}}; }
    bool operator==(const VolumeControl&) const = default;
};

// The volume and mute state of the default device of one direction.
struct LevelState {
    std::optional<float> volume; // with per-channel volumes: the loudest channel
    bool volumeSettable = false;
    std::optional<VolumeControl> volumeControl;
    std::optional<bool> isMuted;
    bool muteSettable = false;
    std::vector<std::uint32_t> muteOnChannels; // mute lives on these channels when there is no main mute

    // Nothing read, nothing settable.
    static const LevelState& unread() {
        static const LevelState state;
        return state;
    }
    bool operator==(const LevelState&) const = default;
};

// The devices and the default of each route at one moment.
struct AudioSnapshot {
    std::vector<AudioDeviceInfo> devices; // the system's order, hidden ones left out
    std::map<AudioRoute, QString> defaults; // route → uid, only for routes whose default is among `devices`
    LevelState outputLevels;
    LevelState inputLevels;
    std::int64_t generation = 0;
    bool isLoaded = false;

    // The devices that can serve `route`, in snapshot order.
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

// What the automation reads and the menu bar observe of the store.
struct AudioControlSource {
    QObject* store = nullptr; // emits changed()
    std::function<bool()> isOn;
    std::function<AudioSnapshot()> snapshot;
    std::function<QString(const AudioDeviceInfo&)> displayName;
    // The trackpad's volume gestures: a step of the front app's volume (false
    // when Audio Control didn't take it, so the Mac's volume moves instead)
    // and the next or previous output. Main thread.
    std::function<bool(double step)> nudgeFrontAppVolume;
    std::function<void(int step)> cycleOutput;
};

} // namespace vantrel
