#include "tools/audio_switcher/engine/core_audio_hardware.h"

#include "tools/audio_switcher/engine/route_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantrel {

namespace {

constexpr std::uint32_t kMaxChannels = 32;

std::uint32_t scopeOf(AudioDirection direction) {
    return direction == AudioDirection::output ? audio::scopeOutput : audio::scopeInput;
}

} // namespace

std::optional<std::vector<AudioObjectID>> CoreAudioHardware::readObjectIDs(AudioObjectID object,
                                                                           std::uint32_t selector) const {
    const AudioPropertyAddress address{selector, audio::scopeGlobal, audio::elementMain};
    std::uint32_t size = 0;
    if (m_hw.propertyDataSize(object, address, size) != audio::noError) return std::nullopt;
    if (size == 0) return std::vector<AudioObjectID>{};
    std::vector<AudioObjectID> ids(size / 4, 0);
    std::uint32_t got = std::uint32_t(ids.size() * 4);
    if (m_hw.propertyData(object, address, got, ids.data()) != audio::noError) return std::nullopt;
    ids.resize(got / 4);
    return ids;
}

std::vector<AudioObjectID> CoreAudioHardware::audioObjectIDs(AudioObjectID object, std::uint32_t selector) const {
    return readObjectIDs(object, selector).value_or(std::vector<AudioObjectID>{});
}

std::optional<QString> CoreAudioHardware::stringProperty(std::uint32_t selector, AudioObjectID object) const {
    const AudioPropertyAddress address{selector, audio::scopeGlobal, audio::elementMain};
    if (!m_hw.hasProperty(object, address)) return std::nullopt;
    QString text;
    if (m_hw.stringProperty(object, address, text) != audio::noError) return std::nullopt;
    return text;
}

std::optional<bool> CoreAudioHardware::flagProperty(std::uint32_t selector, std::uint32_t scope,
                                                    AudioObjectID object) const {
    auto v = uint32Property(object, {selector, scope, audio::elementMain});
    if (!v) return std::nullopt;
    return *v != 0;
}

std::optional<std::uint32_t> CoreAudioHardware::uint32Property(AudioObjectID object,
                                                               const AudioPropertyAddress& address) const {
    if (!m_hw.hasProperty(object, address)) return std::nullopt;
    std::uint32_t value = 0;
    std::uint32_t size = 4;
    if (m_hw.propertyData(object, address, size, &value) != audio::noError || size != 4) return std::nullopt;
    return value;
}

std::optional<float> CoreAudioHardware::floatProperty(AudioObjectID object, const AudioPropertyAddress& address) const {
    if (!m_hw.hasProperty(object, address)) return std::nullopt;
    float value = 0;
    std::uint32_t size = 4;
    if (m_hw.propertyData(object, address, size, &value) != audio::noError || size != 4) return std::nullopt;
    // A volume that isn't a number counts as silence.
    if (std::isnan(value)) return 0.0f;
    return value;
}

bool CoreAudioHardware::isSettable(AudioObjectID object, const AudioPropertyAddress& address) const {
    bool settable = false;
    return m_hw.isPropertySettable(object, address, settable) == audio::noError && settable;
}

std::optional<AudioDeviceInfo> CoreAudioHardware::deviceInfo(AudioObjectID device) const {
    if (device == 0) return std::nullopt;
    AudioDeviceInfo info;
    info.objectID = device;
    auto uid = stringProperty(audio::deviceUID, device);
    if (!uid || uid->isEmpty()) return std::nullopt;
    info.uid = *uid;
    auto name = stringProperty(audio::name, device);
    if (!name) name = stringProperty(audio::name, device);
    info.name = name.value_or(QStringLiteral("Audio Device"));
    info.transport = audioTransport(uint32Property(device, {audio::transportType}).value_or(0));
    auto streams = [&](std::uint32_t scope) {
        std::uint32_t size = 0;
        if (m_hw.propertyDataSize(device, {audio::streams, scope, audio::elementMain}, size) != audio::noError) return 0;
        return int(size / 4);
    };
    info.outputStreams = streams(audio::scopeOutput);
    info.inputStreams = streams(audio::scopeInput);
    info.modelUID = stringProperty(audio::modelUID, device);
    info.manufacturer = stringProperty(audio::manufacturer, device);
    info.canBeDefaultOutput =
        info.outputStreams > 0 ? flagProperty(audio::canBeDefaultDevice, audio::scopeOutput, device) : std::optional(false);
    info.canBeDefaultInput =
        info.inputStreams > 0 ? flagProperty(audio::canBeDefaultDevice, audio::scopeInput, device) : std::optional(false);
    info.canBeSystemOutput = info.outputStreams > 0
                                 ? flagProperty(audio::canBeDefaultSystemDevice, audio::scopeOutput, device)
                                 : std::optional(false);
    auto hidden = uint32Property(device, {audio::isHidden});
    info.isHidden = hidden && *hidden != 0;
    auto alive = uint32Property(device, {audio::isAlive});
    info.isAlive = !(alive && *alive == 0);
    return info;
}

std::optional<AudioObjectID> CoreAudioHardware::deviceID(const QString& uid) const {
    for (AudioObjectID id : audioObjectIDs(system, audio::devices)) {
        auto info = deviceInfo(id);
        if (info && info->uid == uid) return id;
    }
    return std::nullopt;
}

int CoreAudioHardware::channelCount(AudioObjectID device, AudioDirection direction) const {
    const AudioPropertyAddress address{audio::streamConfiguration, scopeOf(direction), audio::elementMain};
    std::uint32_t size = 0;
    if (m_hw.propertyDataSize(device, address, size) != audio::noError || size == 0) return 0;
    std::vector<std::uint32_t> buffers(size / 4 + 1, 0);
    std::uint32_t got = size;
    if (m_hw.propertyData(device, address, got, buffers.data()) != audio::noError) return 0;
    int total = 0;
    for (std::uint32_t i = 0; i < got / 4; ++i) total += int(buffers[i]);
    return total;
}

std::vector<std::uint32_t> CoreAudioHardware::channelElements(std::uint32_t selector, AudioObjectID device,
                                                              AudioDirection direction) const {
    const int n = channelCount(device, direction);
    std::vector<std::uint32_t> out;
    for (std::uint32_t e = 1; n > 0 && e <= std::min<std::uint32_t>(std::uint32_t(n), kMaxChannels); ++e)
        if (m_hw.hasProperty(device, {selector, scopeOf(direction), e})) out.push_back(e);
    return out;
}

LevelState CoreAudioHardware::levels(AudioObjectID device, AudioDirection direction) const {
    const std::uint32_t s = scopeOf(direction);
    LevelState state;
    const AudioPropertyAddress virtualMain{audio::virtualMainVolume, s, audio::elementMain};
    const AudioPropertyAddress mainVolume{audio::volumeScalar, s, audio::elementMain};
    if (auto v = floatProperty(device, virtualMain)) {
        state.volume = v;
        state.volumeControl = VolumeControl::virtualMainControl();
        state.volumeSettable = isSettable(device, virtualMain);
    } else if (auto m = floatProperty(device, mainVolume)) {
        state.volume = m;
        state.volumeControl = VolumeControl::mainControl();
        state.volumeSettable = isSettable(device, mainVolume);
    } else {
        const auto channels = channelElements(audio::volumeScalar, device, direction);
        std::optional<float> loudest;
        bool all = !channels.empty();
        for (std::uint32_t e : channels) {
            auto v = floatProperty(device, {audio::volumeScalar, s, e});
            if (!v) {
                all = false;
                break;
            }
            loudest = std::max(loudest.value_or(*v), *v);
        }
        if (all) {
            state.volume = loudest;
            state.volumeControl = VolumeControl::onChannels(channels);
            state.volumeSettable = std::all_of(channels.begin(), channels.end(), [&](std::uint32_t e) {
                return isSettable(device, {audio::volumeScalar, s, e});
            });
        }
    }
    const AudioPropertyAddress mainMute{audio::mute, s, audio::elementMain};
    if (auto m = uint32Property(device, mainMute)) {
        state.isMuted = *m != 0;
        state.muteSettable = isSettable(device, mainMute);
    } else {
        const auto channels = channelElements(audio::mute, device, direction);
        bool all = !channels.empty();
        bool everyMuted = true;
        for (std::uint32_t e : channels) {
            auto v = uint32Property(device, {audio::mute, s, e});
            if (!v) {
                all = false;
                break;
            }
            everyMuted = everyMuted && *v != 0;
        }
        if (all) {
            state.isMuted = everyMuted;
            state.muteOnChannels = channels;
            state.muteSettable = std::all_of(channels.begin(), channels.end(),
                                             [&](std::uint32_t e) { return isSettable(device, {audio::mute, s, e}); });
        }
    }
    return state;
}

AudioStatus CoreAudioHardware::setVolume(float volume, AudioObjectID device, AudioDirection direction,
                                         const VolumeControl& control) const {
    // A volume that isn't a number is never written as such.
    if (std::isnan(volume)) volume = 0;
    volume = volume <= 0 ? 0.0f : std::min(volume, 1.0f);
    const std::uint32_t s = scopeOf(direction);
    switch (control.kind) {
    case VolumeControl::Kind::virtualMain:
        return m_hw.setPropertyData(device, {audio::virtualMainVolume, s, audio::elementMain}, 4, &volume);
    case VolumeControl::Kind::main:
        return m_hw.setPropertyData(device, {audio::volumeScalar, s, audio::elementMain}, 4, &volume);
    case VolumeControl::Kind::channels: {
        std::vector<float> current;
        float loudest = 0;
        for (std::uint32_t e : control.channels) {
            const float v = floatProperty(device, {audio::volumeScalar, s, e}).value_or(0.0f);
            current.push_back(v);
            loudest = std::max(loudest, v);
        }
        AudioStatus last = audio::noError;
        for (std::size_t i = 0; i < control.channels.size(); ++i) {
            const float v = loudest > 0.0001f ? current[i] / loudest * volume : volume;
            const AudioStatus status = m_hw.setPropertyData(device, {audio::volumeScalar, s, control.channels[i]}, 4, &v);
            if (status != audio::noError) last = status;
        }
        return last;
    }
    }
    return audio::noError;
}

AudioStatus CoreAudioHardware::setMuted(bool muted, AudioObjectID device, AudioDirection direction,
                                        const std::vector<std::uint32_t>& channels) const {
    const std::uint32_t value = muted ? 1 : 0;
    const std::uint32_t s = scopeOf(direction);
    if (channels.empty()) return m_hw.setPropertyData(device, {audio::mute, s, audio::elementMain}, 4, &value);
    AudioStatus last = audio::noError;
    for (std::uint32_t e : channels) {
        const AudioStatus status = m_hw.setPropertyData(device, {audio::mute, s, e}, 4, &value);
        if (status != audio::noError) last = status;
    }
    return last;
}

std::vector<AudioDeviceInfo> sortedByUID(std::vector<AudioDeviceInfo> devices) {
    return sortedDevices(devices, [](const AudioDeviceInfo& a, const AudioDeviceInfo& b) { return a.uid < b.uid; });
}

} // namespace vantrel
