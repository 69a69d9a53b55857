#pragma once

// Sound setups: named device choices for the three routes, optionally with
// every app's sound; their stored form, plan against the current devices,
// the current-setup match and the run report.

#include "kit/services/shortcuts/key_combo.h"
#include "tools/audio_switcher/engine/app_audio_settings.h"
#include "tools/audio_switcher/engine/route_types.h"
#include "tools/audio_switcher/engine/saved_device.h"

#include <QUuid>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

// none: the route is left unchanged.
using RouteChoice = std::optional<SavedDevice>;

struct EffectsChoice {
    enum class Kind : std::uint8_t { unchanged, followOutput, device };
    Kind kind = Kind::unchanged;
    std::optional<SavedDevice> device; // only with `device`

    static EffectsChoice following() { return {Kind::followOutput, std::nullopt}; }
    static EffectsChoice on(SavedDevice d) { return {Kind::device, std::move(d)}; }
    bool operator==(const EffectsChoice&) const = default;
};

struct PresetPlan {
    struct Step {
        AudioRoute route;
        SavedDevice device;
        bool operator==(const Step&) const = default;
    };
    struct Problem {
        AudioRoute route;
        SavedDevice device;
        QString reason;
        bool operator==(const Problem&) const = default;
    };
    std::vector<Step> steps;
    std::vector<Problem> problems;

    QString problemText() const;
    QString routesText() const;
    bool operator==(const PresetPlan&) const = default;
};

struct PresetReport {
    struct Entry {
        AudioRoute route;
        QString deviceName;
        RouteResult result;
        bool operator==(const Entry&) const = default;
    };
    QUuid presetID;
    QString presetName;
    std::vector<Entry> entries;
    std::vector<PresetPlan::Problem> skipped;

    bool isComplete() const;
    QString message() const;
    bool operator==(const PresetReport&) const = default;
};

struct AudioPreset {
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("Setup");
    RouteChoice output;
    RouteChoice input;
    EffectsChoice effects;
    std::optional<KeyCombo> shortcut;
    std::optional<std::map<QString, AppAudioSettings>> apps;
    std::optional<SavedDevice> appliesWhenConnected;
    std::optional<QString> appliesWhenAppOpens;
    std::optional<QString> appliesWhenAppOpensName;

    // The routes it changes, in the order output, input, effects.
    std::vector<AudioRoute> routes() const;
    // The card's line; `displayName` names a saved device as the store shows it.
    QString summary(const std::function<QString(const SavedDevice&)>& displayName) const;
    PresetPlan plan(const AudioSnapshot& snapshot) const;
    static std::optional<AudioPreset> bestMatch(const std::vector<AudioPreset>& presets, const AudioSnapshot& snapshot);
    bool operator==(const AudioPreset&) const = default;

private:
    std::optional<SavedDevice> deviceFor(AudioRoute route) const;
};

// The route and effects choice objects: exactly one case key.
struct ChoiceError {
    QString description; // "Invalid number of keys found, expected one." or a missing "_0"
};
nlohmann::json toJson(const RouteChoice& choice);
nlohmann::json toJson(const EffectsChoice& choice);
// Fills `error` when the object doesn't decode.
std::optional<RouteChoice> routeChoiceFromJson(const nlohmann::json& object, ChoiceError* error = nullptr);
std::optional<EffectsChoice> effectsChoiceFromJson(const nlohmann::json& object, ChoiceError* error = nullptr);

nlohmann::json toJson(const AudioPreset& preset);
// None only for a value that is not an object.
std::optional<AudioPreset> audioPresetFromJson(const nlohmann::json& object);

// "A", "A and B", "A, B, and C".
QString conjunctionList(const QStringList& items);
QString routeTitle(AudioRoute route); // "Output", "Microphone", "Sound Effects"

} // namespace vantrel
