#pragma once

#include "tools/audio_switcher/audio_switcher.h"

#include <QDateTime>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

// What Mute All Microphones changed; present exactly while it is on.
struct MicMuteRecord {
    struct Change {
        QString uid;
        QString name;
        std::optional<float> previousVolume; // none: silenced with its mute control
        std::optional<QString> label;
        bool operator==(const Change&) const = default;
    };
    struct Unmuted {
        enum class Reason : std::uint8_t { cantMute, stillOn, unchecked };
        std::optional<QString> uid;
        QString name;
        std::optional<QString> label;
        Reason reason = Reason::unchecked;
        bool operator==(const Unmuted&) const = default;
    };
    enum class Outcome : std::uint8_t { allMuted, partlyMuted, noneMuted, stateUnknown };

    std::vector<Change> changes;
    QDateTime since;
    std::vector<Unmuted> notMuted;

    int mutedCount() const;
    Outcome outcome() const;
    QString summaryText() const;
    std::vector<QString> names(Unmuted::Reason reason) const;
    bool fillMissingUIDs(const std::vector<AudioDeviceInfo>& devices);
    bool operator==(const MicMuteRecord&) const = default;
};

// The stored form. Reading fails (none) on a bad change or a bad "changes";
// `now` stands in for an unreadable "since".
nlohmann::json toJson(const MicMuteRecord& record);
std::optional<MicMuteRecord> micMuteRecordFromJson(const nlohmann::json& object, const QDateTime& now);
nlohmann::json toJson(const MicMuteRecord::Change& change);
std::optional<MicMuteRecord::Change> micMuteChangeFromJson(const nlohmann::json& object);

QString reasonName(MicMuteRecord::Unmuted::Reason reason);

// Shown names joined into one part of a sentence.
QString joinNames(const std::vector<QString>& names);
extern const QString kMicSeparator; // " · "

} // namespace vantrel
