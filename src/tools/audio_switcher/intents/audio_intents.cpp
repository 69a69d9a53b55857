#include "tools/audio_switcher/intents/audio_intents.h"

#include "tools/audio_switcher/store/audio_control_store.h"

namespace vantrel {

namespace {

std::optional<AppSoundIntentError> unavailable(AudioControlStore* store) {
    if (!store || !store->settings().isOn) return AppSoundIntentError{QStringLiteral("Turn on Audio Control in Vantrel first.")};
    return std::nullopt;
}

AppSoundIntentError noApp(const QString& typed) {
    return {QStringLiteral("No app called “") + typed + QStringLiteral("” has played sound since Vantrel started.")};
}

} // namespace

namespace AudioIntents {

const std::vector<IntentDeclaration>& declarations() {
    static const std::vector<IntentDeclaration> list = {
        {QStringLiteral("ApplySoundSetupIntent"), QStringLiteral("Apply Sound Setup"),
         {{QStringLiteral("name"), QStringLiteral("Setup"), QStringLiteral("string"), std::nullopt, std::nullopt}},
         QStringLiteral("Apply <name>")},
        {QStringLiteral("MuteAllAppsIntent"), QStringLiteral("Mute All Apps"),
         {{QStringLiteral("mute"), QStringLiteral("Mute"), QStringLiteral("Boolean"), std::nullopt, QStringLiteral("true")}},
         std::nullopt},
        {QStringLiteral("SetAppOutputIntent"), QStringLiteral("Set App Output"),
         {{QStringLiteral("appName"), QStringLiteral("App"), QStringLiteral("string"), std::nullopt, std::nullopt},
          {QStringLiteral("output"), QStringLiteral("Output"), QStringLiteral("optional string"),
           QStringLiteral("An output's name, or leave empty for the Mac's output."), std::nullopt}},
         QStringLiteral("Play <appName> through <output>")},
        {QStringLiteral("MuteAppIntent"), QStringLiteral("Mute App"),
         {{QStringLiteral("appName"), QStringLiteral("App"), QStringLiteral("string"), std::nullopt, std::nullopt},
          {QStringLiteral("mute"), QStringLiteral("Mute"), QStringLiteral("Boolean"), std::nullopt, QStringLiteral("true")}},
         QStringLiteral("Mute <appName>: <mute>")},
        {QStringLiteral("SetAppVolumeIntent"), QStringLiteral("Set App Volume"),
         {{QStringLiteral("appName"), QStringLiteral("App"), QStringLiteral("string"), std::nullopt, std::nullopt},
          {QStringLiteral("percent"), QStringLiteral("Volume (%)"), QStringLiteral("integer"), std::nullopt, QStringLiteral("100")}},
         QStringLiteral("Set <appName> to <percent>%")},
    };
    return list;
}

std::optional<AppSoundIntentError> applySoundSetup(AudioControlStore* store, const QString& name) {
    if (auto error = unavailable(store)) return error;
    for (const auto& setup : store->settings().presets)
        if (QString::compare(setup.name, name, Qt::CaseInsensitive) == 0) {
            const AudioPreset chosen = setup;
            store->applySetup(chosen, true);
            return std::nullopt;
        }
    return AppSoundIntentError{QStringLiteral("There's no setup called “") + name + QStringLiteral("”.")};
}

std::optional<AppSoundIntentError> muteAllApps(AudioControlStore* store, bool mute) {
    if (auto error = unavailable(store)) return error;
    store->setAllAppsMuted(mute);
    return std::nullopt;
}

std::optional<AppSoundIntentError> setAppOutput(AudioControlStore* store, const QString& appName, const std::optional<QString>& output) {
    if (auto error = unavailable(store)) return error;
    const auto app = store->mixerApp(appName);
    if (!app) return noApp(appName);
    if (!output || output->isEmpty()) {
        store->setOutput(std::nullopt, app->id);
        return std::nullopt;
    }
    const auto device = store->outputDevice(*output);
    if (!device) return AppSoundIntentError{QStringLiteral("No output called “") + *output + QStringLiteral("” is connected.")};
    store->setOutput(device, app->id);
    return std::nullopt;
}

std::optional<AppSoundIntentError> muteApp(AudioControlStore* store, const QString& appName, bool mute) {
    if (auto error = unavailable(store)) return error;
    const auto app = store->mixerApp(appName);
    if (!app) return noApp(appName);
    store->setMuted(mute, app->id);
    return std::nullopt;
}

VolumeResult setAppVolume(AudioControlStore* store, const QString& appName, int percent) {
    if (auto error = unavailable(store)) return {std::nullopt, error};
    const auto app = store->mixerApp(appName);
    if (!app) return {std::nullopt, noApp(appName)};
    // The declared range is 0 … 200.
    percent = std::clamp(percent, 0, 200);
    store->setVolume(float(percent) / 100.0f, app->id);
    return {app->name + QStringLiteral(" at ") + QString::number(percent) + QLatin1Char('%'), std::nullopt};
}

} // namespace AudioIntents

} // namespace vantrel
