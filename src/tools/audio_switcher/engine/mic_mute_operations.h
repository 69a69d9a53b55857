#pragma once

#include "tools/audio_switcher/engine/core_audio_hardware.h"
#include "tools/audio_switcher/engine/mic_mute_record.h"

#include <functional>
#include <map>
#include <set>

namespace vantrel {

// The device work of Mute All Microphones. Blocking: run off the main thread.
enum class MicReading : std::uint8_t { silent, live, unreadable };

struct MicToRead {
    QString uid;
    AudioObjectID objectID = 0;
    bool skip = false;
};

struct MuteResult {
    std::vector<MicMuteRecord::Change> changes;
    std::vector<QString> failed;
};

// Sleeps the calling thread (settle waits); tests pass their own.
using Sleeper = std::function<void(double seconds)>;

class MicMuteOperations {
public:
    MicMuteOperations(const CoreAudioHardware& hardware, Sleeper sleep) : m_hw(hardware), m_sleep(std::move(sleep)) {}

    MuteResult muteInputs(const std::vector<AudioDeviceInfo>& devices,
                          const std::optional<std::vector<AudioDeviceInfo>>& labelsFrom = std::nullopt) const;
    void restoreInputs(const std::vector<MicMuteRecord::Change>& changes) const;
    std::set<QString> restoreInputsIfStillSilent(const std::vector<MicMuteRecord::Change>& changes) const;
    std::map<QString, MicReading> readMicrophones(const std::vector<MicToRead>& mics, bool wantLive,
                                                  const std::vector<double>& settleWaits) const;
    MicReading read(AudioObjectID device) const;

private:
    void giveBack(const MicMuteRecord::Change& change, AudioObjectID device, const LevelState& state) const;
    const CoreAudioHardware& m_hw;
    Sleeper m_sleep;
};

std::map<QString, QString> microphoneLabels(const std::vector<AudioDeviceInfo>& devices);

} // namespace vantrel
