#pragma once

// What the audio engine's menu-bar item, menu items and mixer section need of
// Audio Control's store. The store implements it; tests use a double.

#include "tools/audio_switcher/engine/audio_preset.h"
#include "tools/audio_switcher/engine/audio_switcher_settings.h"
#include "tools/audio_switcher/engine/saved_device.h"

#include "kit/services/shortcuts/key_combo.h"
#include "model/seam/menu_entry.h"

#include <QDateTime>
#include <QObject>
#include <QPixmap>
#include <QUuid>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace vantrel {

enum class SystemAudioAccess : std::uint8_t;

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

// One use of the microphone by an app, newest first in the store's log.
struct MicUse {
    QUuid id;
    QString app;
    QDateTime started;
    std::optional<QDateTime> ended;
    bool operator==(const MicUse&) const = default;
};

// The one notice of the panel and the page; `route` names the route it is about.
struct AudioNotice {
    QUuid id = QUuid::createUuid();
    std::optional<AudioRoute> route;
    QString text;
    bool operator==(const AudioNotice&) const = default;
};

// The sentence the store and the views show for each app-audio problem.
QString appAudioProblemMessage(const AppAudioProblem& problem);

class AudioSwitcherStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AudioSwitcherStore() override = default;

    // A setup that can only be applied in part, waiting for the user's answer.
    struct PartialConfirmation {
        QUuid id = QUuid::createUuid();
        AudioPreset preset;
        PresetPlan plan;
        bool operator==(const PartialConfirmation&) const = default;
    };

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

    // What the page, panel and editors read
    // Assigns the settings as the views' bindings do: saved and applied like every settings change.
    virtual void setSettings(const AudioSwitcherSettings& settings) = 0;
    // Default-device switches in progress: route → the uid being switched to.
    virtual const std::map<AudioRoute, QString>& pending() const = 0;
    // The one-line notice the page and panel show, and its dismissal.
    virtual const std::optional<AudioNotice>& notice() const = 0;
    virtual void clearNotice() = 0;
    // Sets the default device's level or mute of a direction (levels 0 … 1).
    virtual void setVolume(float volume, AudioDirection direction) = 0;
    virtual void setMuted(bool muted, AudioDirection direction) = 0;
    // Adds a favourite for the device and route, or removes the one there is.
    virtual void toggleFavorite(const AudioDeviceInfo& device, AudioRoute route) = 0;
    // `id` is FavoriteDevice::id() ("output:" + uid).
    virtual void removeFavorite(const QString& id) = 0;
    // Moves a favourite within its route's favourites by `offset` places.
    virtual void moveFavorite(const QString& id, int offset) = 0;
    // From now on favourites and setups use `device` where they named `saved`.
    virtual void replaceSavedDevice(const SavedDevice& saved, const AudioDeviceInfo& device) = 0;
    // Why `combo` can't be the shortcut stored under `key` ("favorite:output:uid" …), or none.
    virtual std::optional<QString> shortcutProblem(const KeyCombo& combo, const QString& key) const = 0;
    virtual void registerShortcuts() = 0;
    virtual void unregisterShortcuts() = 0;
    // Header status parts: the microphones' mute summary (none when none are muted) and how many
    // apps have settings of their own.
    virtual std::optional<QString> micStatusText() const = 0;
    virtual int adjustedAppCount() const = 0;
    // A warning while a Bluetooth headset's microphone lowers its sound to call quality, or none.
    virtual std::optional<QString> callQualityWarning() const = 0;
    // What plays the alert sounds, in a few words ("Follows Output", a device name …).
    virtual QString effectsDeviceSummary() const = 0;
    // Stores the effects mode; back to following, the output also takes the alerts when it can.
    virtual void setEffectsMode(EffectsMode mode) = 0;
    // Where alerts play now, in follow-output mode; none otherwise.
    virtual std::optional<QString> effectsNote() const = 0;
    // The output device could play the alerts but doesn't.
    virtual bool canMoveAlertsToOutput() const = 0;
    virtual void openSoundSettings() = 0;
    // The compact panel in the menu-bar item's popover: show (again), close, openings so far.
    virtual void showPanel() = 0;
    virtual void closePanel() = 0;
    virtual int panelOpenings() const = 0;
    virtual bool isPanelOpen() const = 0;
    // Opens the Audio Control page in the main window.
    virtual void openPage() = 0;
    // Per-app row menu.
    virtual void togglePin(const QString& appID) = 0;
    virtual void resetApp(const QString& appID) = 0;
    // Clears the app-audio problem and, while running, refreshes the apps at once.
    virtual void retryAppAudio() = 0;
    virtual void requestAppAudioPermission() = 0;
    virtual void openAppAudioPrivacySettings() = 0;
    // The setup being applied now, if any.
    virtual std::optional<QUuid> runningSetup() const = 0;
    virtual const std::optional<PartialConfirmation>& partialConfirmation() const = 0;
    virtual void clearPartialConfirmation() = 0;
    // Applies the routes the confirmed plan offered, without a toast (clears the confirmation).
    virtual void applyConfirmed(const AudioPreset& setup, const PresetPlan& plan) = 0;
    // Settings section.
    virtual const std::vector<MicUse>& micLog() const = 0;
    // The System Audio Recording permission as the system reports it now: "granted", "denied"
    // or "notAsked"; none on systems without per-app sound.
    virtual std::optional<QString> readSystemAudioAccess() const = 0;
    virtual bool hasAccessibility() const = 0;
    // Asks for the right to post events, then opens the Accessibility privacy settings.
    virtual void openAccessibilitySettings() = 0;
    // Asks for the right to post events (the volume keys of the app in front).
    virtual void requestEventPostingAccess() = 0;
    // Sound processing: the three switches, the System Audio Recording answer as last read
    // (none before the first read), and headphone corrections.
    virtual void setNightMode(bool on) = 0;
    virtual void setLoudnessMatch(bool on) = 0;
    virtual void setDucksDuringCalls(bool on) = 0;
    virtual std::optional<SystemAudioAccess> systemAudioState() const = 0;
    // Takes a fresh read; nothing is announced when it is the same.
    virtual void setSystemAudioState(SystemAudioAccess state) = 0;
    virtual void setAppAudioProblem(std::optional<AppAudioProblem> problem) = 0;
    // Reads an AutoEQ ParametricEQ.txt and keeps it, switched on, for the output.
    virtual void importCorrection(const QString& path, const AudioDeviceInfo& device) = 0;
    // The app whose MIDI control is being learned, cancelling it, and forgetting a learned one.
    virtual std::optional<QString> midiLearning() const = 0;
    virtual void cancelMIDILearning() = 0;
    virtual void forgetMIDIBinding(const QString& appID) = 0;
    // The name the mixer shows for an app id, stored settings or not.
    virtual QString appName(const QString& appID) const = 0;
    // macOS uses the corner as a hot corner (the dial stays off there).
    virtual bool hasHotCorner(DialCorner corner) const = 0;
    // Per-app editor, always for the app id given.
    // The app's stored sound, or the defaults (named after the app) when none is stored.
    virtual AppAudioSettings appSettings(const QString& appID) const = 0;
    // An output of its own (none: follows the Mac's output).
    virtual void setOutput(const std::optional<AudioDeviceInfo>& device, const QString& appID) = 0;
    // -1 … 1; a magnitude under 0.05 is stored as 0.
    virtual void setBalance(float balance, const QString& appID) = 0;
    virtual void setChannels(ChannelMode mode, const QString& appID) = 0;
    // Learns the next MIDI control for the app (replacing learning for another app).
    virtual void startMIDILearning(const QString& appID) = 0;
    // Equaliser: a preset turns it on with the preset's gains; a band's gain makes it custom and on.
    virtual void setEQPreset(EQPreset preset, const QString& appID) = 0;
    virtual void setEQEnabled(bool on, const QString& appID) = 0;
    virtual void setEQGain(float gain, int band, const QString& appID) = 0;
    // Flat and off, with every other field of a stored entry kept; nothing without an entry.
    virtual void resetEqualizer(const QString& appID) = 0;
    // Sound setups.
    // `base`, or `base` with the first free number ("Setup 3"); names compare without regard to case.
    virtual QString uniqueSetupName(const QString& base) const = 0;
    // An unsaved setup of the output, microphone and sound effects in use now.
    virtual AudioPreset setupFromCurrentDevices(const QString& name) const = 0;
    virtual void deleteSetup(const QUuid& id) = 0;
    virtual void moveSetup(const QUuid& id, int offset) = 0;
    // The app's live level (0 … 1 and more) while meters run, or none.
    virtual std::optional<float> meterLevel(const QString& appID) const = 0;

    // Setups, speaker groups and device priority as the setups section and its
    // editors change them. Stores that keep none of these may leave the defaults.
    // Replaces the stored setup (or group) with the same id in place, else appends it.
    virtual void saveSetup(const AudioPreset& /*setup*/) {}
    virtual void saveGroup(const SpeakerGroup& /*group*/) {}
    virtual void deleteGroup(const QUuid& /*id*/) {}
    // How every device uid the app makes itself begins: its reverse-DNS identifier and ".".
    virtual QString ownDevicePrefix() const { return QStringLiteral("com.vantrel.Vantrel."); }
    QString speakerGroupDeviceUID(const QUuid& id) const {
        return ownDevicePrefix() + QStringLiteral("group.") + id.toString(QUuid::WithoutBraces).toUpper();
    }
    virtual void addToPriority(const SavedDevice& /*device*/, AudioRoute /*route*/) {}
    // Moves the entries at `offsets` before `destination` (counted before they are taken out).
    virtual void movePriority(AudioRoute /*route*/, const std::vector<int>& /*offsets*/, int /*destination*/) {}
    virtual void removeFromPriority(const QString& /*uid*/, AudioRoute /*route*/) {}
    // Running apps as the workspace lists them (`name` empty when the app has none).
    struct RunningApp {
        QString bundle;
        QString name;
        bool regular = true;
        bool operator==(const RunningApp&) const = default;
    };
    virtual std::vector<RunningApp> runningApps() const { return {}; }

Q_SIGNALS:
    // Anything the views show changed.
    void changed();
};

} // namespace vantrel
