#pragma once

#include "tools/audio_switcher/engine/mic_mute_operations.h"

namespace vantrel {

// One report of a mute or restore request.
struct MicMuteOutcome {
    enum class Kind : std::uint8_t {
        muted,
        partlyMuted,
        notMuted,
        noMicrophones,
        unavailable,
        restored,
        partlyRestored,
        notRestored,
        restoreUnavailable
    };
    Kind kind = Kind::muted;
    QString text;
    std::vector<MicMuteRecord::Unmuted> notMuted;

    static const MicMuteOutcome& couldNotRead();
    bool operator==(const MicMuteOutcome&) const = default;
};

std::vector<MicMuteRecord::Unmuted> notMutedEntries(const std::vector<AudioDeviceInfo>& mics, const std::vector<QString>& failed,
                                                    const std::map<QString, MicReading>& readings,
                                                    const std::map<QString, QString>& labels);
std::vector<QString> notMutedNames(const std::vector<MicMuteRecord::Unmuted>& entries, MicMuteRecord::Unmuted::Reason reason);
MicMuteOutcome muteOutcome(const std::vector<AudioDeviceInfo>& mics, const std::vector<QString>& failed,
                           const std::map<QString, MicReading>& readings, bool mutesNew);
std::map<QString, QString> restoreLabels(const std::vector<MicMuteRecord::Change>& changes);
MicMuteOutcome restoreOutcome(const std::vector<MicMuteRecord::Change>& changes, const std::map<QString, MicReading>& readings);

} // namespace vantrel
