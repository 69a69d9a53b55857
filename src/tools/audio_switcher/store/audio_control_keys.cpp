// The volume keys acting on the front app, output cycling (also the trackpad
// gestures' path), MIDI controls bound to apps, and the dial's switching.
// Every change goes through the per-app setters or the default-device switch.

#include "tools/audio_switcher/store/audio_control_store.h"

#include "tools/audio_switcher/engine/core_audio_hardware.h"
#include "tools/audio_switcher/engine/midi_volume_control.h"

#include "kit/base/main_loop.h"

#include <cmath>

namespace vantrel {

namespace {

const QString kOwner = QStringLiteral("audioSwitcher");
const QString kSpeaker = QStringLiteral("speaker.wave.2.fill");
const QString kSpeakerMuted = QStringLiteral("speaker.slash.fill");
constexpr float kKeyStep = 1.0f / 16.0f;

QString percent(float volume) { return QString::number(std::lround(double(volume) * 100.0)) + QLatin1Char('%'); }

} // namespace

std::optional<AudioObjectID> AudioControlStore::deviceID(const QString& uid) const {
    return CoreAudioHardware(*m_env.hardware).deviceID(uid);
}

void AudioControlStore::updateVolumeKeys() {
    if (!m_env.mediaKeys) return;
    const bool wanted = m_running && m_settings.appOptions.volumeKeysChangeFrontApp && hasAccessibility();
    if (wanted == m_volumeKeysRegistered && !wanted) return;
    if (wanted) {
        QPointer<AudioControlStore> self(this);
        m_env.mediaKeys->setHandler(kOwner, 1, [self](DisplayMediaKey key, bool) { return self && self->handleVolumeKey(key); });
    } else {
        m_env.mediaKeys->setHandler(kOwner, 1, std::nullopt);
    }
    m_volumeKeysRegistered = wanted;
}

bool AudioControlStore::handleVolumeKey(DisplayMediaKey key) {
    switch (key) {
    case DisplayMediaKey::volumeUp: return nudgeFrontAppVolume(kKeyStep);
    case DisplayMediaKey::volumeDown: return nudgeFrontAppVolume(-kKeyStep);
    case DisplayMediaKey::mute: return toggleFrontAppMute();
    case DisplayMediaKey::brightnessUp:
    case DisplayMediaKey::brightnessDown: return false;
    }
    return false;
}

bool AudioControlStore::nudgeFrontAppVolume(float step) {
    if (!m_settings.isOn) return false;
    const auto app = frontmostAudioApp();
    if (!app) return false;
    setVolume(std::clamp(appSettings(app->id).volume + step, 0.0f, 2.0f), app->id);
    // Read again: a refused change shows the volume as it stayed.
    const float volume = appSettings(app->id).volume;
    if (m_env.hud)
        m_env.hud({app->name + QLatin1Char(' ') + percent(volume), volume == 0.0f ? kSpeakerMuted : kSpeaker, std::nullopt,
                   double(volume) / 2.0});
    return true;
}

bool AudioControlStore::toggleFrontAppMute() {
    if (!m_settings.isOn) return false;
    const auto app = frontmostAudioApp();
    if (!app) return false;
    toggleMute(app->id);
    const bool muted = appSettings(app->id).isMuted;
    if (m_env.hud)
        m_env.hud({app->name + (muted ? QStringLiteral(" muted") : QStringLiteral(" on")), muted ? kSpeakerMuted : kSpeaker,
                   std::nullopt, std::nullopt});
    return true;
}

void AudioControlStore::cycleOutput(int step) {
    if (!m_settings.isOn) return;
    const auto candidates = m_snapshot.devicesFor(AudioRoute::output);
    const int count = int(candidates.size());
    if (count < 2) return;
    int current = 0;
    if (auto it = m_snapshot.defaults.find(AudioRoute::output); it != m_snapshot.defaults.end())
        for (int i = 0; i < count; ++i)
            if (candidates[std::size_t(i)].uid == it->second) {
                current = i;
                break;
            }
    const int next = ((current + step) % count + count) % count;
    const AudioDeviceInfo& device = candidates[std::size_t(next)];
    select(device.uid, AudioRoute::output);
    if (m_env.hud) m_env.hud({displayName(device), kSpeaker, QStringLiteral("Output"), std::nullopt});
}

void AudioControlStore::updateDialAndMIDI() {
    if (m_dial) m_dial->update(this, m_running ? m_settings.appOptions.dialCorner : std::nullopt);
    if (!m_env.midi) return;
    if (!m_midi) m_midi = std::make_unique<MIDIVolumeControl>(*m_env.midi, *m_env.loop);
    if (m_running && (!m_settings.appOptions.midiBindings.empty() || m_midiLearning)) {
        QPointer<AudioControlStore> self(this);
        m_midi->onControl = [self](const MIDIBinding& binding, float value) {
            if (self) self->handleMIDIControl(binding, value);
        };
        m_midi->start();
    } else {
        m_midi->stop();
    }
}

bool AudioControlStore::isMIDIRunning() const { return m_midi && m_midi->isRunning(); }

void AudioControlStore::handleMIDIControl(const MIDIBinding& binding, float value) {
    if (m_midiLearning) {
        const QString learned = *m_midiLearning;
        // A control bound elsewhere moves to the learned app.
        std::vector<QString> others;
        for (const auto& [app, bound] : m_settings.appOptions.midiBindings)
            if (bound == binding) others.push_back(app);
        for (const auto& app : others) forgetMIDIBinding(app);
        auto s = m_settings;
        s.appOptions.midiBindings[learned] = binding;
        setSettings(std::move(s));
        m_midiLearning.reset();
        notify();
        updateDialAndMIDI();
        return;
    }
    const float volume = std::clamp(value, 0.0f, 2.0f);
    std::vector<QString> bound;
    for (const auto& [app, b] : m_settings.appOptions.midiBindings)
        if (b == binding) bound.push_back(app);
    for (const auto& app : bound) setVolume(volume, app);
}

} // namespace vantrel
