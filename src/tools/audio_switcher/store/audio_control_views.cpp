// What the page, the panel and the editors ask of the store beyond its own
// operations: panel and page opening, permissions, MIDI learning, the
// equaliser reset and the live meters.

#include "tools/audio_switcher/store/audio_control_store.h"

#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "platform/windows/workspace.h"

#include "platform/apps/settings_panes.h"
#include "platform/windows/hot_corners.h"

#include <QUrl>

namespace vantrel {

namespace {

const QString kSoundSettings = QStringLiteral("x-apple.systempreferences:com.apple.Sound-Settings.extension");
const QString kAccessibilitySettings =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility");
const QString kAudioCaptureSettings =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

} // namespace

void AudioControlStore::openSoundSettings() {
    const QUrl pane(kSoundSettings);
    if (!pane.isValid()) return;
    if (m_env.settingsPanes) m_env.settingsPanes->open(pane);
    else if (m_env.permissions) m_env.permissions->openSettingsPane(pane);
}

void AudioControlStore::showPanel() {
    if (m_status && !m_status->isPopoverShown()) m_status->togglePopover();
}

void AudioControlStore::closePanel() {
    if (m_status && m_status->isPopoverShown()) m_status->togglePopover();
    setPanelOpen(false);
}

void AudioControlStore::openPage() {
    if (openPageAction) openPageAction();
}

void AudioControlStore::retryAppAudio() {
    setAppAudioProblem(std::nullopt);
    if (m_running) refreshApps(true);
}

void AudioControlStore::openAppAudioPrivacySettings() {
    if (m_env.permissions) m_env.permissions->openSettingsPane(QUrl(kAudioCaptureSettings));
}

void AudioControlStore::applyConfirmed(const AudioPreset& setup, const PresetPlan& plan) {
    // runSetup clears the confirmation; not confirmed, so no toast.
    runSetup(setup, plan.steps, plan.problems, false);
}

std::optional<QString> AudioControlStore::readSystemAudioAccess() const {
    if (!supportsAppAudio() || !m_env.permissions) return std::nullopt;
    switch (m_env.permissions->systemAudioAccess()) {
    case SystemAudioAccess::granted: return QStringLiteral("granted");
    case SystemAudioAccess::denied: return QStringLiteral("denied");
    case SystemAudioAccess::notAsked: return QStringLiteral("notAsked");
    }
    return std::nullopt;
}

bool AudioControlStore::hasAccessibility() const {
    return m_env.permissions && m_env.permissions->isAccessibilityTrusted();
}

void AudioControlStore::openAccessibilitySettings() {
    if (!m_env.permissions) return;
    m_env.permissions->requestPostEventAccess();
    m_env.permissions->openSettingsPane(QUrl(kAccessibilitySettings));
}

void AudioControlStore::requestEventPostingAccess() {
    if (m_env.permissions) m_env.permissions->requestPostEventAccess();
}

void AudioControlStore::startMIDILearning(const QString& appID) {
    if (m_midiLearning == appID) return;
    m_midiLearning = appID;
    notify();
    updateDialAndMIDI();
}

void AudioControlStore::cancelMIDILearning() {
    if (!m_midiLearning) return;
    m_midiLearning.reset();
    notify();
    updateDialAndMIDI();
}

void AudioControlStore::forgetMIDIBinding(const QString& appID) {
    if (!m_settings.appOptions.midiBindings.contains(appID)) return;
    auto s = m_settings;
    s.appOptions.midiBindings.erase(appID);
    setSettings(s);
}

bool AudioControlStore::hasHotCorner(DialCorner corner) const {
    if (!m_env.hotCorners) return false;
    switch (corner) {
    case DialCorner::topLeft: return m_env.hotCorners->hasAction(ScreenCorner::topLeft);
    case DialCorner::topRight: return m_env.hotCorners->hasAction(ScreenCorner::topRight);
    case DialCorner::bottomLeft: return m_env.hotCorners->hasAction(ScreenCorner::bottomLeft);
    case DialCorner::bottomRight: return m_env.hotCorners->hasAction(ScreenCorner::bottomRight);
    }
    return false;
}

void AudioControlStore::resetEqualizer(const QString& appID) {
    auto it = m_settings.apps.find(appID);
    if (it == m_settings.apps.end()) return;
    auto s = m_settings;
    s.apps[appID].eq = EQSettings{};
    setSettings(s);
}

std::optional<float> AudioControlStore::meterLevel(const QString& appID) const {
    if (!m_running || m_visibleMixers == 0 || !m_settings.appOptions.showsMeters) return std::nullopt;
    return m_appEngine->meterLevel(appID);
}

std::vector<AudioSwitcherStore::RunningApp> AudioControlStore::runningApps() const {
    std::vector<RunningApp> apps;
    if (!m_env.workspace) return apps;
    for (const auto& app : m_env.workspace->workspaceApps())
        if (!app.terminated)
            apps.push_back({app.bundleIdentifier, app.name, app.activationPolicy == ActivationPolicy::regular});
    return apps;
}

} // namespace vantrel
