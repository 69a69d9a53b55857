// The per-app mixer: its list, the per-app settings, app watching, tap
// planning with ducking and the app timer, and System Audio Recording.

#include "tools/audio_switcher/store/audio_control_store.h"

#include "tools/audio_switcher/engine/app_audio_engine.h"
#include "tools/audio_switcher/engine/audio_monitor.h"
#include "tools/audio_switcher/engine/serial_queue.h"

#include "kit/base/checked_file.h"
#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "platform/apps/launch_services.h"
#include "platform/windows/workspace.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <cmath>

namespace vantrel {

namespace {

constexpr double kPlayingWindow = 10.0;
constexpr double kDuckHold = 0.6;

bool changesSound(const AppAudioSettings& s) {
    if (!(std::fabs(s.volume - 1.0f) < 0.005f)) return true;
    if (s.isMuted || s.outputUID) return true;
    if (s.eq.isOn)
        for (float g : s.eq.gains)
            if (std::fabs(g) > 0.05f) return true;
    if (s.channels != ChannelMode::stereo) return true;
    return !(std::fabs(s.balance) < 0.01f);
}

// Names as the Finder orders them: digit runs compare as numbers, letters without case.
bool finderLess(const QString& a, const QString& b) {
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            int si = i, sj = j;
            while (i < a.size() && a[i].isDigit()) ++i;
            while (j < b.size() && b[j].isDigit()) ++j;
            QStringView na = QStringView(a).mid(si, i - si), nb = QStringView(b).mid(sj, j - sj);
            while (na.size() > 1 && na.front() == QLatin1Char('0')) na = na.mid(1);
            while (nb.size() > 1 && nb.front() == QLatin1Char('0')) nb = nb.mid(1);
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (const int c = na.compare(nb); c != 0) return c < 0;
            continue;
        }
        const int c = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (c != 0) return c < 0;
        ++i;
        ++j;
    }
    return (a.size() - i) < (b.size() - j);
}

double secondsBetween(const QDateTime& from, const QDateTime& to) { return double(from.msecsTo(to)) / 1000.0; }

} // namespace

QString appAudioProblemMessage(const AppAudioProblem& problem) {
    switch (problem.kind) {
    case AppAudioProblem::Kind::failed: return problem.appName + QStringLiteral("'s sound couldn't be changed. It plays as usual.");
    case AppAudioProblem::Kind::needsPermission:
    case AppAudioProblem::Kind::denied:
        return QStringLiteral("Audio Control needs System Audio Recording to change each app's sound. Switching devices still works.");
    case AppAudioProblem::Kind::unsupported: return QStringLiteral("Each app's volume needs macOS 14.2 or later.");
    }
    return {};
}

bool AudioControlStore::supportsAppAudio() const {
    return m_env.hardware->supportsProcessTaps() || m_env.hardware->controlsProcessStreams();
}

void AudioControlStore::setSystemAudioState(SystemAudioAccess state) {
    if (m_systemAudioState == state) return;
    m_systemAudioState = state;
    notify();
}

void AudioControlStore::setAppAudioProblem(std::optional<AppAudioProblem> problem) {
    if (m_appAudioProblem == problem) return;
    m_appAudioProblem = std::move(problem);
    notify();
}

// ----- The list -----

AppAudioSettings AudioControlStore::appSettings(const QString& appID) const {
    auto it = m_settings.apps.find(appID);
    if (it != m_settings.apps.end()) return it->second;
    AppAudioSettings defaults;
    defaults.name = appID;
    for (const auto& app : m_apps)
        if (app.id == appID) {
            defaults.name = app.name;
            break;
        }
    return defaults;
}

std::optional<QString> AudioControlStore::pathForBundleID(const QString& id) const {
    if (!m_env.launch) return std::nullopt;
    const QStringList paths = m_env.launch->applicationPaths(id);
    return paths.isEmpty() ? std::nullopt : std::optional<QString>(paths.front());
}

std::vector<MixerApp> AudioControlStore::mixerApps(bool everything) const {
    std::vector<MixerApp> out;
    std::set<QString> seen;
    for (const auto& app : m_apps) {
        seen.insert(app.id);
        const AppAudioSettings s = appSettings(app.id);
        if (!(app.isPlaying || s.isPinned || everything || changesSound(s) || m_lastPlaying.contains(app.id))) continue;
        out.push_back({app.id, app.name, app.path, true, app.isPlaying, app.isUsingMicrophone, s});
    }
    for (const auto& [id, s] : m_settings.apps) {
        if (seen.contains(id) || !(s.isPinned || everything)) continue;
        std::optional<QString> path = id.startsWith(QLatin1Char('/')) ? std::optional<QString>(id) : pathForBundleID(id);
        out.push_back({id, s.name, path, false, false, false, s});
    }
    std::stable_sort(out.begin(), out.end(), [&](const MixerApp& a, const MixerApp& b) {
        if (a.settings.isPinned != b.settings.isPinned) return a.settings.isPinned;
        if (a.isPlaying != b.isPlaying) return a.isPlaying;
        if (a.settings.adjustments != b.settings.adjustments) return a.settings.adjustments > b.settings.adjustments;
        return finderLess(a.name, b.name);
    });
    return out;
}

std::optional<MixerApp> AudioControlStore::mixerApp(const QString& name) const {
    const QString query = name.trimmed().toLower();
    if (query.isEmpty()) return std::nullopt;
    const auto apps = mixerApps(true);
    for (const auto& app : apps)
        if (app.name.toLower() == query) return app;
    for (const auto& app : apps)
        if (app.name.toLower().startsWith(query)) return app;
    return std::nullopt;
}

std::optional<AudioApp> AudioControlStore::frontmostAudioApp() const {
    if (!m_env.workspace) return std::nullopt;
    const auto pid = m_env.workspace->frontmostProcessId();
    if (!pid) return std::nullopt;
    const auto front = m_env.workspace->workspaceApp(*pid);
    if (!front || front->bundleIdentifier.isEmpty()) return std::nullopt;
    for (const auto& app : m_apps)
        if (app.bundleID == front->bundleIdentifier || app.id == front->bundleIdentifier) return app;
    return std::nullopt;
}

int AudioControlStore::changedAppCount() const {
    int count = 0;
    for (const auto& [id, s] : m_settings.apps)
        if (!s.isUnchanged()) ++count;
    return count;
}

void AudioControlStore::setVisibleMixers(int count) {
    count = std::max(0, count);
    const bool crossed = (m_visibleMixers == 0) != (count == 0);
    m_visibleMixers = count;
    if (crossed) replanAppTaps(false);
}

void AudioControlStore::mixerAppeared() { setVisibleMixers(m_visibleMixers + 1); }

// ----- Per-app setters -----

bool AudioControlStore::passesAppAudioChecks(const std::function<void(AudioSwitcherSettings&)>& change) {
    if (!supportsAppAudio()) {
        setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::unsupported, {}});
        return false;
    }
    const SystemAudioAccess state = m_env.permissions ? m_env.permissions->systemAudioAccess() : SystemAudioAccess::granted;
    if (m_systemAudioState != state) {
        m_systemAudioState = state;
        notify();
    }
    auto s = m_settings;
    change(s);
    setSettings(std::move(s));
    if (state == SystemAudioAccess::denied) setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::denied, {}});
    else if (state == SystemAudioAccess::notAsked) requestSystemAudioAccess();
    return true;
}

void AudioControlStore::changeApp(const QString& appID, const std::function<void(AppAudioSettings&)>& change) {
    const AppAudioSettings current = appSettings(appID);
    passesAppAudioChecks([&](AudioSwitcherSettings& s) {
        AppAudioSettings next = current;
        change(next);
        ++next.adjustments;
        s.apps[appID] = next;
    });
}

void AudioControlStore::setOption(const std::function<void(AppAudioOptions&)>& change) {
    passesAppAudioChecks([&](AudioSwitcherSettings& s) { change(s.appOptions); });
}

void AudioControlStore::setVolume(float volume, const QString& appID) {
    changeApp(appID, [volume](AppAudioSettings& s) { s.volume = std::clamp(volume, 0.0f, 2.0f); });
}
void AudioControlStore::setVolumeUnmuting(float volume, const QString& appID) {
    changeApp(appID, [volume](AppAudioSettings& s) {
        s.volume = volume;
        s.isMuted = false;
    });
}
void AudioControlStore::toggleMute(const QString& appID) {
    changeApp(appID, [](AppAudioSettings& s) { s.isMuted = !s.isMuted; });
}
void AudioControlStore::muteApp(const QString& appID) { setMuted(true, appID); }
void AudioControlStore::unmuteApp(const QString& appID) { setMuted(false, appID); }
void AudioControlStore::setMuted(bool muted, const QString& appID) {
    changeApp(appID, [muted](AppAudioSettings& s) { s.isMuted = muted; });
}
void AudioControlStore::setBalance(float balance, const QString& appID) {
    changeApp(appID, [balance](AppAudioSettings& s) { s.balance = (balance > -0.05f && balance < 0.05f) ? 0.0f : balance; });
}
void AudioControlStore::setChannels(ChannelMode channels, const QString& appID) {
    changeApp(appID, [channels](AppAudioSettings& s) { s.channels = channels; });
}
void AudioControlStore::setEQEnabled(bool on, const QString& appID) {
    changeApp(appID, [on](AppAudioSettings& s) { s.eq.isOn = on; });
}
void AudioControlStore::setEQPreset(EQPreset preset, const QString& appID) {
    changeApp(appID, [preset](AppAudioSettings& s) {
        s.eq.isOn = true;
        s.eq.preset = preset;
        s.eq.gains = eqPresetGains(preset);
    });
}
void AudioControlStore::setEQGain(float gain, int band, const QString& appID) {
    // Only the ten bands exist; another index changes nothing.
    if (band < 0 || band >= int(appSettings(appID).eq.gains.size())) return;
    changeApp(appID, [gain, band](AppAudioSettings& s) {
        s.eq.gains[std::size_t(band)] = gain;
        s.eq.isOn = true;
        s.eq.preset = EQPreset::custom;
    });
}
void AudioControlStore::setOutput(const std::optional<AudioDeviceInfo>& device, const QString& appID) {
    const std::optional<QString> uid = device ? std::optional<QString>(device->uid) : std::nullopt;
    const std::optional<QString> name = device ? std::optional<QString>(displayName(*device)) : std::nullopt;
    changeApp(appID, [uid, name](AppAudioSettings& s) {
        s.outputUID = uid;
        s.outputName = name;
    });
}
void AudioControlStore::setAllAppsMuted(bool muted) {
    setOption([muted](AppAudioOptions& o) { o.allMuted = muted; });
}
void AudioControlStore::setNightMode(bool on) {
    setOption([on](AppAudioOptions& o) { o.nightMode = on; });
}
void AudioControlStore::setLoudnessMatch(bool on) {
    setOption([on](AppAudioOptions& o) { o.loudnessMatch = on; });
}
void AudioControlStore::setDucksDuringCalls(bool on) {
    setOption([on](AppAudioOptions& o) { o.ducksDuringCalls = on; });
}

void AudioControlStore::togglePin(const QString& appID) {
    auto s = m_settings;
    AppAudioSettings entry = appSettings(appID);
    entry.isPinned = !entry.isPinned;
    s.apps[appID] = entry;
    setSettings(std::move(s));
}

void AudioControlStore::resetApp(const QString& appID) {
    auto it = m_settings.apps.find(appID);
    if (it == m_settings.apps.end()) return;
    auto s = m_settings;
    if (it->second.isPinned) {
        AppAudioSettings fresh;
        fresh.name = it->second.name;
        fresh.isPinned = true;
        s.apps[appID] = fresh;
    } else {
        s.apps.erase(appID);
    }
    setSettings(std::move(s));
}

void AudioControlStore::resetAllApps() {
    auto s = m_settings;
    std::map<QString, AppAudioSettings> kept;
    for (const auto& [id, entry] : s.apps)
        if (entry.isPinned) {
            AppAudioSettings fresh;
            fresh.name = entry.name;
            fresh.isPinned = true;
            kept[id] = fresh;
        }
    s.apps = std::move(kept);
    setSettings(std::move(s));
    auto second = m_settings;
    second.appOptions.allMuted = false;
    setSettings(std::move(second));
}

// ----- Permission -----

void AudioControlStore::requestSystemAudioAccess() {
    if (!m_env.permissions) return;
    QPointer<AudioControlStore> self(this);
    SystemPermissions* permissions = m_env.permissions;
    MainLoop* loop = m_env.loop;
    const bool asked = permissions->requestSystemAudioAccess([self, permissions, loop] {
        const bool granted = permissions->systemAudioAccess() == SystemAudioAccess::granted;
        loop->post([self, granted] {
            if (self) self->systemAudioAccessAnswered(granted);
        });
    });
    // A system without the request counts as a refusal.
    if (!asked) systemAudioAccessAnswered(false);
}

void AudioControlStore::systemAudioAccessAnswered(bool granted) {
    m_systemAudioState = granted ? SystemAudioAccess::granted : SystemAudioAccess::denied;
    if (granted) m_appAudioProblem.reset();
    else m_appAudioProblem = AppAudioProblem{AppAudioProblem::Kind::denied, {}};
    notify();
    replanAppTaps(false);
}

void AudioControlStore::handleAppTapFailure(const QString& appID, bool unsupported) {
    if (unsupported) {
        setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::unsupported, {}});
        return;
    }
    QString name = appID;
    for (const auto& app : m_apps)
        if (app.id == appID) {
            name = app.name;
            break;
        }
    setAppAudioProblem(AppAudioProblem{AppAudioProblem::Kind::failed, name});
}

// ----- App watching -----

void AudioControlStore::startAppWatching() {
    QPointer<AudioControlStore> self(this);
    const AudioPropertyAddress address{audio::processObjectList, audio::scopeGlobal, audio::elementMain};
    auto listener = std::make_shared<HALListener>(*m_mainQueue, [self] {
        if (self) self->refreshApps(false);
    });
    if (m_env.hardware->addPropertyListener(audio::systemObject, address, &HALListener::proc, listener.get()) == audio::noError)
        m_processListeners.push_back({audio::systemObject, address, listener});
    MainLoop* loop = m_env.loop;
    m_appEngine->onProblem = [self, loop](const QString& appID, const AppTapSession::Failure& failure) {
        const bool unsupported = failure.kind == AppTapSession::Failure::Kind::unsupported;
        loop->post([self, appID, unsupported] {
            if (self) self->handleAppTapFailure(appID, unsupported);
        });
    };
    refreshApps(false);
}

void AudioControlStore::removeListener(const ProcessListener& entry) {
    m_env.hardware->removePropertyListener(entry.object, entry.address, &HALListener::proc, entry.listener.get());
    // A callback already under way still finds its listener.
    auto keep = entry.listener;
    m_env.loop->after(5.0, [keep] {});
}

void AudioControlStore::stopAppWatching() {
    for (const auto& entry : m_processListeners) removeListener(entry);
    m_processListeners.clear();
    if (m_appTimer) m_env.loop->cancel(*m_appTimer);
    m_appTimer.reset();
    AppAudioEngine* engine = m_appEngine.get();
    m_env.engineQueue->sync([engine] { engine->stopAll(); });
    m_apps.clear();
}

void AudioControlStore::syncProcessListeners(const std::vector<AudioObjectID>& present) {
    const std::set<AudioObjectID> presentSet(present.begin(), present.end());
    std::vector<ProcessListener> kept;
    for (auto& entry : m_processListeners) {
        if (entry.object == audio::systemObject || presentSet.contains(entry.object)) kept.push_back(std::move(entry));
        else removeListener(entry);
    }
    m_processListeners = std::move(kept);
    QPointer<AudioControlStore> self(this);
    for (AudioObjectID object : present) {
        const bool has = std::any_of(m_processListeners.begin(), m_processListeners.end(),
                                     [object](const ProcessListener& l) { return l.object == object; });
        if (has) continue;
        for (std::uint32_t selector : {audio::processIsRunningOutput, audio::processIsRunningInput}) {
            const AudioPropertyAddress address{selector, audio::scopeGlobal, audio::elementMain};
            auto listener = std::make_shared<HALListener>(*m_mainQueue, [self] {
                if (self) self->refreshApps(false);
            });
            if (m_env.hardware->addPropertyListener(object, address, &HALListener::proc, listener.get()) == audio::noError)
                m_processListeners.push_back({object, address, listener});
        }
    }
}

void AudioControlStore::refreshApps(bool force) {
    if (!m_running) return;
    const auto processes = AudioProcessInfo::list(*m_env.hardware);
    std::vector<AudioApp> fresh = m_ownerResolver->apps(processes, m_env.ownPID);
    std::vector<AudioObjectID> present;
    for (const auto& p : processes) present.push_back(p.objectID);
    syncProcessListeners(present);
    const QDateTime now = m_env.loop->clock().now();
    for (const auto& app : fresh)
        if (app.isPlaying) m_lastPlaying[app.id] = now;
    updateMicLog(m_apps, fresh, now);
    const bool oldUsedMic = std::any_of(m_apps.begin(), m_apps.end(), [](const AudioApp& a) { return a.isUsingMicrophone; });
    const bool newUsesMic = std::any_of(fresh.begin(), fresh.end(), [](const AudioApp& a) { return a.isUsingMicrophone; });
    if (fresh != m_apps) {
        m_apps = fresh;
        notify();
    }
    if (oldUsedMic && !newUsesMic && m_settings.appOptions.ducksDuringCalls) m_duckReleaseUntil = now.addMSecs(qint64(kDuckHold * 1000));
    for (const auto& app : m_apps) {
        auto it = m_settings.apps.find(app.id);
        if (it != m_settings.apps.end() && it->second.name != app.name) {
            auto s = m_settings;
            s.apps[app.id].name = app.name;
            setSettings(std::move(s));
        }
    }
    replanAppTaps(force);
}

void AudioControlStore::updateMicLog(const std::vector<AudioApp>& previous, const std::vector<AudioApp>& current,
                                     const QDateTime& now) {
    auto users = [](const std::vector<AudioApp>& apps) {
        std::vector<QString> names;
        for (const auto& a : apps)
            if (a.isUsingMicrophone && std::find(names.begin(), names.end(), a.name) == names.end()) names.push_back(a.name);
        return names;
    };
    const auto before = users(previous), after = users(current);
    bool changedLog = false;
    for (const auto& name : after)
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            m_micLog.insert(m_micLog.begin(), MicUse{QUuid::createUuid(), name, now, std::nullopt});
            changedLog = true;
        }
    for (const auto& name : before)
        if (std::find(after.begin(), after.end(), name) == after.end()) {
            auto it = std::find_if(m_micLog.begin(), m_micLog.end(), [&](const MicUse& u) { return u.app == name && !u.ended; });
            if (it != m_micLog.end()) {
                it->ended = now;
                changedLog = true;
            }
        }
    if (m_micLog.size() > 50) m_micLog.resize(50);
    if (changedLog) notify();
}

std::optional<HeadphoneCorrection> AudioControlStore::activeCorrection(const QString& uid) const {
    auto it = m_settings.devices.corrections.find(uid);
    if (it == m_settings.devices.corrections.end() || !it->second.isOn) return std::nullopt;
    return it->second;
}

void AudioControlStore::replanAppTaps(bool force) {
    if (!m_running) return;
    const QDateTime now = m_env.loop->clock().now();
    const AppAudioOptions& options = m_settings.appOptions;
    const bool micInUse = options.ducksDuringCalls &&
                          std::any_of(m_apps.begin(), m_apps.end(), [](const AudioApp& a) { return a.isUsingMicrophone; });
    const bool hold = m_duckReleaseUntil && *m_duckReleaseUntil > now;
    std::set<QString> connected;
    for (const auto& d : m_snapshot.devicesFor(AudioRoute::output)) connected.insert(d.uid);
    std::optional<QString> defaultOutput;
    if (auto d = m_snapshot.defaultDevice(AudioRoute::output)) defaultOutput = d->uid;
    else {
        CoreAudioHardware hw(*m_env.hardware);
        if (auto id = hw.uint32Property(audio::systemObject, {audio::defaultOutputDevice, audio::scopeGlobal, audio::elementMain}))
            if (auto info = hw.deviceInfo(*id)) defaultOutput = info->uid;
    }

    std::vector<AppAudioEngine::Wanted> wanted;
    for (const auto& app : m_apps) {
        if (app.processObjects.empty()) continue;
        AppTapPlan::Inputs in;
        auto stored = m_settings.apps.find(app.id);
        if (stored != m_settings.apps.end()) in.settings = stored->second;
        in.options = options;
        in.isDucked = micInUse && !app.isUsingMicrophone;
        in.metersVisible = m_visibleMixers > 0;
        auto last = m_lastPlaying.find(app.id);
        in.isPlaying = app.isPlaying || (last != m_lastPlaying.end() && secondsBetween(last->second, now) < kPlayingWindow);
        in.defaultOutput = defaultOutput;
        in.connectedOutputs = connected;
        in.keepsTap = options.ducksDuringCalls && hold;
        auto decision = AppTapPlan::decide(in);
        if (!decision) continue;
        if (decision->mode == AppTapSession::Mode::process) decision->parameters.correction = activeCorrection(decision->outputUID);
        wanted.push_back({app.id, app.processObjects, app.bundleIDs, *decision, false});
    }
    if (defaultOutput) {
        if (auto correction = activeCorrection(*defaultOutput)) {
            AppAudioEngine::Wanted global;
            global.appID = QStringLiteral("__correction");
            for (const auto& w : wanted) global.processObjects.insert(global.processObjects.end(), w.processObjects.begin(), w.processObjects.end());
            global.isGlobal = true;
            global.decision.mode = AppTapSession::Mode::process;
            global.decision.outputUID = *defaultOutput;
            global.decision.parameters.rampSeconds = 0.01;
            global.decision.parameters.correction = correction;
            wanted.push_back(std::move(global));
        }
    }
    const bool meterOnly = std::all_of(wanted.begin(), wanted.end(),
                                       [](const AppAudioEngine::Wanted& w) { return w.decision.mode == AppTapSession::Mode::meter; });
    const SystemAudioAccess state = m_env.permissions ? m_env.permissions->systemAudioAccess() : SystemAudioAccess::granted;
    bool notifyNeeded = m_systemAudioState != state;
    m_systemAudioState = state;
    if (state != SystemAudioAccess::granted) {
        wanted.clear();
        if (!meterOnly) {
            AppAudioProblem problem{state == SystemAudioAccess::denied ? AppAudioProblem::Kind::denied
                                                                       : AppAudioProblem::Kind::needsPermission, {}};
            if (m_appAudioProblem != problem) {
                m_appAudioProblem = problem;
                notifyNeeded = true;
            }
        }
    } else if (m_appAudioProblem && (m_appAudioProblem->kind == AppAudioProblem::Kind::needsPermission ||
                                     m_appAudioProblem->kind == AppAudioProblem::Kind::denied)) {
        m_appAudioProblem.reset();
        notifyNeeded = true;
    }
    if (force) m_appEngine->rebuild(std::move(wanted));
    else m_appEngine->apply(std::move(wanted));
    scheduleAppTimer(now);
    if (notifyNeeded) notify();
}

void AudioControlStore::scheduleAppTimer(const QDateTime& now) {
    if (m_appTimer) m_env.loop->cancel(*m_appTimer);
    m_appTimer.reset();
    std::optional<QDateTime> earliest;
    auto consider = [&](const QDateTime& t) {
        if (t > now && (!earliest || t < *earliest)) earliest = t;
    };
    for (const auto& [id, date] : m_lastPlaying) consider(date.addMSecs(qint64(kPlayingWindow * 1000)));
    if (m_duckReleaseUntil) consider(*m_duckReleaseUntil);
    if (!earliest) return;
    QPointer<AudioControlStore> self(this);
    m_appTimer = m_env.loop->after(secondsBetween(now, *earliest) + 0.05, [self] {
        if (self) self->appTimerFired();
    });
}

void AudioControlStore::appTimerFired() {
    m_appTimer.reset();
    const QDateTime now = m_env.loop->clock().now();
    std::erase_if(m_lastPlaying, [&](const auto& entry) { return secondsBetween(entry.second, now) >= kPlayingWindow; });
    if (m_duckReleaseUntil && *m_duckReleaseUntil <= now) m_duckReleaseUntil.reset();
    replanAppTaps(false);
    notify();
}

// ----- Headphone corrections -----

void AudioControlStore::importCorrection(const QString& path, const AudioDeviceInfo& device) {
    const QFileInfo info(path);
    // Parametric files are a few hundred bytes; anything over 1 MiB is not one and is not read.
    const auto bytes = readOutsideFile(path, 1024 * 1024, FollowLinks::yes);
    std::optional<HeadphoneCorrection> correction;
    if (bytes.ok()) {
        const QString text = QString::fromUtf8(bytes.value());
        if (!text.contains(QChar::ReplacementCharacter)) correction = HeadphoneCorrection::fromParametricText(text, info.completeBaseName());
    }
    if (!correction) {
        setNotice(AudioNotice{QUuid::createUuid(), AudioRoute::output,
                              info.fileName() + QStringLiteral(" isn't an AutoEQ parametric file. Choose a ParametricEQ.txt.")});
        return;
    }
    const HeadphoneCorrection made = *correction;
    passesAppAudioChecks([&](AudioSwitcherSettings& s) { s.devices.corrections[device.uid] = made; });
}

// ----- App sound menu -----

const std::vector<float>& appSoundMenuSteps() {
    static const std::vector<float> steps = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f};
    return steps;
}

MenuEntry AudioControlStore::appSoundMenu() {
    QPointer<AudioControlStore> self(this);
    std::vector<MenuEntry> items;
    std::vector<MixerApp> running;
    for (auto& app : mixerApps(false))
        if (app.isRunning) running.push_back(std::move(app));
    if (running.empty()) items.push_back(MenuEntry::textLine(QStringLiteral("No Apps Playing Sound")));
    for (const auto& app : running) {
        const QString state = app.settings.isMuted
                                  ? QStringLiteral("Muted")
                                  : QString::number(std::lround(double(app.settings.volume) * 100.0)) + QLatin1Char('%');
        std::vector<MenuEntry> steps;
        const QString id = app.id;
        for (float step : appSoundMenuSteps()) {
            const bool on = !app.settings.isMuted && std::fabs(app.settings.volume - step) <= 0.005f;
            steps.push_back(MenuEntry::toggleItem(QString::number(std::lround(step * 100.0f)) + QLatin1Char('%'), on,
                                                  [self, id, step](bool) {
                                                      if (self) self->setVolumeUnmuting(step, id);
                                                  }));
        }
        steps.push_back(MenuEntry::divider());
        steps.push_back(MenuEntry::toggleItem(QStringLiteral("Mute"), app.settings.isMuted, [self, id](bool) {
            if (self) self->toggleMute(id);
        }));
        MenuEntry sub = MenuEntry::submenu(app.name + QStringLiteral(": ") + state, std::move(steps));
        sub.id = app.id;
        items.push_back(std::move(sub));
    }
    items.push_back(MenuEntry::divider());
    items.push_back(MenuEntry::toggleItem(QStringLiteral("Mute All Apps"), m_settings.appOptions.allMuted, [self](bool on) {
        if (self) self->setAllAppsMuted(on);
    }));
    const bool notRunning = supportsAppAudio() && m_settings.appOptions.nightMode && m_systemAudioState &&
                            *m_systemAudioState != SystemAudioAccess::granted;
    items.push_back(MenuEntry::toggleItem(notRunning ? QStringLiteral("Night Mode (Not Running)") : QStringLiteral("Night Mode"),
                                          m_settings.appOptions.nightMode, [self](bool on) {
                                              if (self) self->setNightMode(on);
                                          }));
    return MenuEntry::submenu(QStringLiteral("Apps"), std::move(items));
}

QPixmap AudioControlStore::appIcon(const MixerApp& app, double points, qreal devicePixelRatio) const {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
    QFileIconProvider provider;
    const QIcon icon = app.path ? provider.icon(QFileInfo(*app.path)) : provider.icon(QFileIconProvider::File);
    return icon.pixmap(QSize(int(points), int(points)), devicePixelRatio);
}

} // namespace vantrel
