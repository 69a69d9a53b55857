#pragma once

// The five audio intents: their titles, parameters and summaries as declared,
// and what each does to the live Audio Control store. Linux has no host for
// them; they are called directly.


#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

class AudioControlStore;

// Every failure of an intent, with the sentence shown.
struct AppSoundIntentError {
    QString message;
    bool operator==(const AppSoundIntentError&) const = default;
};

struct IntentParameter {
    QString name;
    QString title;
    QString type; // "string", "optional string", "Boolean", "integer"
    std::optional<QString> description;
    std::optional<QString> defaultValue;
};

struct IntentDeclaration {
    QString type;
    QString title;
    std::vector<IntentParameter> parameters;
    std::optional<QString> summary; // the parameter names stand in angle brackets; none: the default summary
};

namespace AudioIntents {

const std::vector<IntentDeclaration>& declarations();

// Each returns the error, or nothing on success; `store` is the live store (none without one).
std::optional<AppSoundIntentError> applySoundSetup(AudioControlStore* store, const QString& name);
std::optional<AppSoundIntentError> muteAllApps(AudioControlStore* store, bool mute = true);
std::optional<AppSoundIntentError> setAppOutput(AudioControlStore* store, const QString& appName, const std::optional<QString>& output);
std::optional<AppSoundIntentError> muteApp(AudioControlStore* store, const QString& appName, bool mute = true);
// The text "<app> at <percent>%", or the error.
struct VolumeResult {
    std::optional<QString> value;
    std::optional<AppSoundIntentError> error;
};
VolumeResult setAppVolume(AudioControlStore* store, const QString& appName, int percent = 100);

} // namespace AudioIntents

} // namespace vantrel
