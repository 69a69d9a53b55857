#pragma once

// Per-app sound: the stored settings of one app and the options of all apps.

#include "kit/services/shortcuts/key_combo.h"

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

enum class EQPreset : std::uint8_t {
    flat,
    bassBoost,
    bassCut,
    trebleBoost,
    vocal,
    loudness,
    acoustic,
    electronic,
    podcast,
    lateNight,
    custom
};
inline constexpr std::array kAllEQPresets{EQPreset::flat,     EQPreset::bassBoost, EQPreset::bassCut,   EQPreset::trebleBoost,
                                   EQPreset::vocal,    EQPreset::loudness,  EQPreset::acoustic,  EQPreset::electronic,
                                   EQPreset::podcast,  EQPreset::lateNight, EQPreset::custom};
QString eqPresetName(EQPreset preset); // the stored text
std::optional<EQPreset> eqPresetFromName(const QString& name);
QString eqPresetTitle(EQPreset preset);
std::vector<float> eqPresetGains(EQPreset preset);

struct EQSettings {
    static constexpr int bandCount = 10;
    bool isOn = false;
    EQPreset preset = EQPreset::flat;
    std::vector<float> gains = std::vector<float>(bandCount, 0.0f);

    static const std::array<float, bandCount>& bandFrequencies();
    // Index 0 … 9.
    static QString bandLabel(int index);
    bool operator==(const EQSettings&) const = default;
};

enum class ChannelMode : std::uint8_t { stereo, mono, swapped };
QString channelModeName(ChannelMode mode);
std::optional<ChannelMode> channelModeFromName(const QString& name);

enum class DialCorner : std::uint8_t { topLeft, topRight, bottomLeft, bottomRight };
QString dialCornerName(DialCorner corner);
std::optional<DialCorner> dialCornerFromName(const QString& name);

struct MIDIBinding {
    std::uint8_t channel = 0; // counted from 0
    std::uint8_t controller = 0;
    QString description() const;
    bool operator==(const MIDIBinding&) const = default;
    auto operator<=>(const MIDIBinding&) const = default;
};

struct AppAudioSettings {
    QString name;
    float volume = 1.0f; // 1.0 = 100 %, 0 … 2
    bool isMuted = false;
    std::optional<QString> outputUID; // none: follows the default output
    std::optional<QString> outputName;
    EQSettings eq;
    float balance = 0.0f; // -1 left only … 1 right only
    ChannelMode channels = ChannelMode::stereo;
    bool isPinned = false;
    std::int64_t adjustments = 0;

    // Changes nothing about the app's sound (name, pin and counters aside).
    bool isUnchanged() const;
    bool operator==(const AppAudioSettings&) const = default;
};

struct AppAudioOptions {
    bool ducksDuringCalls = false;
    float duckLevel = 0.3f;
    bool nightMode = false;
    bool loudnessMatch = false;
    bool showsMeters = true;
    bool allMuted = false;
    bool volumeKeysChangeFrontApp = false;
    std::optional<KeyCombo> muteAllAppsShortcut;
    std::optional<KeyCombo> nightModeShortcut;
    std::optional<DialCorner> dialCorner;
    std::map<QString, MIDIBinding> midiBindings;
    bool operator==(const AppAudioOptions&) const = default;
};

// Stored forms; reading fails (none) only for a value that is not an object.
nlohmann::json toJson(const EQSettings& eq);
std::optional<EQSettings> eqSettingsFromJson(const nlohmann::json& object);
nlohmann::json toJson(const AppAudioSettings& settings);
std::optional<AppAudioSettings> appAudioSettingsFromJson(const nlohmann::json& object);
nlohmann::json toJson(const AppAudioOptions& options);
std::optional<AppAudioOptions> appAudioOptionsFromJson(const nlohmann::json& object);
nlohmann::json toJson(const MIDIBinding& binding);
std::optional<MIDIBinding> midiBindingFromJson(const nlohmann::json& object);

} // namespace vantrel
