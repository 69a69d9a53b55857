#pragma once

// What the audio engine's menu-bar item, menu items and mixer section need of
// Audio Control's store. The store implements it; tests use a double.

#include "tools/audio_switcher/engine/audio_preset.h"
#include "tools/audio_switcher/engine/audio_switcher_settings.h"
#include "tools/audio_switcher/engine/saved_device.h"

#include "model/seam/menu_entry.h"

#include <QObject>
#include <QPixmap>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace vantrel {

// Why per-app sound is off.
struct AppAudioProblem {
    enum class Kind : std::uint8_t { failed, needsPermission, denied, unsupported };
    Kind kind = Kind::failed;
    QString appName; // failed: the app whose sound wasn't changed
    bool operator==(const AppAudioProblem&) const = default;
};

// One app of the mixer.
struct MixerApp {
    QString id; // the key of the settings' apps map
    QString name;
    std::optional<QString> path;
    bool isRunning = false;
    bool isPlaying = false;
    bool isUsingMicrophone = false;
    AppAudioSettings settings;
    bool operator==(const MixerApp&) const = default;
};

// One row of a route's device list.
struct DeviceRowModel {
    enum class Kind : std::uint8_t { available, missing };
    Kind kind = Kind::available;
    AudioDeviceInfo device; // available
    SavedDevice saved; // missing
    DeviceResolution resolution; // missing
    QString id() const { return kind == Kind::available ? device.uid : QStringLiteral("missing:") + saved.uid; }
};

class AudioSwitcherStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioSwitcherStore() override = default;

    virtual const AudioSwitcherSettings& settings() const = 0;
    virtual const AudioSnapshot& snapshot() const = 0;
    virtual bool isRunning() const = 0;
    virtual const std::map<QString, QString>& shortcutProblems() const = 0;
    virtual std::optional<AppAudioProblem> appAudioProblem() const = 0;
    // Whether the system has per-app sound at all (macOS 14.2 on).
    virtual bool supportsAppAudio() const = 0;
    virtual std::optional<AudioPreset> currentSetup() const = 0;
    bool micsAreMuted() const { return settings().micMute.has_value(); }

    virtual QString displayName(const AudioDeviceInfo& device) const = 0;
    virtual QString displayName(const SavedDevice& device) const = 0;
    virtual std::vector<DeviceRowModel> deviceRows(AudioRoute route, const std::optional<QString>& pinnedUID) const = 0;

    virtual void select(const QString& uid, AudioRoute route, bool toast = false) = 0;
    virtual void muteMicrophones() = 0;
    virtual void restoreMicrophones() = 0;
    virtual void applySetup(const AudioPreset& setup, bool confirmed = false) = 0;

    virtual std::vector<MixerApp> mixerApps(bool includeRemembered) const = 0;
    virtual int visibleMixers() const = 0;
    virtual void setVisibleMixers(int count) = 0;
    virtual void mixerAppeared() = 0;
    virtual void setAllAppsMuted(bool muted) = 0;
    virtual void resetAllApps() = 0;
    virtual void toggleMute(const QString& appID) = 0;
    virtual void setVolume(float volume, const QString& appID) = 0;

    virtual void panelDidOpen() = 0;
    virtual void setPanelOpen(bool open) = 0;

    // Pieces other parts of Audio Control draw: the "Apps" submenu, the compact
    // switcher panel, and the mixer's editor, volume bar and problem row.
    virtual MenuEntry appSoundMenu() = 0;
    virtual QWidget* makePanel() = 0;
    virtual QWidget* makeAppEditor(const MixerApp& app) = 0;
    virtual QWidget* makeVolumeBar(const MixerApp& app, bool muted) = 0;
    virtual QWidget* makeProblemRow(const AppAudioProblem& problem) = 0;
    // The app's icon from its path, or the generic application icon.
    virtual QPixmap appIcon(const MixerApp& app, double points, qreal devicePixelRatio) const = 0;

Q_SIGNALS:
    // Anything the views show changed.
    void changed();
};

} // namespace vantrel
