#pragma once

// Audio Control's one store: settings saved at every change, the snapshot of
// the devices, default-device switches, levels, favourites, the per-app mixer
// and its taps, Mute All Microphones, global shortcuts, commands and links.
// Main thread only; engines work on their own queues and report back here.

#include "tools/audio_switcher/engine/audio_apps.h"
#include "tools/audio_switcher/engine/mic_mute_operations.h"
#include "tools/audio_switcher/engine/route_types.h"
#include "tools/audio_switcher/store/audio_switcher_store.h"

#include "kit/services/input/media_key_tap.h"
#include "kit/services/shortcuts/shortcut_registry.h"
#include "platform/permissions/system_permissions.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <set>

namespace vantrel {

class AppAudioEngine;
class AudioMonitor;
class ChangeSignal;
class HALListener;
class HotKey;
class HotKeyRegistry;
class HotCorners;
class LaunchServices;
class MainLoop;
class MediaKeyTap;
class MIDIService;
class MIDIVolumeControl;
class MicMuteSession;
class ResponsibleProcess;
class RouteCoordinator;
class SettingsPanes;
class SerialQueue;
class ShortcutRegistry;
class TicketBook;
class UserDefaults;
class Workspace;

// A toast the store asks for; the app hands it to the shared toast queue
// under the source "audioControl".
struct AudioToast {
    QString text;
    QString symbol;
    std::optional<QString> actionTitle;
    std::function<void()> action;
    bool important = false;
};

// What the store shows in the level HUD (the app's HUD draws it).
struct AudioHud {
    QString title;
    QString symbol;
    std::optional<QString> detail;
    std::optional<double> level; // the bar's fill, 0…1; none: no bar
    double duration = 1.6;
    bool operator==(const AudioHud&) const = default;
};

// One of the tool's global shortcut slots.
struct ShortcutSlot {
    QString key;
    QString name;
    std::optional<KeyCombo> combo;
    bool operator==(const ShortcutSlot& other) const { return key == other.key && combo == other.combo; }
};
std::vector<ShortcutSlot> shortcutSlots(const AudioSwitcherSettings& settings);
ShortcutSlot favoriteSlot(const FavoriteDevice& favorite);

// A command of the command catalogue, as this tool fills it.
struct AudioCommand {
    QString id;
    QString title;
    QString subtitle = QStringLiteral("Audio Control");
    QString symbol;
    QStringList keywords;
    std::optional<KeyCombo> shortcut;
    bool onlyWhenSearched = false;
    std::function<void()> run;
};

// What the menu-bar item offers the store (the item itself lives with the views).
class AudioStatusPresenter {
public:
    virtual ~AudioStatusPresenter() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void refresh() = 0;
    virtual void togglePopover() = 0;
    virtual bool isPopoverShown() const = 0;
};

// The corner volume dial: a corner to watch while the tool runs, or none.
class AudioDialControl {
public:
    virtual ~AudioDialControl() = default;
    virtual void update(AudioSwitcherStore* store, std::optional<DialCorner> corner) = 0;
    // Removes the monitors and hides a shown dial.
    virtual void stop() = 0;
};

class AudioControlStore final : public AudioSwitcherStore {
    Q_OBJECT
public:
    struct Environment {
        AudioHardware* hardware = nullptr;
        MainLoop* loop = nullptr;
        UserDefaults* defaults = nullptr;
        // The monitor's, the per-app engine's and the route coordinator's queues; also the microphone work.
        SerialQueue* monitorQueue = nullptr;
        SerialQueue* engineQueue = nullptr;
        SerialQueue* routeQueue = nullptr;
        SerialQueue* micQueue = nullptr;
        Sleeper sleep = [](double) {};
        SystemPermissions* permissions = nullptr;
        HotKeyRegistry* hotKeys = nullptr;
        ShortcutRegistry* shortcuts = nullptr;
        Workspace* workspace = nullptr;
        ResponsibleProcess* responsible = nullptr;
        LaunchServices* launch = nullptr;
        std::int32_t ownPID = 0;
        QString bundleID = QStringLiteral("com.vantrel.Vantrel");
        std::function<void(const AudioToast&)> toast;
        std::function<void()> withdrawToasts;
        std::function<void(const AudioHud&)> hud;
        SettingsPanes* settingsPanes = nullptr;
        HotCorners* hotCorners = nullptr;
        // The app's media-key tap (the volume keys) and the MIDI services; either may be missing.
        MediaKeyTap* mediaKeys = nullptr;
        MIDIService* midi = nullptr;
        // Queues the store keeps alive as long as itself (the app's threads).
        std::vector<std::shared_ptr<SerialQueue>> ownedQueues;
        // The menu-bar item; may be set later with setStatusPresenter.
        AudioStatusPresenter* status = nullptr;
    };

    explicit AudioControlStore(Environment env, QObject* parent = nullptr);
    ~AudioControlStore() override;

    // The live store for callers without a handle (the intents); empty without one.
    static AudioControlStore* current();

    // Set by the app after creation.
    std::function<void()> openPageAction;
    std::function<std::vector<LabelledCombo>()> otherToolShortcuts = [] { return std::vector<LabelledCombo>{}; };
    void setStatusPresenter(AudioStatusPresenter* presenter) { m_status = presenter; }
    void setDialControl(AudioDialControl* dial);

    // State.
    const AudioSwitcherSettings& settings() const override { return m_settings; }
    void setSettings(const AudioSwitcherSettings& settings) override;
    const AudioSnapshot& snapshot() const override { return m_snapshot; }
    bool isRunning() const override { return m_running; }
    const std::map<AudioRoute, QString>& pending() const override { return m_pending; }
    const std::optional<AudioNotice>& notice() const override { return m_notice; }
    void setNotice(std::optional<AudioNotice> notice);
    const std::map<QString, QString>& shortcutProblems() const override { return m_shortcutProblems; }
    std::optional<AppAudioProblem> appAudioProblem() const override { return m_appAudioProblem; }
    void setAppAudioProblem(std::optional<AppAudioProblem> problem) override;
    std::optional<SystemAudioAccess> systemAudioState() const override { return m_systemAudioState; }
    void setSystemAudioState(SystemAudioAccess state) override;
    bool supportsAppAudio() const override;
    const std::vector<AudioApp>& apps() const { return m_apps; }
    const std::vector<MicUse>& micLog() const override { return m_micLog; }
    const std::map<QString, QDateTime>& lastPlaying() const { return m_lastPlaying; }
    const std::optional<QDateTime>& duckReleaseUntil() const { return m_duckReleaseUntil; }
    int panelOpenings() const override { return m_panelOpenings; }
    bool isPanelOpen() const override { return m_panelOpen; }
    const std::optional<QUuid>& runningPreset() const { return m_runningPreset; }
    AppAudioEngine& appEngine() { return *m_appEngine; }

    void start();
    void stop();
    void handleSnapshot(const AudioSnapshot& snapshot);
    void requestRefresh();
    void panelDidOpen() override;
    void setPanelOpen(bool open) override;
    void showToast(const QString& text, const QString& symbol, std::optional<QString> actionTitle = {},
                   std::function<void()> action = {});
    // The app is about to quit: nothing listens or taps afterwards.
    void willTerminate();
    // The machine woke, the screens woke or the session became active again.
    void systemDidWake();

    // Default devices and levels.
    void select(const QString& uid, AudioRoute route, bool announce = false) override;
    void switchToPreviousOutput(bool announce);
    void setEffectsMode(EffectsMode mode) override;
    void setVolume(float volume, AudioDirection direction) override;
    void setMuted(bool muted, AudioDirection direction) override;
    QString displayName(const AudioDeviceInfo& device) const override;
    QString displayName(const SavedDevice& device) const override;
    std::optional<QString> savedName(const QString& uid) const;
    std::optional<QString> callQualityWarning() const override;
    QString effectsDeviceSummary() const override;
    std::optional<QString> alertsText() const;
    // The device object with this uid among all devices, hidden and dead ones included.
    std::optional<AudioObjectID> deviceID(const QString& uid) const;
    bool effectsNeedsResync() const;
    std::optional<AudioPreset> currentSetup() const override;
    // Writes of levels that reached the hardware (benchmarks and tests).
    std::int64_t levelWrites() const { return m_levelWrites; }

    // Device rows and favourites.
    std::vector<DeviceRowModel> deviceRows(AudioRoute route, const std::optional<QString>& pinnedUID) const override;
    void addFavorite(const AudioDeviceInfo& device, AudioRoute route);
    void removeFavorite(const QString& id) override;
    void moveFavorite(const QString& id, int offset) override;
    void replaceSavedDevice(const SavedDevice& saved, const AudioDeviceInfo& device) override;

    // Speaker groups.
    void saveSpeakerGroup(const SpeakerGroup& group);
    void deleteSpeakerGroup(const QUuid& id);
    void syncSpeakerGroups(const std::vector<SpeakerGroup>& previous);
    QString groupDeviceUID(const QUuid& id) const;

    // Device priority.
    void addToPriority(const SavedDevice& device, AudioDirection direction);
    void movePriority(const std::vector<int>& offsets, int destination, AudioDirection direction);
    void removeFromPriority(const QString& uid, AudioDirection direction);

    // Headphone corrections: an AutoEQ ParametricEQ.txt for an output.
    void importCorrection(const QString& path, const AudioDeviceInfo& device) override;

    // Microphones.
    void muteMicrophones() override;
    void restoreMicrophones() override;
    std::optional<QString> micStatusText() const override;

    // Sound setups.
    const std::optional<PartialConfirmation>& partialConfirmation() const override { return m_partialConfirmation; }
    void cancelPartialConfirmation();
    void applySetup(const AudioPreset& setup, bool confirmed = false) override;
    void runSetup(const AudioPreset& setup, const std::vector<PresetPlan::Step>& steps,
                  const std::vector<PresetPlan::Problem>& skipped, bool confirmed);
    void applyAppSound(const std::map<QString, AppAudioSettings>& apps);
    void applySetupsForLaunchedApp(const std::optional<QString>& bundleID);
    void applySetupsForNewDevices(const AudioSnapshot& previous, const AudioSnapshot& current);
    AudioPreset newSetup(const QString& name) const;
    QString uniqueSetupName(const QString& proposed) const override;
    void saveSetup(const AudioPreset& setup) override;
    void moveSetup(const QUuid& id, int offset) override;
    void deleteSetup(const QUuid& id) override;

    // The per-app mixer.
    std::vector<MixerApp> mixerApps(bool everything) const override;
    AppAudioSettings appSettings(const QString& appID) const override;
    std::optional<MixerApp> mixerApp(const QString& name) const;
    std::optional<AudioApp> frontmostAudioApp() const;
    int changedAppCount() const;
    int visibleMixers() const override { return m_visibleMixers; }
    void setVisibleMixers(int count) override;
    void mixerAppeared() override;
    void setVolume(float volume, const QString& appID) override;
    void setVolumeUnmuting(float volume, const QString& appID);
    void toggleMute(const QString& appID) override;
    void muteApp(const QString& appID);
    void unmuteApp(const QString& appID);
    void setMuted(bool muted, const QString& appID);
    void setBalance(float balance, const QString& appID) override;
    void setChannels(ChannelMode channels, const QString& appID) override;
    void setEQEnabled(bool on, const QString& appID) override;
    void setEQPreset(EQPreset preset, const QString& appID) override;
    void setEQGain(float gain, int band, const QString& appID) override;
    void setOutput(const std::optional<AudioDeviceInfo>& device, const QString& appID) override;
    void setAllAppsMuted(bool muted) override;
    void setNightMode(bool on) override;
    void setLoudnessMatch(bool on) override;
    void setDucksDuringCalls(bool on) override;
    void togglePin(const QString& appID) override;
    void resetApp(const QString& appID) override;
    void resetAllApps() override;

    // App watching and taps.
    void refreshApps(bool force);
    void replanAppTaps(bool force);
    void systemAudioAccessAnswered(bool granted);
    void handleAppTapFailure(const QString& appID, bool unsupported);

    // Volume keys, output cycling and MIDI control.
    void updateVolumeKeys();
    bool handleVolumeKey(DisplayMediaKey key);
    bool nudgeFrontAppVolume(float step);
    bool toggleFrontAppMute();
    void cycleOutput(int step);
    void handleMIDIControl(const MIDIBinding& binding, float value);
    bool isMIDIRunning() const;
    bool hasVolumeKeyHandler() const { return m_volumeKeysRegistered; }

    // Commands and links.
    std::vector<AudioCommand> appCommands();
    std::vector<AudioCommand> commands(const QString& query);
    std::optional<AudioDeviceInfo> outputDevice(const QString& name) const;
    void handleLink(const QString& link);

    // Global shortcuts.
    void registerShortcuts() override;
    void unregisterShortcuts() override;
    std::optional<QString> shortcutProblem(const KeyCombo& candidate, const QString& key) const override;
    void selectFavorite(const QString& id);
    std::vector<std::uint32_t> registeredHotKeyIDs() const;

    // Views.
    MenuEntry appSoundMenu() override;
    QWidget* makePanel() override { return m_views.panel ? m_views.panel(*this) : nullptr; }
    QWidget* makeAppEditor(const MixerApp& app) override { return m_views.appEditor ? m_views.appEditor(*this, app) : nullptr; }
    QWidget* makeVolumeBar(const MixerApp& app, bool muted) override {
        return m_views.volumeBar ? m_views.volumeBar(*this, app, muted) : nullptr;
    }
    QWidget* makeProblemRow(const AppAudioProblem& problem) override {
        return m_views.problemRow ? m_views.problemRow(*this, problem) : nullptr;
    }
    QPixmap appIcon(const MixerApp& app, double points, qreal devicePixelRatio) const override;

    // What the page, panel and editors read (beyond the operations above).
    void clearNotice() override { setNotice(std::nullopt); }
    void toggleFavorite(const AudioDeviceInfo& device, AudioRoute route) override { addFavorite(device, route); }
    int adjustedAppCount() const override { return changedAppCount(); }
    std::optional<QString> effectsNote() const override { return alertsText(); }
    bool canMoveAlertsToOutput() const override { return effectsNeedsResync(); }
    void openSoundSettings() override;
    void showPanel() override;
    void closePanel() override;
    void openPage() override;
    void retryAppAudio() override;
    void requestAppAudioPermission() override { requestSystemAudioAccess(); }
    void openAppAudioPrivacySettings() override;
    std::optional<QUuid> runningSetup() const override { return m_runningPreset; }
    void clearPartialConfirmation() override { cancelPartialConfirmation(); }
    void applyConfirmed(const AudioPreset& setup, const PresetPlan& plan) override;
    std::optional<QString> readSystemAudioAccess() const override;
    bool hasAccessibility() const override;
    void openAccessibilitySettings() override;
    void requestEventPostingAccess() override;
    std::optional<QString> midiLearning() const override { return m_midiLearning; }
    void startMIDILearning(const QString& appID) override;
    void cancelMIDILearning() override;
    void forgetMIDIBinding(const QString& appID) override;
    QString appName(const QString& appID) const override { return appSettings(appID).name; }
    bool hasHotCorner(DialCorner corner) const override;
    void resetEqualizer(const QString& appID) override;
    AudioPreset setupFromCurrentDevices(const QString& name) const override { return newSetup(name); }
    std::optional<float> meterLevel(const QString& appID) const override;
    void saveGroup(const SpeakerGroup& group) override { saveSpeakerGroup(group); }
    void deleteGroup(const QUuid& id) override { deleteSpeakerGroup(id); }
    QString ownDevicePrefix() const override { return m_env.bundleID + QLatin1Char('.'); }
    void addToPriority(const SavedDevice& device, AudioRoute route) override {
        addToPriority(device, route == AudioRoute::input ? AudioDirection::input : AudioDirection::output);
    }
    void movePriority(AudioRoute route, const std::vector<int>& offsets, int destination) override {
        movePriority(offsets, destination, route == AudioRoute::input ? AudioDirection::input : AudioDirection::output);
    }
    void removeFromPriority(const QString& uid, AudioRoute route) override {
        removeFromPriority(uid, route == AudioRoute::input ? AudioDirection::input : AudioDirection::output);
    }
    std::vector<RunningApp> runningApps() const override;

    // The views the store hands out; the join sets them (the views live above the store).
    struct ViewFactories {
        std::function<QWidget*(AudioSwitcherStore&)> panel;
        std::function<QWidget*(AudioSwitcherStore&, const MixerApp&)> appEditor;
        std::function<QWidget*(AudioSwitcherStore&, const MixerApp&, bool muted)> volumeBar;
        std::function<QWidget*(AudioSwitcherStore&, const AppAudioProblem&)> problemRow;
    };
    void setViewFactories(ViewFactories factories) { m_views = std::move(factories); }

private:
    struct SetupRun;
    void runNextStep(std::shared_ptr<SetupRun> run);
    void finishRun(std::shared_ptr<SetupRun> run);
    struct QueuedLevel {
        QString uid;
        std::optional<std::pair<float, VolumeControl>> volume;
        std::optional<std::pair<bool, std::vector<std::uint32_t>>> mute;
    };
    struct ProcessListener {
        AudioObjectID object;
        AudioPropertyAddress address;
        std::shared_ptr<HALListener> listener;
    };

    void settingsChanged(const AudioSwitcherSettings& old);
    void save();
    void notify() { Q_EMIT changed(); }
    void reportSwitch(AudioRoute route, std::int64_t ticket, const QString& name, const RouteResult& result,
                      bool announce);
    void writeQueuedLevels(AudioDirection direction);
    void writeNextLevel(AudioDirection direction);
    void applyDeviceRules(const AudioSnapshot& previous);
    void microphonesChanged(const AudioSnapshot& previous);
    void wireMicMuteSession();
    void startAppWatching();
    void stopAppWatching();
    void syncProcessListeners(const std::vector<AudioObjectID>& present);
    void removeListener(const ProcessListener& listener);
    void updateMicLog(const std::vector<AudioApp>& previous, const std::vector<AudioApp>& current, const QDateTime& now);
    void scheduleAppTimer(const QDateTime& now);
    void appTimerFired();
    std::optional<HeadphoneCorrection> activeCorrection(const QString& uid) const;
    bool passesAppAudioChecks(const std::function<void(AudioSwitcherSettings&)>& change);
    void changeApp(const QString& appID, const std::function<void(AppAudioSettings&)>& change);
    void setOption(const std::function<void(AppAudioOptions&)>& change);
    void requestSystemAudioAccess();
    void updateDialAndMIDI();
    void removeStrayGroupDevices();
    void refreshStatus();
    std::optional<QString> pathForBundleID(const QString& id) const;

    Environment m_env;
    AudioSwitcherSettings m_settings;
    AudioSwitcherSettingsEncoder m_encoder; // keeps a drag's save to the one app that changed
    AudioSnapshot m_snapshot;
    std::map<AudioRoute, QString> m_pending;
    std::optional<AudioNotice> m_notice;
    std::optional<QUuid> m_runningPreset;
    std::optional<PartialConfirmation> m_partialConfirmation;
    int m_panelOpenings = 0;
    bool m_panelOpen = false;
    std::map<QString, QString> m_shortcutProblems;
    std::vector<AudioApp> m_apps;
    std::optional<AppAudioProblem> m_appAudioProblem;
    std::optional<SystemAudioAccess> m_systemAudioState;
    std::vector<MicUse> m_micLog;
    int m_visibleMixers = 0;
    std::optional<QString> m_midiLearning;
    ViewFactories m_views;
    std::unique_ptr<AppAudioEngine> m_appEngine;
    std::unique_ptr<AudioOwnerResolver> m_ownerResolver;
    std::vector<ProcessListener> m_processListeners;
    std::unique_ptr<SerialQueue> m_mainQueue;
    std::map<QString, QDateTime> m_lastPlaying;
    std::optional<QDateTime> m_duckReleaseUntil;
    std::optional<std::uint64_t> m_appTimer;
    std::shared_ptr<ChangeSignal> m_changes;
    std::shared_ptr<TicketBook> m_tickets;
    std::shared_ptr<AudioMonitor> m_monitor;
    std::shared_ptr<RouteCoordinator> m_coordinator;
    std::unique_ptr<MicMuteSession> m_micMute;
    AudioStatusPresenter* m_status = nullptr;
    AudioDialControl* m_dial = nullptr;
    std::unique_ptr<MIDIVolumeControl> m_midi;
    bool m_volumeKeysRegistered = false;
    std::map<QString, std::unique_ptr<HotKey>> m_hotKeys;
    bool m_running = false;
    std::map<AudioDirection, QueuedLevel> m_queuedLevels;
    std::set<AudioDirection> m_writingLevels;
    std::int64_t m_levelWrites = 0;
    bool m_lastToastIsMicOutcome = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The store's own texts, shared with the views that show them.
QString routeLabel(AudioRoute route);
// The app sound menu's volume steps.
const std::vector<float>& appSoundMenuSteps();

} // namespace vantrel
