#pragma once

#include "platform/audio/audio_hardware.h"
#include "tools/audio_switcher/audio_switcher.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace vantrel {

// Typed reads and writes of the audio hardware: devices as AudioDeviceInfo,
// levels as LevelState. Never fails loudly: an unreadable property is absent,
// empty, 0 or false (liveness: true); writers return the layer's status.
class CoreAudioHardware {
public:
    explicit CoreAudioHardware(AudioHardware& hardware) : m_hw(hardware) {}

    AudioHardware& layer() const { return m_hw; }
    static constexpr AudioObjectID system = audio::systemObject;

    std::vector<AudioObjectID> audioObjectIDs(AudioObjectID object, std::uint32_t selector) const;
    // Like audioObjectIDs, but tells a failing read (none) from an empty list.
    std::optional<std::vector<AudioObjectID>> readObjectIDs(AudioObjectID object, std::uint32_t selector) const;
    std::optional<QString> stringProperty(std::uint32_t selector, AudioObjectID object) const;
    std::optional<bool> flagProperty(std::uint32_t selector, std::uint32_t scope, AudioObjectID object) const;
    std::optional<std::uint32_t> uint32Property(AudioObjectID object, const AudioPropertyAddress& address) const;
    std::optional<AudioDeviceInfo> deviceInfo(AudioObjectID device) const;
    std::optional<AudioObjectID> deviceID(const QString& uid) const;
    int channelCount(AudioObjectID device, AudioDirection direction) const;
    std::vector<std::uint32_t> channelElements(std::uint32_t selector, AudioObjectID device,
                                               AudioDirection direction) const;
    LevelState levels(AudioObjectID device, AudioDirection direction) const;
    AudioStatus setVolume(float volume, AudioObjectID device, AudioDirection direction,
                          const VolumeControl& control) const;
    AudioStatus setMuted(bool muted, AudioObjectID device, AudioDirection direction,
                         const std::vector<std::uint32_t>& channels) const;

private:
    std::optional<float> floatProperty(AudioObjectID object, const AudioPropertyAddress& address) const;
    bool isSettable(AudioObjectID object, const AudioPropertyAddress& address) const;
    AudioHardware& m_hw;
};

// A stable sort that moves indices, not records (device records are large).
template <class Less>
std::vector<AudioDeviceInfo> sortedDevices(const std::vector<AudioDeviceInfo>& devices, Less less) {
    std::vector<std::size_t> order(devices.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return less(devices[a], devices[b]); });
    std::vector<AudioDeviceInfo> out;
    out.reserve(devices.size());
    for (std::size_t i : order) out.push_back(devices[i]);
    return out;
}

// Devices ordered by uid, plain string order.
std::vector<AudioDeviceInfo> sortedByUID(std::vector<AudioDeviceInfo> devices);

} // namespace vantrel
