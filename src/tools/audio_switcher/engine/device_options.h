#pragma once

// Device behaviour settings: priorities, remembered volumes, speaker groups
// and headphone corrections (with the AutoEQ parametric text reader).

#include "tools/audio_switcher/engine/saved_device.h"

#include <QStringList>
#include <QUuid>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

struct SpeakerGroup {
    QUuid id = QUuid::createUuid();
    QString name;
    std::vector<SavedDevice> devices;
    bool operator==(const SpeakerGroup&) const = default;
};

struct CorrectionFilter {
    enum class Kind : std::uint8_t { peak, lowShelf, highShelf };
    Kind kind = Kind::peak;
    float frequency = 1000; // Hz, above 0
    float gain = 0; // dB
    float q = 1; // at least 0.1
    bool operator==(const CorrectionFilter&) const = default;
};

struct HeadphoneCorrection {
    QString name;
    float preamp = 0; // dB
    std::vector<CorrectionFilter> filters;
    bool isOn = true;

    // Reads an AutoEQ ParametricEQ.txt; none when it holds no usable filter line.
    static std::optional<HeadphoneCorrection> fromParametricText(const QString& text, const QString& name);
    bool operator==(const HeadphoneCorrection&) const = default;
};

// The number after `key` (any letter case) among a line's tokens.
std::optional<float> parametricValue(const QString& key, const QStringList& tokens);

struct DeviceOptions {
    bool switchesByPriority = false;
    std::vector<SavedDevice> outputPriority;
    std::vector<SavedDevice> inputPriority;
    bool remembersVolumes = false;
    std::map<QString, float> volumes; // uid → 0 … 1
    std::vector<SpeakerGroup> groups;
    std::map<QString, HeadphoneCorrection> corrections; // output uid → correction
    bool operator==(const DeviceOptions&) const = default;
};

nlohmann::json toJson(const CorrectionFilter& filter);
std::optional<CorrectionFilter> correctionFilterFromJson(const nlohmann::json& object);
nlohmann::json toJson(const HeadphoneCorrection& correction);
std::optional<HeadphoneCorrection> headphoneCorrectionFromJson(const nlohmann::json& object);
nlohmann::json toJson(const SpeakerGroup& group);
std::optional<SpeakerGroup> speakerGroupFromJson(const nlohmann::json& object);
nlohmann::json toJson(const DeviceOptions& options);
// None only for a value that is not an object; a bad key takes its default.
std::optional<DeviceOptions> deviceOptionsFromJson(const nlohmann::json& object);

} // namespace vantrel
