#include "tools/audio_switcher/store/audio_control_store.h"

#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/mic_mute_session.h"
#include "tools/audio_switcher/engine/midi_volume_control.h"
#include "tools/audio_switcher/engine/route_coordinator.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/shortcuts/hot_key.h"
#include "platform/core/user_defaults.h"

namespace vantrel {

namespace {

AudioControlStore* g_current = nullptr;

const QString kWarning = QStringLiteral("exclamationmark.triangle.fill");


std::vector<QString> outputUIDs(const AudioSnapshot& snapshot) {
    std::vector<QString> out;
    for (const auto& d : snapshot.devicesFor(AudioRoute::output)) out.push_back(d.uid);
    return out;
}

} // namespace

QString routeLabel(AudioRoute route) { return routeTitle(route); }

AudioControlStore* AudioControlStore::current() { return g_current; }

AudioControlStore::AudioControlStore(Environment env, QObject* parent)
    : AudioSwitcherStore(parent), m_env(std::move(env)) {
    MainLoop& loop = *m_env.loop;
    m_settings = m_env.defaults ? AudioSwitcherSettings::load(*m_env.defaults, loop.clock().now()) : AudioSwitcherSettings{};
    m_mainQueue = std::make_unique<LoopQueue>(loop);
    m_appEngine = std::make_unique<AppAudioEngine>(*m_env.hardware, *m_env.engineQueue, m_env.ownPID);
    m_ownerResolver = std::make_unique<AudioOwnerResolver>(AudioOwnerSources::of(m_env.workspace, m_env.responsible));
    m_changes = ChangeSignal::make(*m_env.routeQueue);
    m_tickets = std::make_shared<TicketBook>();
    m_monitor = AudioMonitor::make(*m_env.hardware, m_changes, 0.04, *m_env.monitorQueue);
    m_coordinator = RouteCoordinator::make(*m_env.hardware, m_changes, m_tickets, *m_env.routeQueue);
    m_coordinator->wiredDeadline = 3.0;
    m_coordinator->wirelessDeadline = 8.0;
    m_status = m_env.status;
    m_micMute = std::make_unique<MicMuteSession>(*m_env.hardware, loop, *m_env.micQueue, m_env.sleep);

    QPointer<AudioControlStore> self(this);
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loopPtr = m_env.loop;
    m_monitor->onSnapshot = [self, alive, loopPtr](const AudioSnapshot& snapshot) {
        loopPtr->post([self, alive, snapshot] {
            if (!alive.expired() && self) self->handleSnapshot(snapshot);
        });
    };
    wireMicMuteSession();
    if (m_env.shortcuts) {
        m_env.shortcuts->addOwner(QStringLiteral("Audio Control"), [self]() -> std::optional<KeyCombo> {
            if (!self || !self->m_settings.isOn) return std::nullopt;
            return self->m_settings.openShortcut;
        });
        m_env.shortcuts->addGroupOwner(QStringLiteral("Audio Control"), [self] {
            std::vector<LabelledCombo> out;
            if (!self || !self->m_settings.isOn) return out;
            for (const auto& slot : shortcutSlots(self->m_settings))
                if (slot.key != QLatin1String("open")) out.push_back({slot.name, slot.combo});
            return out;
        });
    }
    g_current = this;
    if (m_settings.isOn) start();
}

AudioControlStore::~AudioControlStore() {
    *m_alive = false;
    if (g_current == this) g_current = nullptr;
    unregisterShortcuts();
    if (m_volumeKeysRegistered && m_env.mediaKeys) m_env.mediaKeys->setHandler(QStringLiteral("audioSwitcher"), 1, std::nullopt);
    if (m_dial) m_dial->update(nullptr, std::nullopt); // hides without reaching back into this store
    if (m_midi) m_midi->stop();
    for (const auto& listener : m_processListeners)
        m_env.hardware->removePropertyListener(listener.object, listener.address, &HALListener::proc, listener.listener.get());
    if (m_appTimer) m_env.loop->cancel(*m_appTimer);
    if (m_running) {
        auto monitor = m_monitor;
        m_env.monitorQueue->sync([monitor] { monitor->stop(); });
    }
    m_monitor->onSnapshot = nullptr;
}

void AudioControlStore::setDialControl(AudioDialControl* dial) {
    m_dial = dial;
    if (m_running) updateDialAndMIDI();
}

// ----- Settings and lifecycle -----

void AudioControlStore::setSettings(const AudioSwitcherSettings& settings) {
    if (settings == m_settings) return;
    AudioSwitcherSettings old = std::move(m_settings);
    m_settings = settings;
    settingsChanged(old);
    notify();
}

void AudioControlStore::save() {
    if (!m_env.defaults) return;
    // An encoding that failed comes back empty: the last good settings stay stored.
    const QByteArray bytes = m_encoder.encode(m_settings);
    if (!bytes.isEmpty()) m_env.defaults->setValue(AudioSwitcherSettings::defaultsKey, bytes);
}

void AudioControlStore::settingsChanged(const AudioSwitcherSettings& old) {
    save();
    if (old.isOn != m_settings.isOn) {
        if (m_settings.isOn) start();
        else stop();
        return;
    }
    if (!m_running) return;
    if (old.showsMenuBarItem != m_settings.showsMenuBarItem && m_status) {
        if (m_settings.showsMenuBarItem) m_status->show();
        else m_status->hide();
    }
    if (old.menuBarShowsName != m_settings.menuBarShowsName) refreshStatus();
    // Building the slot lists costs more than a drag step; skip it when none of their inputs moved.
    const bool slotInputsChanged = old.openShortcut != m_settings.openShortcut ||
                                   old.previousOutputShortcut != m_settings.previousOutputShortcut ||
                                   old.muteAllShortcut != m_settings.muteAllShortcut ||
                                   old.appOptions.muteAllAppsShortcut != m_settings.appOptions.muteAllAppsShortcut ||
                                   old.appOptions.nightModeShortcut != m_settings.appOptions.nightModeShortcut ||
                                   old.presets != m_settings.presets || old.favorites != m_settings.favorites;
    if (slotInputsChanged && shortcutSlots(old) != shortcutSlots(m_settings)) registerShortcuts();
    if (old.apps != m_settings.apps || old.appOptions != m_settings.appOptions ||
        old.devices.corrections != m_settings.devices.corrections)
        replanAppTaps(false);
    if (old.devices.groups != m_settings.devices.groups) syncSpeakerGroups(old.devices.groups);
    if (old.appOptions.dialCorner != m_settings.appOptions.dialCorner ||
        old.appOptions.midiBindings != m_settings.appOptions.midiBindings)
        updateDialAndMIDI();
    if (old.appOptions.volumeKeysChangeFrontApp != m_settings.appOptions.volumeKeysChangeFrontApp) updateVolumeKeys();
}

void AudioControlStore::start() {
    if (m_running) return;
    m_running = true;
    m_monitor->start();
    startAppWatching();
    removeStrayGroupDevices();
    syncSpeakerGroups({});
    updateDialAndMIDI();
    updateVolumeKeys();
    registerShortcuts();
    if (m_settings.showsMenuBarItem && m_status) m_status->show();
    notify();
}

void AudioControlStore::stop() {
    if (!m_running) return;
    m_running = false;
    auto monitor = m_monitor;
    m_env.monitorQueue->sync([monitor] { monitor->stop(); });
    stopAppWatching();
    if (m_dial) m_dial->stop();
    updateVolumeKeys();
    m_midiLearning.reset();
    updateDialAndMIDI();
    unregisterShortcuts();
    if (m_status) m_status->hide();
    if (m_env.withdrawToasts) m_env.withdrawToasts();
    m_pending.clear();
    m_notice.reset();
    m_partialConfirmation.reset();
    m_midiLearning.reset();
    m_snapshot = AudioSnapshot{};
    notify();
}

void AudioControlStore::willTerminate() {
    auto monitor = m_monitor;
    m_env.monitorQueue->sync([monitor] { monitor->stop(); });
    AppAudioEngine* engine = m_appEngine.get();
    m_env.engineQueue->sync([engine] { engine->stopAll(); });
}

void AudioControlStore::systemDidWake() {
    requestRefresh();
    if (m_running) refreshApps(true);
}

void AudioControlStore::requestRefresh() {
    if (m_running) m_monitor->requestRefresh();
}

void AudioControlStore::refreshStatus() {
    if (m_status) m_status->refresh();
}

void AudioControlStore::handleSnapshot(const AudioSnapshot& snapshot) {
    if (!m_running) return;
    if (m_snapshot.isLoaded && m_snapshot.generation >= snapshot.generation) return;
    const AudioSnapshot old = m_snapshot;
    const auto oldOutput = old.defaultDevice(AudioRoute::output);
    const bool changedSnapshot = !(old == snapshot);
    m_snapshot = snapshot;
    applySetupsForNewDevices(old, m_snapshot);
    applyDeviceRules(old);
    const auto newOutput = m_snapshot.defaultDevice(AudioRoute::output);
    const auto uidOf = [](const std::optional<AudioDeviceInfo>& d) { return d ? std::optional<QString>(d->uid) : std::nullopt; };
    if (uidOf(oldOutput) != uidOf(newOutput) || outputUIDs(old) != outputUIDs(m_snapshot)) replanAppTaps(false);
    if (old.isLoaded) {
        auto previous = previousOutput(m_settings.previousOutput, oldOutput, newOutput);
        if (previous != m_settings.previousOutput) {
            auto s = m_settings;
            s.previousOutput = previous;
            setSettings(std::move(s));
        }
    }
    microphonesChanged(old);
    refreshStatus();
    if (changedSnapshot) notify();
}

void AudioControlStore::panelDidOpen() {
    ++m_panelOpenings;
    m_panelOpen = true;
    if (!m_lastToastIsMicOutcome && m_env.withdrawToasts) m_env.withdrawToasts();
    notify();
}

void AudioControlStore::setPanelOpen(bool open) {
    if (m_panelOpen == open) return;
    m_panelOpen = open;
    notify();
}

void AudioControlStore::setNotice(std::optional<AudioNotice> notice) {
    if (m_notice == notice) return;
    m_notice = std::move(notice);
    notify();
}

void AudioControlStore::showToast(const QString& text, const QString& symbol, std::optional<QString> actionTitle,
                                  std::function<void()> action) {
    if (m_status && m_status->isPopoverShown()) return;
    if (!action && !m_settings.showsShortcutNotes) return;
    m_lastToastIsMicOutcome = false;
    if (m_env.toast) m_env.toast({text, symbol, std::move(actionTitle), std::move(action), false});
}

// ----- Default devices -----

void AudioControlStore::select(const QString& uid, AudioRoute route, bool announce) {
    if (!m_running) return;
    const auto device = m_snapshot.device(uid);
    if (!device || !device->canBeDefault(route)) {
        const QString name = device ? device->name : savedName(uid).value_or(QStringLiteral("That device"));
        const QString text = name + QStringLiteral(" isn't available for ") + routeLabel(route).toLower() + QLatin1Char('.');
        setNotice(AudioNotice{QUuid::createUuid(), route, text});
        if (announce) showToast(text, kWarning);
        return;
    }
    auto pending = m_pending.find(route);
    if (pending != m_pending.end() && pending->second == uid) return;
    if (pending == m_pending.end()) {
        auto current = m_snapshot.defaults.find(route);
        if (current != m_snapshot.defaults.end() && current->second == uid) return;
    }
    const std::int64_t ticket = m_tickets->issue(route);
    m_pending[route] = uid;
    if (m_notice && m_notice->route == route) m_notice.reset();
    std::optional<std::int64_t> effectsTicket;
    if (route == AudioRoute::output && m_settings.effectsMode == EffectsMode::followOutput &&
        device->canBeDefault(AudioRoute::effects))
        effectsTicket = m_tickets->issue(AudioRoute::effects);
    const QString name = displayName(*device);
    notify();

    QPointer<AudioControlStore> self(this);
    MainLoop* loop = m_env.loop;
    auto coordinator = m_coordinator;
    m_coordinator->switchDefault(route, uid, ticket, [=](RouteResult result) {
        loop->post([=] {
            if (!self) return;
            self->reportSwitch(route, ticket, name, result, announce);
            if (!result.isSuccess() || !effectsTicket) return;
            coordinator->switchDefault(AudioRoute::effects, uid, *effectsTicket, [=](RouteResult effects) {
                loop->post([=] {
                    if (self) self->reportSwitch(AudioRoute::effects, *effectsTicket, name, effects, false);
                });
            });
        });
    });
}

void AudioControlStore::reportSwitch(AudioRoute route, std::int64_t ticket, const QString& name, const RouteResult& result,
                                     bool announce) {
    if (!m_tickets->isLatest(ticket, route)) return;
    m_pending.erase(route);
    if (result.isSuccess()) {
        if (announce && route != AudioRoute::effects)
            showToast(routeLabel(route) + QStringLiteral(": ") + name,
                      route == AudioRoute::output ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("mic.fill"));
        notify();
        return;
    }
    if (result.kind == RouteResult::Kind::superseded) {
        notify();
        return;
    }
    QString text = routeLabel(route) + QStringLiteral(": ") + result.message(name);
    if ((result.kind == RouteResult::Kind::disconnected || result.kind == RouteResult::Kind::timedOut) && result.actualUID) {
        std::optional<QString> actual;
        if (auto d = m_snapshot.device(*result.actualUID)) actual = displayName(*d);
        else {
            CoreAudioHardware hw(*m_env.hardware);
            if (auto id = hw.deviceID(*result.actualUID))
                if (auto info = hw.deviceInfo(*id)) actual = info->name;
        }
        if (actual) text += QStringLiteral(" macOS is using ") + *actual + QLatin1Char('.');
    }
    m_notice = AudioNotice{QUuid::createUuid(), route, text};
    if (announce) showToast(text, kWarning);
    notify();
}

void AudioControlStore::switchToPreviousOutput(bool announce) {
    const auto& previous = m_settings.previousOutput;
    if (!previous) {
        const QString text = QStringLiteral("There's no previous output yet.");
        setNotice(AudioNotice{QUuid::createUuid(), AudioRoute::output, text});
        if (announce) showToast(text, kWarning);
        return;
    }
    const DeviceResolution resolution = resolve(*previous, m_snapshot, AudioRoute::output);
    if (resolution.isAvailable() && resolution.device) {
        select(resolution.device->uid, AudioRoute::output, announce);
        return;
    }
    const QString text = previous->name + QStringLiteral(" isn't connected, so the output wasn't changed.");
    setNotice(AudioNotice{QUuid::createUuid(), AudioRoute::output, text});
    if (announce) showToast(text, kWarning);
}

void AudioControlStore::setEffectsMode(EffectsMode mode) {
    auto s = m_settings;
    s.effectsMode = mode;
    setSettings(std::move(s));
    if (mode != EffectsMode::followOutput) return;
    if (auto output = m_snapshot.defaultDevice(AudioRoute::output); output && output->canBeDefault(AudioRoute::effects))
        select(output->uid, AudioRoute::effects, false);
}

// ----- Levels -----

void AudioControlStore::setVolume(float volume, AudioDirection direction) {
    const AudioRoute route = direction == AudioDirection::input ? AudioRoute::input : AudioRoute::output;
    const auto device = m_snapshot.defaultDevice(route);
    if (!device) return;
    const LevelState& level = direction == AudioDirection::input ? m_snapshot.inputLevels : m_snapshot.outputLevels;
    if (!level.volume || !level.volumeSettable || !level.volumeControl) return;
    QueuedLevel entry;
    entry.uid = device->uid;
    entry.volume = std::make_pair(volume, *level.volumeControl);
    auto queued = m_queuedLevels.find(direction);
    if (queued != m_queuedLevels.end() && queued->second.uid == entry.uid) entry.mute = queued->second.mute;
    m_queuedLevels[direction] = std::move(entry);
    writeQueuedLevels(direction);
}

void AudioControlStore::setMuted(bool muted, AudioDirection direction) {
    const AudioRoute route = direction == AudioDirection::input ? AudioRoute::input : AudioRoute::output;
    const auto device = m_snapshot.defaultDevice(route);
    if (!device) return;
    const LevelState& level = direction == AudioDirection::input ? m_snapshot.inputLevels : m_snapshot.outputLevels;
    if (!level.isMuted || !level.muteSettable) return;
    QueuedLevel entry;
    entry.uid = device->uid;
    entry.mute = std::make_pair(muted, level.muteOnChannels);
    auto queued = m_queuedLevels.find(direction);
    if (queued != m_queuedLevels.end() && queued->second.uid == entry.uid) entry.volume = queued->second.volume;
    m_queuedLevels[direction] = std::move(entry);
    writeQueuedLevels(direction);
}

void AudioControlStore::writeQueuedLevels(AudioDirection direction) {
    if (m_writingLevels.contains(direction)) return;
    m_writingLevels.insert(direction);
    writeNextLevel(direction);
}

void AudioControlStore::writeNextLevel(AudioDirection direction) {
    auto it = m_queuedLevels.find(direction);
    if (it == m_queuedLevels.end()) {
        m_writingLevels.erase(direction);
        requestRefresh();
        return;
    }
    QueuedLevel entry = std::move(it->second);
    m_queuedLevels.erase(it);
    ++m_levelWrites;
    QPointer<AudioControlStore> self(this);
    AudioHardware* hardware = m_env.hardware;
    MainLoop* loop = m_env.loop;
    // On the coordinator's queue, so level writes never interleave with a switch.
    m_env.routeQueue->async([=] {
        CoreAudioHardware hw(*hardware);
        // Looked up among the devices present now: a device that left is skipped.
        if (auto id = hw.deviceID(entry.uid)) {
            if (entry.volume) hw.setVolume(entry.volume->first, *id, direction, entry.volume->second);
            if (entry.mute) hw.setMuted(entry.mute->first, *id, direction, entry.mute->second);
        }
        loop->post([self, direction] {
            if (self) self->writeNextLevel(direction);
        });
    });
}

// ----- Device texts -----

QString AudioControlStore::displayName(const AudioDeviceInfo& device) const {
    bool shared = false;
    for (const auto& d : m_snapshot.devices)
        if (d.uid != device.uid && d.name == device.name) {
            shared = true;
            break;
        }
    if (!shared) return device.name;
    const auto labels = duplicateNameLabels(m_snapshot.devices);
    auto it = labels.find(device.uid);
    return it == labels.end() ? device.name : device.name + QStringLiteral(" · ") + it->second;
}

QString AudioControlStore::displayName(const SavedDevice& device) const {
    if (auto live = m_snapshot.device(device.uid)) return displayName(*live);
    for (const auto& d : m_snapshot.devices)
        if (d.name == device.name) return device.name + QStringLiteral(" · ") + vantrel::displayName(device.transport);
    return device.name;
}

std::optional<QString> AudioControlStore::savedName(const QString& uid) const {
    for (const auto& f : m_settings.favorites)
        if (f.device.uid == uid) return f.device.name;
    for (const auto& preset : m_settings.presets) {
        if (preset.output && preset.output->uid == uid) return preset.output->name;
        if (preset.input && preset.input->uid == uid) return preset.input->name;
        if (preset.effects.device && preset.effects.device->uid == uid) return preset.effects.device->name;
    }
    return std::nullopt;
}

std::optional<QString> AudioControlStore::callQualityWarning() const {
    const auto input = m_snapshot.defaultDevice(AudioRoute::input);
    const auto output = m_snapshot.defaultDevice(AudioRoute::output);
    if (!input || !output) return std::nullopt;
    if (input->transport != AudioTransport::bluetooth && input->transport != AudioTransport::bluetoothLE) return std::nullopt;
    if (input->uid != output->uid) return std::nullopt;
    return QStringLiteral("Using ") + input->name +
           QStringLiteral("'s microphone switches it to call quality, so music sounds flatter. Choose another microphone to keep full quality.");
}

QString AudioControlStore::effectsDeviceSummary() const {
    auto out = m_snapshot.defaults.find(AudioRoute::output);
    auto fx = m_snapshot.defaults.find(AudioRoute::effects);
    if (m_settings.effectsMode == EffectsMode::followOutput && out != m_snapshot.defaults.end() &&
        fx != m_snapshot.defaults.end() && out->second == fx->second)
        return QStringLiteral("Follows output");
    if (auto effects = m_snapshot.defaultDevice(AudioRoute::effects)) return displayName(*effects);
    return QStringLiteral("None");
}

std::optional<QString> AudioControlStore::alertsText() const {
    if (m_settings.effectsMode != EffectsMode::followOutput) return std::nullopt;
    const auto output = m_snapshot.defaultDevice(AudioRoute::output);
    if (!output) return std::nullopt;
    const auto effects = m_snapshot.defaultDevice(AudioRoute::effects);
    if (effects && effects->uid == output->uid)
        return QStringLiteral("Alerts play on ") + displayName(*output) + QStringLiteral(" and follow the output you choose in Vantrel.");
    const QString e = effects ? displayName(*effects) : QStringLiteral("no device");
    if (output->canBeDefault(AudioRoute::effects))
        return QStringLiteral("Alerts play on ") + e + QStringLiteral(". They move to the next output you choose in Vantrel.");
    return displayName(*output) + QStringLiteral(" can't play alerts, so they play on ") + e + QLatin1Char('.');
}

bool AudioControlStore::effectsNeedsResync() const {
    if (m_settings.effectsMode != EffectsMode::followOutput) return false;
    const auto output = m_snapshot.defaultDevice(AudioRoute::output);
    if (!output || !output->canBeDefault(AudioRoute::effects)) return false;
    auto fx = m_snapshot.defaults.find(AudioRoute::effects);
    return fx == m_snapshot.defaults.end() || fx->second != output->uid;
}

std::optional<AudioPreset> AudioControlStore::currentSetup() const {
    if (m_runningPreset) return std::nullopt;
    return AudioPreset::bestMatch(m_settings.presets, m_snapshot);
}

// ----- Rows and favourites -----

std::vector<DeviceRowModel> AudioControlStore::deviceRows(AudioRoute route, const std::optional<QString>& pinnedUID) const {
    std::vector<QString> favoriteUIDs;
    for (const auto& f : m_settings.favoritesFor(route)) favoriteUIDs.push_back(f.device.uid);
    const auto available = sortDevices(m_snapshot.devicesFor(route), favoriteUIDs, pinnedUID);
    std::set<QString> seen;
    std::vector<DeviceRowModel> availableRows;
    for (const auto& d : available) {
        seen.insert(d.uid);
        availableRows.push_back({DeviceRowModel::Kind::available, d, {}, {}});
    }
    std::vector<SavedDevice> remembered;
    std::set<QString> favoriteSet(favoriteUIDs.begin(), favoriteUIDs.end());
    for (const auto& f : m_settings.favoritesFor(route)) remembered.push_back(f.device);
    for (const auto& preset : m_settings.presets) {
        if (route == AudioRoute::output && preset.output) remembered.push_back(*preset.output);
        if (route == AudioRoute::input && preset.input) remembered.push_back(*preset.input);
        if (route == AudioRoute::effects && preset.effects.kind == EffectsChoice::Kind::device && preset.effects.device)
            remembered.push_back(*preset.effects.device);
    }
    std::vector<DeviceRowModel> missingFavorites, missingOthers;
    for (const auto& saved : remembered) {
        if (!seen.insert(saved.uid).second) continue;
        DeviceRowModel row{DeviceRowModel::Kind::missing, {}, saved, resolve(saved, m_snapshot, route)};
        (favoriteSet.contains(saved.uid) ? missingFavorites : missingOthers).push_back(std::move(row));
    }
    std::vector<DeviceRowModel> out;
    std::size_t leading = 0;
    while (leading < availableRows.size() && favoriteSet.contains(availableRows[leading].device.uid)) ++leading;
    out.insert(out.end(), availableRows.begin(), availableRows.begin() + std::ptrdiff_t(leading));
    out.insert(out.end(), missingFavorites.begin(), missingFavorites.end());
    out.insert(out.end(), availableRows.begin() + std::ptrdiff_t(leading), availableRows.end());
    out.insert(out.end(), missingOthers.begin(), missingOthers.end());
    return out;
}

void AudioControlStore::addFavorite(const AudioDeviceInfo& device, AudioRoute route) {
    auto s = m_settings;
    auto it = std::find_if(s.favorites.begin(), s.favorites.end(),
                           [&](const FavoriteDevice& f) { return f.route == route && f.device.uid == device.uid; });
    if (it != s.favorites.end()) s.favorites.erase(it);
    else s.favorites.push_back({SavedDevice::of(device), route, std::nullopt});
    setSettings(std::move(s));
}

void AudioControlStore::removeFavorite(const QString& id) {
    auto s = m_settings;
    std::erase_if(s.favorites, [&](const FavoriteDevice& f) { return f.id() == id; });
    setSettings(std::move(s));
}

void AudioControlStore::moveFavorite(const QString& id, int offset) {
    auto s = m_settings;
    auto it = std::find_if(s.favorites.begin(), s.favorites.end(), [&](const FavoriteDevice& f) { return f.id() == id; });
    if (it == s.favorites.end()) return;
    std::vector<std::size_t> places;
    std::size_t mine = 0;
    for (std::size_t i = 0; i < s.favorites.size(); ++i)
        if (s.favorites[i].route == it->route) {
            if (&s.favorites[i] == &*it) mine = places.size();
            places.push_back(i);
        }
    const std::ptrdiff_t target = std::ptrdiff_t(mine) + offset;
    if (target < 0 || target >= std::ptrdiff_t(places.size())) return;
    std::swap(s.favorites[places[mine]], s.favorites[places[std::size_t(target)]]);
    setSettings(std::move(s));
}

void AudioControlStore::replaceSavedDevice(const SavedDevice& saved, const AudioDeviceInfo& device) {
    const SavedDevice replacement = SavedDevice::of(device);
    for (std::size_t i = 0; i < m_settings.favorites.size(); ++i)
        if (m_settings.favorites[i].device.uid == saved.uid) {
            auto s = m_settings;
            s.favorites[i].device = replacement;
            setSettings(std::move(s));
        }
    for (std::size_t i = 0; i < m_settings.presets.size(); ++i) {
        auto s = m_settings;
        AudioPreset& p = s.presets[i];
        if (p.output && p.output->uid == saved.uid) p.output = replacement;
        if (p.input && p.input->uid == saved.uid) p.input = replacement;
        if (p.effects.device && p.effects.device->uid == saved.uid) p.effects.device = replacement;
        setSettings(std::move(s));
    }
}

// ----- Microphones -----

void AudioControlStore::wireMicMuteSession() {
    QPointer<AudioControlStore> self(this);
    m_micMute->record = [self]() -> std::optional<MicMuteRecord> { return self ? self->m_settings.micMute : std::nullopt; };
    m_micMute->setRecord = [self](std::optional<MicMuteRecord> record) {
        if (!self) return;
        auto s = self->m_settings;
        s.micMute = std::move(record);
        self->setSettings(std::move(s));
    };
    m_micMute->waiting = [self] { return self ? self->m_settings.micRestoresWaiting : std::vector<MicMuteRecord::Change>{}; };
    m_micMute->setWaiting = [self](std::vector<MicMuteRecord::Change> waiting) {
        if (!self) return;
        auto s = self->m_settings;
        s.micRestoresWaiting = std::move(waiting);
        self->setSettings(std::move(s));
    };
    m_micMute->report = [self](MicMuteOutcome outcome) {
        if (!self) return;
        self->m_lastToastIsMicOutcome = true;
        QString symbol = kWarning;
        if (outcome.kind == MicMuteOutcome::Kind::muted || outcome.kind == MicMuteOutcome::Kind::noMicrophones)
            symbol = QStringLiteral("mic.slash.fill");
        else if (outcome.kind == MicMuteOutcome::Kind::restored)
            symbol = QStringLiteral("mic.fill");
        if (self->m_env.toast) self->m_env.toast({outcome.text, symbol, std::nullopt, {}, true});
    };
    m_micMute->changed = [self] {
        if (!self) return;
        self->requestRefresh();
        self->refreshStatus();
    };
}

void AudioControlStore::muteMicrophones() {
    m_micMute->mute(m_snapshot.devicesFor(AudioRoute::input), m_running && m_snapshot.isLoaded,
                    m_settings.mutesNewMicrophones);
    refreshStatus();
}

void AudioControlStore::restoreMicrophones() {
    m_micMute->restore();
    refreshStatus();
}

std::optional<QString> AudioControlStore::micStatusText() const {
    if (!m_settings.micMute) return std::nullopt;
    switch (m_settings.micMute->outcome()) {
    case MicMuteRecord::Outcome::allMuted: return QStringLiteral("Microphones muted");
    case MicMuteRecord::Outcome::partlyMuted: return QStringLiteral("Some microphones muted");
    case MicMuteRecord::Outcome::noneMuted: return QStringLiteral("Microphones not muted");
    case MicMuteRecord::Outcome::stateUnknown: return QStringLiteral("Microphone state unknown");
    }
    return std::nullopt;
}

void AudioControlStore::microphonesChanged(const AudioSnapshot& previous) {
    const auto current = m_snapshot.devicesFor(AudioRoute::input);
    if (m_settings.micMute) {
        auto record = *m_settings.micMute;
        if (record.fillMissingUIDs(current)) {
            auto s = m_settings;
            s.micMute = record;
            setSettings(std::move(s));
        }
    }
    std::optional<std::vector<AudioDeviceInfo>> before;
    if (previous.isLoaded) before = previous.devicesFor(AudioRoute::input);
    const auto plan = MicMuteSession::planReconnects(m_settings.micMute, m_settings.micRestoresWaiting,
                                                     m_settings.mutesNewMicrophones, before, current);
    if (!plan.toMute.empty()) m_micMute->muteNew(plan.toMute, current);
    if (!plan.toRemute.empty()) m_micMute->remute(plan.toRemute, current.empty() ? plan.toRemute : current);
    if (!plan.toRestore.empty()) m_micMute->restoreWaiting(plan.toRestore);
}

// ----- Speaker groups -----

QString AudioControlStore::groupDeviceUID(const QUuid& id) const {
    return m_env.bundleID + QStringLiteral(".group.") + id.toString(QUuid::WithoutBraces).toUpper();
}

void AudioControlStore::saveSpeakerGroup(const SpeakerGroup& group) {
    auto s = m_settings;
    auto& groups = s.devices.groups;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const SpeakerGroup& g) { return g.id == group.id; });
    if (it != groups.end()) *it = group;
    else groups.push_back(group);
    setSettings(std::move(s));
}

void AudioControlStore::deleteSpeakerGroup(const QUuid& id) {
    auto s = m_settings;
    std::erase_if(s.devices.groups, [&](const SpeakerGroup& g) { return g.id == id; });
    setSettings(std::move(s));
}

void AudioControlStore::syncSpeakerGroups(const std::vector<SpeakerGroup>& previous) {
    if (!m_running) return;
    CoreAudioHardware hw(*m_env.hardware);
    auto destroy = [&](const QString& uid) {
        if (auto id = hw.deviceID(uid)) m_env.hardware->destroyAggregateDevice(*id);
    };
    for (const auto& old : previous)
        if (std::none_of(m_settings.devices.groups.begin(), m_settings.devices.groups.end(),
                         [&](const SpeakerGroup& g) { return g.id == old.id; }))
            destroy(groupDeviceUID(old.id));
    for (const auto& group : m_settings.devices.groups) {
        const QString uid = groupDeviceUID(group.id);
        auto old = std::find_if(previous.begin(), previous.end(), [&](const SpeakerGroup& g) { return g.id == group.id; });
        if (old != previous.end() && (old->name != group.name || old->devices != group.devices)) destroy(uid);
        if (hw.deviceID(uid)) continue;
        std::vector<QString> present;
        for (const auto& member : group.devices)
            if (hw.deviceID(member.uid)) present.push_back(member.uid);
        if (present.size() < 2) continue;
        AudioAggregateDescription description;
        description.name = QStringLiteral("Vantrel: ") + group.name;
        description.uid = uid;
        description.mainSubDevice = present.front();
        description.isPrivate = false;
        description.isStacked = true;
        description.subDevices = present;
        AudioObjectID made = 0;
        const AudioStatus status = m_env.hardware->createAggregateDevice(description, made);
        if (status != audio::noError)
            setNotice(AudioNotice{QUuid::createUuid(), AudioRoute::output,
                                  group.name + QStringLiteral(" couldn't be made (") + QString::number(status) + QStringLiteral(").")});
    }
    requestRefresh();
}

// A group deleted while the tool was off would otherwise leave its device behind for every app.
void AudioControlStore::removeStrayGroupDevices() {
    CoreAudioHardware hw(*m_env.hardware);
    const QString prefix = m_env.bundleID + QStringLiteral(".group.");
    std::set<QString> stored;
    for (const auto& group : m_settings.devices.groups) stored.insert(groupDeviceUID(group.id));
    for (AudioObjectID id : hw.audioObjectIDs(audio::systemObject, audio::devices)) {
        auto uid = hw.stringProperty(audio::deviceUID, id);
        if (uid && uid->startsWith(prefix) && !stored.contains(*uid)) m_env.hardware->destroyAggregateDevice(id);
    }
}

// ----- Device rules -----

void AudioControlStore::applyDeviceRules(const AudioSnapshot& previous) {
    if (!previous.isLoaded) return;
    const DeviceOptions& options = m_settings.devices;
    if (options.switchesByPriority) {
        std::set<QString> before, after;
        for (const auto& d : previous.devices) before.insert(d.uid);
        for (const auto& d : m_snapshot.devices) after.insert(d.uid);
        if (before != after) {
            for (AudioRoute route : {AudioRoute::output, AudioRoute::input}) {
                const auto& list = route == AudioRoute::output ? options.outputPriority : options.inputPriority;
                for (const auto& saved : list) {
                    const auto device = m_snapshot.device(saved.uid);
                    if (!device || !device->canBeDefault(route)) continue;
                    auto current = m_snapshot.defaults.find(route);
                    if (current == m_snapshot.defaults.end() || current->second != device->uid) select(device->uid, route, true);
                    break;
                }
            }
        }
    }
    if (!m_settings.devices.remembersVolumes) return;
    const auto oldOutput = previous.defaultDevice(AudioRoute::output);
    const auto newOutput = m_snapshot.defaultDevice(AudioRoute::output);
    if (!newOutput) return;
    const LevelState& level = m_snapshot.outputLevels;
    if (!oldOutput || oldOutput->uid != newOutput->uid) {
        auto stored = m_settings.devices.volumes.find(newOutput->uid);
        if (stored != m_settings.devices.volumes.end() && level.volume && level.volumeSettable)
            setVolume(stored->second, AudioDirection::output);
        return;
    }
    if (!level.volume || !level.volumeSettable) return;
    auto stored = m_settings.devices.volumes.find(newOutput->uid);
    if (stored != m_settings.devices.volumes.end() && stored->second == *level.volume) return;
    auto s = m_settings;
    s.devices.volumes[newOutput->uid] = *level.volume;
    setSettings(std::move(s));
}

void AudioControlStore::addToPriority(const SavedDevice& device, AudioDirection direction) {
    auto s = m_settings;
    auto& list = direction == AudioDirection::output ? s.devices.outputPriority : s.devices.inputPriority;
    if (std::any_of(list.begin(), list.end(), [&](const SavedDevice& d) { return d.uid == device.uid; })) return;
    list.push_back(device);
    setSettings(std::move(s));
}

void AudioControlStore::movePriority(const std::vector<int>& offsets, int destination, AudioDirection direction) {
    auto s = m_settings;
    auto& list = direction == AudioDirection::output ? s.devices.outputPriority : s.devices.inputPriority;
    const std::set<int> moving(offsets.begin(), offsets.end());
    std::vector<SavedDevice> moved, before, after;
    for (int i = 0; i < int(list.size()); ++i) {
        if (moving.contains(i)) moved.push_back(list[std::size_t(i)]);
        else (i < destination ? before : after).push_back(list[std::size_t(i)]);
    }
    list = before;
    list.insert(list.end(), moved.begin(), moved.end());
    list.insert(list.end(), after.begin(), after.end());
    setSettings(std::move(s));
}

void AudioControlStore::removeFromPriority(const QString& uid, AudioDirection direction) {
    auto s = m_settings;
    auto& list = direction == AudioDirection::output ? s.devices.outputPriority : s.devices.inputPriority;
    std::erase_if(list, [&](const SavedDevice& d) { return d.uid == uid; });
    setSettings(std::move(s));
}

} // namespace vantrel
