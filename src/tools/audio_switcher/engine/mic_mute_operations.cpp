#include "tools/audio_switcher/engine/mic_mute_operations.h"

#include "tools/audio_switcher/engine/route_types.h"

namespace vantrel {

std::map<QString, QString> microphoneLabels(const std::vector<AudioDeviceInfo>& devices) {
    std::map<QString, std::vector<AudioDeviceInfo>> byName;
    for (const auto& d : devices) byName[d.name].push_back(d);
    std::map<QString, QString> labels;
    for (const auto& [name, group] : byName) {
        if (group.size() < 2) continue;
        std::map<QString, std::vector<AudioDeviceInfo>> byTransport;
        for (const auto& d : group) byTransport[displayName(d.transport)].push_back(d);
        const bool several = byTransport.size() >= 2;
        for (const auto& [transport, list] : byTransport) {
            if (list.size() == 1 && several) {
                labels[list.front().uid] = name + QStringLiteral(" (") + transport + QStringLiteral(")");
                continue;
            }
            const auto sorted = sortedByUID(list);
            for (std::size_t k = 0; k < sorted.size(); ++k) {
                const QString number = QString::number(k + 1);
                labels[sorted[k].uid] = several ? QString(name + QStringLiteral(" (") + transport + QStringLiteral(" ") + number + QStringLiteral(")"))
                                                : QString(name + QStringLiteral(" (") + number + QStringLiteral(")"));
            }
        }
    }
    return labels;
}

MicReading MicMuteOperations::read(AudioObjectID device) const {
    const LevelState s = m_hw.levels(device, AudioDirection::input);
    if (s.isMuted == true) return MicReading::silent;
    if (!s.volume) return s.isMuted ? MicReading::live : MicReading::unreadable;
    return *s.volume <= 0 ? MicReading::silent : MicReading::live;
}

MuteResult MicMuteOperations::muteInputs(const std::vector<AudioDeviceInfo>& devices,
                                         const std::optional<std::vector<AudioDeviceInfo>>& labelsFrom) const {
    const auto labels = microphoneLabels(labelsFrom.value_or(devices));
    auto labelOf = [&](const QString& uid) -> std::optional<QString> {
        auto it = labels.find(uid);
        return it == labels.end() ? std::nullopt : std::optional(it->second);
    };
    MuteResult result;
    for (const auto& d : devices) {
        const LevelState s = m_hw.levels(d.objectID, AudioDirection::input);
        if (s.muteSettable && s.isMuted) {
            if (*s.isMuted) continue;
            // Which channels were muted before, so a partial refusal can be undone exactly.
            std::vector<bool> before;
            for (std::uint32_t e : s.muteOnChannels)
                before.push_back(m_hw.uint32Property(d.objectID, {audio::mute, audio::scopeInput, e}).value_or(0) != 0);
            if (m_hw.setMuted(true, d.objectID, AudioDirection::input, s.muteOnChannels) == audio::noError) {
                result.changes.push_back({d.uid, d.name, std::nullopt, labelOf(d.uid)});
                continue;
            }
            // Some channels took the mute and some refused: give the ones that took it back, so the
            // volume path below leaves one thing to restore.
            for (std::size_t i = 0; i < s.muteOnChannels.size(); ++i) {
                if (before[i]) continue;
                const std::uint32_t e = s.muteOnChannels[i];
                if (m_hw.uint32Property(d.objectID, {audio::mute, audio::scopeInput, e}).value_or(0) != 0)
                    m_hw.setMuted(false, d.objectID, AudioDirection::input, {e});
            }
        }
        if (s.volumeSettable && s.volume && s.volumeControl) {
            if (*s.volume <= 0) continue;
            if (m_hw.setVolume(0, d.objectID, AudioDirection::input, *s.volumeControl) == audio::noError) {
                result.changes.push_back({d.uid, d.name, s.volume, labelOf(d.uid)});
                continue;
            }
        }
        result.failed.push_back(d.uid);
    }
    return result;
}

void MicMuteOperations::giveBack(const MicMuteRecord::Change& change, AudioObjectID device, const LevelState& state) const {
    if (!change.previousVolume) {
        m_hw.setMuted(false, device, AudioDirection::input, state.muteOnChannels);
    } else if (state.volumeControl) {
        m_hw.setVolume(*change.previousVolume, device, AudioDirection::input, *state.volumeControl);
    }
}

void MicMuteOperations::restoreInputs(const std::vector<MicMuteRecord::Change>& changes) const {
    for (const auto& c : changes) {
        auto id = m_hw.deviceID(c.uid);
        if (!id) continue;
        giveBack(c, *id, m_hw.levels(*id, AudioDirection::input));
    }
}

std::set<QString> MicMuteOperations::restoreInputsIfStillSilent(const std::vector<MicMuteRecord::Change>& changes) const {
    std::set<QString> found;
    for (const auto& c : changes) {
        auto id = m_hw.deviceID(c.uid);
        if (!id) continue;
        found.insert(c.uid);
        const LevelState s = m_hw.levels(*id, AudioDirection::input);
        if (s.isMuted == true || (s.volume && *s.volume <= 0)) giveBack(c, *id, s);
    }
    return found;
}

std::map<QString, MicReading> MicMuteOperations::readMicrophones(const std::vector<MicToRead>& mics, bool wantLive,
                                                                 const std::vector<double>& settleWaits) const {
    std::map<QString, MicReading> readings;
    for (const auto& m : mics)
        if (!m.skip) readings[m.uid] = read(m.objectID);
    const MicReading wrong = wantLive ? MicReading::silent : MicReading::live;
    for (double wait : settleWaits) {
        std::vector<const MicToRead*> again;
        for (const auto& m : mics) {
            auto it = readings.find(m.uid);
            if (!m.skip && it != readings.end() && it->second == wrong) again.push_back(&m);
        }
        if (again.empty()) break;
        if (m_sleep) m_sleep(wait);
        for (const auto* m : again) readings[m->uid] = read(m->objectID);
    }
    return readings;
}

} // namespace vantrel
