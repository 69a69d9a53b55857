#include "tools/keep_awake/engine/keep_awake_store.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/base/work_gate.h"
#include "kit/services/shortcuts/hot_key.h"
#include "kit/ui/vantrel_notifier.h"
#include "platform/devices/session_events.h"
#include "platform/windows/workspace.h"
#include "tools/battery_care/battery_care.h"
#include "tools/keep_awake/engine/ai_session_scanner.h"
#include "tools/keep_awake/engine/claude_transcripts.h"
#include "tools/keep_awake/engine/lid_helper.h"
#include "tools/keep_awake/engine/sleep_countdown.h"

#include <QLocale>
#include <QSet>
#include <QThreadPool>
#include <algorithm>

namespace vantrel {

using Guard = KeepAwakeSleepGuard::Ending;
using Completion = KeepAwakeSleepGuard::Completion;

namespace {

// Whole minutes as seconds, saturated so that no request overflows a date.
qint64 minutesToSeconds(qint64 minutes) {
    constexpr qint64 limit = qint64(100) * 366 * 24 * 60; // a hundred years
    return std::clamp<qint64>(minutes, 0, limit) * 60;
}

QString capitalised(const QString& text) {
    if (text.isEmpty()) return text;
    return text.left(1).toUpper() + text.mid(1);
}

bool sameShortcut(const std::optional<KeyCombo>& a, const std::optional<KeyCombo>& b) {
    if (!a || !b) return !a && !b;
    return a->keyCode == b->keyCode && a->modifiers == b->modifiers && a->key == b->key;
}

} // namespace

template <class T>
void KeepAwakeStore::setObserved(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Q_EMIT changed();
}

KeepAwakeStore::KeepAwakeStore(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_loop(*m_deps.loop), m_alive(std::make_shared<bool>(true)),
      m_gate(std::make_unique<WorkGate>()) {
    if (!m_deps.lidHelper) m_deps.lidHelper = m_deps.ownedLidHelper.get();
    if (m_deps.threaded && !m_deps.background) {
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setMaxThreadCount(1); // one serial queue: assertions keep their order
        QThreadPool* pool = m_pool.get();
        m_deps.background = [pool](std::function<void()> job) { pool->start(std::move(job)); };
    }
    m_settings = KeepAwakeSettings::load(m_deps.defaults);
    BackgroundRunner runner;
    if (m_deps.background) {
        const WorkGate* gate = m_gate.get();
        BackgroundRunner background = m_deps.background;
        runner = [gate, background](std::function<void()> job) { background(gate->guard(std::move(job))); };
    }
    m_assertions = std::make_unique<PowerAssertions>(m_deps.power, runner);
    m_countdown = std::make_unique<SleepCountdown>(m_loop);
    m_scanner = std::make_unique<AISessionScanner>(m_deps.processes, &m_loop.clock(), m_deps.home);
    m_sessionsWatcher = std::make_unique<ClaudeSessionsWatcher>(m_deps.home);
    outsideAssertionsReader = [power = m_deps.power] { return readAllAssertions(power); };
    sleepDispatcher = [power = m_deps.power](std::function<void(bool)> done) {
        const bool ok = power && power->sleepNow();
        if (done) done(ok);
    };

    // The power source: its state, then every change applies the holds.
    // With a worker, the first reading (a bus round trip on the desktop) is
    // made there; until it arrives the state is the fallback (no battery, on the adapter).
    const bool readHere = !m_deps.background;
    m_powerSource = std::make_unique<PowerSource>(m_deps.power, &m_loop, readHere);
    m_power = m_powerSource->state();
    m_hasBattery = m_power.hasBattery;
    m_powerSource->onChange = [this] {
        setObserved(m_power, m_powerSource->state());
        applyHolds();
    };
    if (!readHere) {
        PowerSources* power = m_deps.power;
        runBackground([this, power] {
            const PowerSource::State state = PowerSource::readState(power);
            post([this, state] {
                m_hasBattery = state.hasBattery;
                m_powerSource->apply(state);
            });
        });
    }

    if (Workspace* workspace = m_deps.workspace) {
        m_appObservers.push_back(workspace->observeApps([this](AppLifecycleEvent event, const WorkspaceApp&) {
            if (event == AppLifecycleEvent::launched || event == AppLifecycleEvent::terminated) applyHolds();
        }));
    }
    if (SessionEvents* session = m_deps.session) {
        auto on = [&](SessionEvent event, std::function<void()> run) {
            m_sessionObservers.push_back(session->observe(event, std::move(run)));
        };
        on(SessionEvent::didWake, [this] {
            cancelPendingSleep(Guard::of(Guard::Kind::systemWoke));
            checkManualEnd();
        });
        on(SessionEvent::willSleep, [this] { cancelPendingSleep(Guard::of(Guard::Kind::systemSlept)); });
        on(SessionEvent::sessionResigned, [this] { cancelPendingSleep(Guard::of(Guard::Kind::userSwitched)); });
        on(SessionEvent::screenLocked, [this] { cancelPendingSleep(Guard::of(Guard::Kind::screenLocked)); });
    }

    if (m_deps.hotKeys) m_hotKey = std::make_unique<HotKey>(*m_deps.hotKeys, kHotKeyLabel);
    registerShortcut();

    if (VantrelNotifier* notifier = m_deps.notifier) {
        std::weak_ptr<bool> alive = m_alive;
        notifier->addHandler(VantrelNotifier::identifier(ToolID::keepAwake, QStringLiteral("agent")),
                             [this, alive](const NotificationResponse&) {
                                 if (!alive.expired() && m_deps.showSessions) m_deps.showSessions();
                                 return false; // the notifier still opens the page
                             });
    }

    applyHolds();

    // The scan loop, and a refresh 0.15 s after a session file changes.
    m_sessionsWatcher->onChange = [this] {
        if (m_refreshQueued) return;
        m_refreshQueued = true;
        m_refreshTask.after(m_loop, 0.15, [this] {
            m_refreshQueued = false;
            refreshSessions();
        });
    };
    scanPass();
}

KeepAwakeStore::~KeepAwakeStore() {
    m_alive.reset();
    m_gate->close();
    if (m_pool) m_pool->waitForDone();
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    // Inline, past the closed gate: nothing may be left holding the machine awake.
    if (m_holding) m_assertions->releaseNow();
    if (m_deps.workspace)
        for (auto id : m_appObservers) m_deps.workspace->removeAppObserver(id);
    if (m_deps.session)
        for (auto token : m_sessionObservers) m_deps.session->removeObserver(token);
    if (m_deps.lidHelper) m_deps.lidHelper->onInterrupted = nullptr;
}

void KeepAwakeStore::post(std::function<void()> work) {
    std::weak_ptr<bool> alive = m_alive;
    m_loop.post([alive, work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

void KeepAwakeStore::runBackground(std::function<void()> job) {
    if (m_deps.background) m_deps.background(m_gate->guard(std::move(job)));
    else job();
}

QDateTime KeepAwakeStore::now() const { return m_loop.clock().now(); }

QString KeepAwakeStore::shortTime(const QDateTime& date) {
    // The locale's short time, never with seconds (some locales' short form has them).
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss")).remove(QStringLiteral(".ss"));
    return locale.toString(date.toLocalTime().time(), format);
}

// Settings.

void KeepAwakeStore::setSettings(const KeepAwakeSettings& settings) {
    const KeepAwakeSettings old = m_settings;
    if (settings == old) return;
    m_settings = settings;
    Q_EMIT changed();
    settingsDidSet(old);
}

void KeepAwakeStore::settingsDidSet(const KeepAwakeSettings& old) {
    if (old == m_settings) return;
    m_settings.save(m_deps.defaults);
    if (!sameShortcut(old.shortcut, m_settings.shortcut)) registerShortcut();
    applyHolds();
}

// Holds.

QSet<QString> KeepAwakeStore::runningBundleIDs() const {
    QSet<QString> out;
    if (!m_deps.workspace) return out;
    for (const WorkspaceApp& app : m_deps.workspace->workspaceApps())
        if (!app.terminated && !app.bundleIdentifier.isEmpty()) out.insert(app.bundleIdentifier);
    return out;
}

std::optional<QString> KeepAwakeStore::batteryStopReason() const {
    if (!m_power.hasBattery || m_power.onAdapter) return std::nullopt;
    if (m_settings.stopsWhenUnplugged) return QStringLiteral("your Mac is running on battery");
    if (m_settings.stopsOnLowBattery && m_power.percent && *m_power.percent <= m_settings.lowBatteryPercent)
        return QStringLiteral("the battery is at ") + QString::number(*m_power.percent) + QLatin1Char('%');
    return std::nullopt;
}

void KeepAwakeStore::applyHolds() {
    const QSet<QString> running = runningBundleIDs();
    QStringList open;
    for (const QString& app : m_settings.whileAppsOpen)
        if (running.contains(app)) open << app;
    setObserved(m_openApps, open);
    if (open.isEmpty() && m_appsDismissed) setObserved(m_appsDismissed, false);

    const bool holds = m_manual || !m_aiWatches.empty() || (!open.isEmpty() && !m_appsDismissed);
    bool on = false;
    if (holds) {
        if (auto reason = batteryStopReason()) {
            if (m_isOn)
                setObserved(m_lastStop, std::optional<QString>(QStringLiteral("Turned off at ") + shortTime(now()) +
                                                               QStringLiteral(": ") + *reason + QLatin1Char('.')));
            setObserved(m_manual, std::optional<Manual>());
            setObserved(m_aiWatches, std::vector<AIWatch>());
            m_endTask.reset();
            if (!open.isEmpty()) setObserved(m_appsDismissed, true);
        } else {
            if (!m_isOn || !m_holding || m_heldScreenOn != m_settings.keepsScreenOn) {
                const int generation = ++m_holdGeneration;
                m_holding = true;
                std::weak_ptr<bool> alive = m_alive;
                MainLoop* loop = &m_loop;
                m_assertions->hold(m_settings.keepsScreenOn, QString::fromLatin1(kAssertionName),
                                   [this, alive, loop, generation](bool taken) {
                                       loop->post([this, alive, generation, taken] {
                                           if (alive.expired() || generation != m_holdGeneration || !m_isOn) return;
                                           setObserved(m_holdProblem,
                                                       taken ? std::optional<QString>()
                                                             : std::optional<QString>(QStringLiteral(
                                                                   "Your Mac couldn't be kept awake: the system refused.")));
                                       });
                                   });
            }
            m_heldScreenOn = m_settings.keepsScreenOn;
            on = true;
        }
    }
    if (!on) {
        if (m_isOn || m_holding) {
            ++m_holdGeneration;
            m_holding = false;
            m_assertions->release();
        }
        setObserved(m_holdProblem, std::optional<QString>());
    }
    setObserved(m_isOn, on);

    if (on) {
        updateLidAwake(m_settings.keepsRunningWithLidClosed && m_hasBattery);
        if (m_pendingSleep) {
            const HoldParts parts = holdParts();
            cancelPendingSleep(Guard::keptAwake(
                KeepAwakeSleepGuard::waitingReason(parts.manual, parts.aiLabels, parts.appNames)
                    .value_or(QStringLiteral("Keep Awake is on"))));
        }
    } else {
        updateLidAwake(false);
    }
}

std::vector<KeepAwakeStore::Hold> KeepAwakeStore::activeHolds() const {
    std::vector<Hold> out;
    if (!m_isOn) return out;
    if (m_manual) out.push_back(Hold::manual);
    if (!m_aiWatches.empty()) out.push_back(Hold::ai);
    if (!m_openApps.isEmpty() && !m_appsDismissed) out.push_back(Hold::apps);
    return out;
}

QString KeepAwakeStore::displayName(const QString& bundleID) const {
    if (m_deps.appName) {
        const QString name = m_deps.appName(bundleID);
        if (!name.isEmpty()) return name;
    }
    if (m_deps.workspace)
        for (const WorkspaceApp& app : m_deps.workspace->workspaceApps())
            if (app.bundleIdentifier == bundleID && !app.name.isEmpty()) return QString(app.name).remove(QStringLiteral(".app"));
    return bundleID;
}

std::optional<QString> KeepAwakeStore::holdSummary() const {
    if (!m_isOn) return std::nullopt;
    if (!m_aiWatches.empty() && !m_manual) return QStringLiteral("While ") + aiSummary();
    if (!m_manual) {
        QStringList names;
        for (const QString& app : m_openApps) names << displayName(app);
        return QStringLiteral("While ") + andList(names) +
               (m_openApps.size() == 1 ? QStringLiteral(" is open") : QStringLiteral(" are open"));
    }
    if (!m_manual->endsAt) return QStringLiteral("Until you turn it off");
    return QStringLiteral("Until ") + shortTime(*m_manual->endsAt);
}

QString KeepAwakeStore::aiSummary() const {
    if (m_aiWatches.size() == 1) return m_aiWatches.front().label + QStringLiteral(" is working");
    return QString::number(m_aiWatches.size()) + QStringLiteral(" AI sessions are working");
}

KeepAwakeStore::HoldParts KeepAwakeStore::holdParts() const {
    HoldParts parts;
    parts.manual = m_manual.has_value();
    for (const AIWatch& w : m_aiWatches) parts.aiLabels << w.label;
    if (!m_appsDismissed)
        for (const QString& app : m_openApps) parts.appNames << displayName(app);
    return parts;
}

QStringList KeepAwakeStore::insideHolds(bool includeLid) const {
    QStringList inside;
    if (const BatteryCareLink* link = m_deps.batteryCare ? m_deps.batteryCare() : nullptr; link && link->holdKeys) {
        QStringList keys = link->holdKeys();
        keys.sort();
        inside = KeepAwakeSleepGuard::insideHoldTexts(keys);
    }
    if (includeLid && (m_lidAwakeHeld || m_lidAwakeWanted)) inside << QStringLiteral("lid-closed sleep is still turned off");
    return inside;
}

KeepAwakeSleepGuard::Snapshot KeepAwakeStore::otherHoldsSnapshot(bool includeLid) const {
    KeepAwakeSleepGuard::Snapshot snapshot;
    snapshot.inside = insideHolds(includeLid);
    snapshot.records = outsideAssertionsReader ? outsideAssertionsReader() : std::nullopt;
    snapshot.ownIDs = m_assertions->ids();
    snapshot.ownPid = m_deps.ownPid;
    return snapshot;
}

void KeepAwakeStore::refreshOtherHolds() {
    // The listing is a bus round trip on the desktop: read it off the main thread.
    const QStringList inside = insideHolds(false);
    const std::int32_t ownPid = m_deps.ownPid;
    auto reader = outsideAssertionsReader;
    const PowerAssertions* assertions = m_assertions.get();
    runBackground([this, reader, assertions, inside, ownPid] {
        auto records = reader ? reader() : std::nullopt;
        auto ids = assertions->ids();
        post([this, inside, ownPid, records = std::move(records), ids] {
            setObserved(m_otherHolds, KeepAwakeSleepGuard::otherHolds(records, ids, ownPid, inside));
        });
    });
}

// Manual sessions.

void KeepAwakeStore::startManual(std::optional<int> minutes) {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    setObserved(m_lastStop, std::optional<QString>());
    m_manualOrigin = currentChargeOrigin();
    m_lidPromptPending = m_manualOrigin == ChargeOrigin::interactive;
    Manual manual;
    if (minutes) manual.endsAt = now().addSecs(minutesToSeconds(*minutes));
    setObserved(m_manual, std::optional<Manual>(manual));
    scheduleEnd();
    applyHolds();
    if (!m_isOn)
        if (auto reason = batteryStopReason())
            setObserved(m_lastStop, std::optional<QString>(QStringLiteral("Didn't turn on: ") + *reason + QLatin1Char('.')));
}

void KeepAwakeStore::addTime(int minutes) {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    if (!m_manual || !m_manual->endsAt) return;
    const QDateTime base = std::max(now(), *m_manual->endsAt);
    setObserved(m_manual, std::optional<Manual>(Manual{base.addSecs(minutesToSeconds(minutes))}));
    scheduleEnd();
}

void KeepAwakeStore::turnOff() {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    setObserved(m_manual, std::optional<Manual>());
    setObserved(m_aiWatches, std::vector<AIWatch>());
    m_endTask.reset();
    if (!m_openApps.isEmpty()) setObserved(m_appsDismissed, true);
    setObserved(m_lastStop, std::optional<QString>());
    applyHolds();
}

void KeepAwakeStore::dismissApps() {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    if (!m_openApps.isEmpty()) setObserved(m_appsDismissed, true);
    setObserved(m_lastStop, std::optional<QString>());
    applyHolds();
}

void KeepAwakeStore::stopManualSession() {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    setObserved(m_manual, std::optional<Manual>());
    m_endTask.reset();
    setObserved(m_lastStop, std::optional<QString>());
    applyHolds();
}

void KeepAwakeStore::stopAIWatching() {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    setObserved(m_aiWatches, std::vector<AIWatch>());
    setObserved(m_lastStop, std::optional<QString>());
    applyHolds();
}

void KeepAwakeStore::scheduleEnd() {
    m_endTask.reset();
    if (!m_manual || !m_manual->endsAt) return;
    const double left = std::max<double>(0, double(now().msecsTo(*m_manual->endsAt)) / 1000.0);
    m_endTask.after(m_loop, left, [this] { checkManualEnd(); });
}

void KeepAwakeStore::checkManualEnd() {
    if (!m_manual || !m_manual->endsAt) return;
    const QDateTime end = *m_manual->endsAt;
    if (now().msecsTo(end) > 1000) {
        scheduleEnd();
        return;
    }
    m_endTask.reset();
    setObserved(m_manual, std::optional<Manual>());
    setObserved(m_lastStop, std::optional<QString>(QStringLiteral("Turned off at ") + shortTime(end) +
                                                   QStringLiteral(": the time you chose ran out.")));
    applyHolds();
}

// The global shortcut.

void KeepAwakeStore::registerShortcut() {
    if (!m_hotKey) return;
    const std::optional<KeyCombo>& combo = m_settings.shortcut;
    std::optional<QString> problem;
    if (!combo) {
        m_hotKey->unregister();
    } else if (auto typing = combo->typingProblem()) {
        m_hotKey->unregister();
        problem = typing;
    } else {
        std::weak_ptr<bool> alive = m_alive;
        const bool ok = m_hotKey->registerCombo(*combo, false, [this, alive] {
            if (alive.expired()) return;
            if (m_isOn) turnOff();
            else startManual(m_settings.defaultMinutes);
        });
        if (!ok) problem = combo->displayString() + QStringLiteral(" is already used by another app. Choose a different shortcut.");
    }
    setObserved(m_shortcutProblem, problem);
}

std::optional<KeyCombo> KeepAwakeStore::shortcut(int slot) const {
    return slot == 0 ? m_settings.shortcut : std::nullopt;
}

void KeepAwakeStore::setShortcut(int slot, const std::optional<KeyCombo>& combo, bool) {
    if (slot != 0) return;
    KeepAwakeSettings s = m_settings;
    s.shortcut = combo;
    setSettings(s);
}

std::optional<QString> KeepAwakeStore::shortcutProblem(int slot) const {
    return slot == 0 ? m_shortcutProblem : std::nullopt;
}

void KeepAwakeStore::unregisterHotKey(int) {
    if (m_hotKey) m_hotKey->unregister();
}

void KeepAwakeStore::suspendShortcuts() {
    if (m_hotKey) m_hotKey->unregister();
}

void KeepAwakeStore::registerShortcuts() { registerShortcut(); }

// AI sessions.

void KeepAwakeStore::scanPass() {
    m_sessionsWatcher->start();
    refreshSessions();
    if (m_pagesShowing > 0) refreshOtherHolds();
    const double wait = m_pagesShowing > 0 || !m_aiWatches.empty() ? 5.0 : 15.0;
    m_scanTask.after(m_loop, wait, [this] { scanPass(); });
}

void KeepAwakeStore::refreshSessions() {
    AISessionScanner* scanner = m_scanner.get();
    runBackground([this, scanner] {
        std::vector<AISession> sessions = scanner->scan();
        post([this, sessions = std::move(sessions)]() mutable { applyScan(std::move(sessions)); });
    });
}

void KeepAwakeStore::applyScan(std::vector<AISession> sessions) {
    const std::vector<AISession> old = m_aiSessions;
    setObserved(m_aiSessions, sessions);
    notifyAgents(old, m_aiSessions);
    updateWatches();
}

void KeepAwakeStore::notifyAgents(const std::vector<AISession>& old, const std::vector<AISession>& fresh) {
    if (m_settings.tellsWhenAgentsNeedYou && m_scannedOnce && m_deps.notifier) {
        for (const AISession& s : fresh) {
            auto before = std::find_if(old.begin(), old.end(), [&](const AISession& o) { return o.id() == s.id(); });
            if (before == old.end()) continue;
            QString title;
            QString body;
            if (s.waitingFor && !before->waitingFor) {
                title = s.title() + QStringLiteral(" needs you");
                body = waitingForText(*s.waitingFor);
            } else if (before->reportedBusy == true && !s.waitingFor && s.reportedBusy == false) {
                title = s.title() + QStringLiteral(" ended its turn");
                body = QStringLiteral("It's waiting for your next message.");
            } else {
                continue;
            }
            m_deps.notifier->post(ToolID::keepAwake, title, body, QStringLiteral("agent"), s.id(), true,
                                  {{QStringLiteral("tool"), QStringLiteral("keepAwake")}});
        }
    }
    m_scannedOnce = true;
}

void KeepAwakeStore::updateWatches() {
    if (m_aiWatches.empty()) return;
    const QDateTime at = now();
    std::vector<AIWatch> staying;
    std::vector<std::pair<AIWatch, std::optional<AISession>>> ended;
    for (AIWatch w : m_aiWatches) {
        auto it = std::find_if(m_aiSessions.begin(), m_aiSessions.end(), [&](const AISession& s) { return s.id() == w.id; });
        if (it == m_aiSessions.end()) {
            ended.push_back({w, std::nullopt});
            continue;
        }
        if (it->waitingFor) {
            w.quietSince.reset();
        } else if (it->isWorking() == true) {
            w.sawWork = true;
            w.quietSince.reset();
        } else if (w.sawWork) {
            if (!w.quietSince) w.quietSince = at;
            if (double(w.quietSince->msecsTo(at)) / 1000.0 >= double(m_settings.aiQuietMinutes) * 60.0) {
                ended.push_back({w, *it});
                continue;
            }
        }
        staying.push_back(w);
    }
    setObserved(m_aiWatches, staying);
    if (!ended.empty()) watchesEnded(ended);
}

void KeepAwakeStore::watchesEnded(const std::vector<std::pair<AIWatch, std::optional<AISession>>>& ended) {
    applyHolds();
    for (const auto& [watch, session] : ended) {
        Completion completion = Completion::processorQuiet;
        if (!session) completion = Completion::processTerminated;
        else if (session->waitingFor) completion = Completion::waitingForInput;
        else if (session->reportedBusy) completion = *session->reportedBusy ? Completion::waitingForOperation : Completion::endOfTurn;
        else if (session->transcriptWorking)
            completion = *session->transcriptWorking ? Completion::waitingForOperation : Completion::endOfTurn;
        m_aiEndings.push_back({watch.label, completion});
    }
    const Ending& last = m_aiEndings.back();
    const QString sentence = KeepAwakeSleepGuard::completionText(last.label, last.completion);
    const QString time = shortTime(now());
    const HoldParts parts = holdParts();
    if (auto reason = KeepAwakeSleepGuard::waitingReason(parts.manual, parts.aiLabels, parts.appNames)) {
        setObserved(m_lastStop, std::optional<QString>(capitalised(sentence) + QStringLiteral(" at ") + time +
                                                       QStringLiteral(". Your Mac stays awake: ") + *reason + '.'));
        return;
    }
    const Ending first = m_aiEndings.front();
    m_aiEndings.clear();
    // Ended watches only let go: the machine then sleeps on its own schedule.
    if (m_settings.aiFinishAction == AIFinishAction::sleepAsUsual)
        setObserved(m_lastStop, std::optional<QString>(QStringLiteral("Turned off at ") + time + QStringLiteral(": ") +
                                                       sentence + '.'));
    else
        setObserved(m_lastStop, std::optional<QString>(KeepAwakeSleepGuard::sleepAsUsualNote(first.completion, first.label, time)));
}

void KeepAwakeStore::watch(const AISession& session) {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    setObserved(m_lastStop, std::optional<QString>());
    m_aiWatchOrigin = currentChargeOrigin();
    m_lidPromptPending = m_aiWatchOrigin == ChargeOrigin::interactive;
    if (m_aiWatches.empty()) m_aiEndings.clear();
    if (!isWatching(session.id())) {
        std::vector<AIWatch> watches = m_aiWatches;
        watches.push_back(AIWatch{session.id(), session.title(), session.isWorking() == true, std::nullopt});
        setObserved(m_aiWatches, watches);
    }
    applyHolds();
    if (!m_isOn) setObserved(m_aiWatches, std::vector<AIWatch>());
    // Watching shortens the scan period.
    m_scanTask.after(m_loop, 5.0, [this] { scanPass(); });
}

void KeepAwakeStore::stopWatching(const QString& id) {
    if (!isWatching(id)) return;
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    std::vector<AIWatch> watches = m_aiWatches;
    std::erase_if(watches, [&](const AIWatch& w) { return w.id == id; });
    setObserved(m_aiWatches, watches);
    applyHolds();
}

bool KeepAwakeStore::isWatching(const QString& id) const {
    return std::any_of(m_aiWatches.begin(), m_aiWatches.end(), [&](const AIWatch& w) { return w.id == id; });
}

std::vector<AISession> KeepAwakeStore::watchedSessions() const {
    std::vector<AISession> out;
    for (const AIWatch& w : m_aiWatches) {
        auto it = std::find_if(m_aiSessions.begin(), m_aiSessions.end(), [&](const AISession& s) { return s.id() == w.id; });
        if (it != m_aiSessions.end()) out.push_back(*it);
    }
    return out;
}

void KeepAwakeStore::setTellsWhenAgentsNeedYou(bool on) {
    KeepAwakeSettings s = m_settings;
    s.tellsWhenAgentsNeedYou = on;
    setSettings(s);
    if (on && m_deps.notifier) {
        m_deps.notifier->install();
        m_deps.notifier->requestAuthorization();
    }
}

void KeepAwakeStore::pageShown() {
    if (m_pagesShowing++ == 0) {
        refreshSessions();
        refreshOtherHolds();
        m_scanTask.after(m_loop, 5.0, [this] { scanPass(); });
    }
}

void KeepAwakeStore::pageHidden() { m_pagesShowing = std::max(0, m_pagesShowing - 1); }

// Pending sleep.

void KeepAwakeStore::beginPendingSleep(const QString& what, const QString& time) {
    cancelPendingSleep(Guard::of(Guard::Kind::keepAwakeChanged));
    const int generation = ++m_sleepGeneration;
    setObserved(m_pendingSleep, std::optional<PendingSleep>(PendingSleep{generation, what, time}));
    setObserved(m_lastStop, std::optional<QString>(what + QStringLiteral(" at ") + time + '.'));
    std::weak_ptr<bool> alive = m_alive;
    m_countdown->start(
        what, m_sleepCountdownSeconds,
        [this, alive, generation] {
            if (!alive.expired()) countdownFinished(generation);
        },
        [this, alive, generation] {
            if (!alive.expired()) countdownCancelled(generation);
        });
}

void KeepAwakeStore::countdownFinished(int generation) {
    if (!m_pendingSleep || m_pendingSleep->generation != generation) return;
    const PendingSleep pending = *m_pendingSleep;
    setObserved(m_pendingSleep, std::optional<PendingSleep>());
    ++m_sleepGeneration;
    m_countdown->close();
    applyHolds();
    const HoldParts parts = holdParts();
    if (auto note = KeepAwakeSleepGuard::stayAwakeNote(parts.manual, parts.aiLabels, parts.appNames, false,
                                                       otherHoldsSnapshot(true))) {
        setObserved(m_lastStop, std::optional<QString>(pending.what + QStringLiteral(" at ") + pending.time +
                                                       QStringLiteral(". ") + *note));
        return;
    }
    if (!sleepDispatcher) return;
    std::weak_ptr<bool> alive = m_alive;
    sleepDispatcher([this, alive](bool ok) {
        if (alive.expired() || ok) return;
        setObserved(m_lastStop, std::optional<QString>(
                                    QStringLiteral("Couldn't put your Mac to sleep. Choose Sleep from the Apple menu instead.")));
    });
}

void KeepAwakeStore::countdownCancelled(int generation) {
    if (m_pendingSleep && m_pendingSleep->generation == generation) cancelPendingSleep(Guard::of(Guard::Kind::cancelledByYou));
}

void KeepAwakeStore::cancelPendingSleep(const KeepAwakeSleepGuard::Ending& ending) {
    if (!m_pendingSleep) return;
    const PendingSleep pending = *m_pendingSleep;
    setObserved(m_pendingSleep, std::optional<PendingSleep>());
    ++m_sleepGeneration;
    m_countdown->close();
    if (auto note = KeepAwakeSleepGuard::endingNote(ending, pending.what, pending.time))
        setObserved(m_lastStop, std::optional<QString>(*note));
}

// Lid-closed mode.

ChargeOrigin KeepAwakeStore::holdOrigin() const {
    if (m_manual) return m_manualOrigin;
    if (!m_aiWatches.empty()) return m_aiWatchOrigin;
    return ChargeOrigin::keepAwake;
}

bool KeepAwakeStore::appsMayHoldLid() const {
    if (m_openApps.isEmpty() || m_appsDismissed) return false;
    const BatteryCareLink* link = m_deps.batteryCare ? m_deps.batteryCare() : nullptr;
    return link && link->policyAllows && link->policyAllows(ChargeOrigin::keepAwake, {ChargeAction::lidAwake});
}

QString KeepAwakeStore::lidFailureText(bool neededAdministrator, const std::optional<QString>& problem, bool forApps) const {
    if (neededAdministrator)
        return forApps ? QStringLiteral("On while those apps are open. Starting it by hand needs an administrator.")
                       : QStringLiteral("Needs an administrator's approval each time you start Keep Awake.");
    if (problem) return *problem;
    const BatteryHelperInstallState state =
        m_deps.lidHelper ? m_deps.lidHelper->installState() : BatteryHelperInstallState::notInstalled;
    switch (state) {
    case BatteryHelperInstallState::notInstalled:
        return QStringLiteral("Needs Battery Care's helper. The Mac still sleeps when the lid closes.");
    case BatteryHelperInstallState::needsApproval:
        return QStringLiteral("Allow Battery Care's helper in Login Items first. The Mac still sleeps when the lid closes.");
    case BatteryHelperInstallState::installed:
        return QStringLiteral("Battery Care's helper couldn't change it. The Mac still sleeps when the lid closes.");
    case BatteryHelperInstallState::needsUpdate:
        return QStringLiteral("Update Battery Care's helper first. The Mac still sleeps when the lid closes.");
    }
    return {};
}

void KeepAwakeStore::updateLidAwake(bool want) {
    const ChargeOrigin origin = holdOrigin();
    bool allowed = true;
    bool wanted = want;
    bool mayAsk = false;
    if (origin != ChargeOrigin::interactive) {
        allowed = origin == ChargeOrigin::keepAwake;
        wanted = want && allowed;
    } else {
        mayAsk = m_lidPromptPending;
    }
    m_lidPromptPending = false;
    // An unattended start says why lid sleep stays on even when nothing was held before.
    if (want && !allowed)
        setObserved(m_lidProblem,
                    std::optional<QString>(origin == ChargeOrigin::link
                                               ? QStringLiteral("A link started Keep Awake, so your Mac sleeps when the lid closes.")
                                               : QStringLiteral("A script or shortcut started Keep Awake, so your Mac sleeps when the lid closes.")));
    const bool appsLost = m_lidHeldForApps && !appsMayHoldLid();
    if (wanted == m_lidAwakeWanted && !appsLost && (!wanted || origin == m_lidRequestedOrigin)) return;

    const bool oldWanted = m_lidAwakeWanted;
    const bool oldHeld = m_lidAwakeHeld;
    m_lidAwakeWanted = wanted;
    m_lidRequestedOrigin = origin;
    m_lidHeldForApps = false;
    m_lidTask.reset();
    if (!m_deps.lidHelper) return;
    std::weak_ptr<bool> alive = m_alive;
    m_deps.lidHelper->onInterrupted = [this, alive] {
        if (!alive.expired()) lidRecover();
    };
    if (want && !allowed) {
        if (!oldWanted && !oldHeld) {
            setObserved(m_lidAwakeHeld, false);
            return;
        }
    }
    lidRequest(wanted, origin, mayAsk, oldHeld, allowed);
}

void KeepAwakeStore::lidRequest(bool wanted, ChargeOrigin origin, bool mayAsk, bool oldHeld, bool allowed) {
    LidHelper* helper = m_deps.lidHelper;
    std::weak_ptr<bool> alive = m_alive;
    // Undoes a request that a newer decision overtook.
    auto undo = [this, alive, helper] {
        helper->setLidAwake(false, ChargeOrigin::keepAwake, false, [this, alive, helper](bool) {
            if (alive.expired() || m_lidAwakeWanted) return;
            setObserved(m_lidAwakeHeld, false);
            helper->dropConnection();
        });
    };
    helper->setLidAwake(wanted, wanted ? origin : ChargeOrigin::keepAwake, mayAsk,
                        [this, alive, helper, wanted, oldHeld, allowed, undo](bool ok) {
        if (alive.expired()) return;
        const bool neededAdmin = helper->lastNeededAdministrator();
        const std::optional<QString> problem = helper->lastProblem();
        if (m_lidAwakeWanted != wanted) {
            if (wanted && ok && !m_lidAwakeWanted) undo();
            return;
        }
        if (wanted && ok) {
            setObserved(m_lidAwakeHeld, true);
            m_lidHeldForApps = false;
            setObserved(m_lidProblem, std::optional<QString>());
            startLidWatch();
            return;
        }
        if (wanted && oldHeld) {
            auto fallOff = [this, alive, helper, neededAdmin, problem] {
                helper->setLidAwake(false, ChargeOrigin::keepAwake, false, [this, alive, neededAdmin, problem](bool) {
                    if (alive.expired() || !m_lidAwakeWanted) return;
                    setObserved(m_lidAwakeHeld, false);
                    m_lidHeldForApps = false;
                    setObserved(m_lidProblem, std::optional<QString>(lidFailureText(neededAdmin, problem, false)));
                });
            };
            if (!appsMayHoldLid()) {
                fallOff();
                return;
            }
            helper->setLidAwake(true, ChargeOrigin::keepAwake, false,
                                [this, alive, neededAdmin, problem, undo, fallOff](bool accepted) {
                if (alive.expired()) return;
                if (!accepted) {
                    fallOff();
                    return;
                }
                if (!m_lidAwakeWanted) {
                    undo();
                    return;
                }
                setObserved(m_lidAwakeHeld, true);
                m_lidHeldForApps = true;
                if (!appsMayHoldLid()) updateLidAwake(m_lidAwakeWanted);
                setObserved(m_lidProblem, std::optional<QString>(lidFailureText(neededAdmin, problem, true)));
                startLidWatch();
            });
            return;
        }
        if (wanted) {
            setObserved(m_lidAwakeHeld, false);
            m_lidHeldForApps = false;
            setObserved(m_lidProblem, std::optional<QString>(lidFailureText(neededAdmin, problem, false)));
            return;
        }
        setObserved(m_lidAwakeHeld, false);
        m_lidHeldForApps = false;
        if (allowed) setObserved(m_lidProblem, std::optional<QString>());
        helper->dropConnection();
    });
}

void KeepAwakeStore::startLidWatch() {
    m_lidTask.reset();
    if (!m_settings.stopsWhenLidOpens || !m_deps.power) return;
    // Unknown counts as open.
    m_lidWasClosed = m_deps.power->clamshellClosed().value_or(false);
    m_lidTask.every(m_loop, 5.0, [this] {
        if (!m_lidAwakeHeld || !m_settings.stopsWhenLidOpens) {
            m_lidTask.reset();
            return;
        }
        const std::optional<bool> closed = m_deps.power->clamshellClosed();
        if (closed == false && m_lidWasClosed == true) {
            m_lidTask.reset();
            turnOff();
            setObserved(m_lastStop, std::optional<QString>(QStringLiteral("Turned off at ") + shortTime(now()) +
                                                           QStringLiteral(": the lid was opened again.")));
            return;
        }
        if (closed) m_lidWasClosed = *closed;
    });
}

void KeepAwakeStore::lidRecover() {
    if (!m_lidAwakeWanted || !m_deps.lidHelper) return;
    LidHelper* helper = m_deps.lidHelper;
    std::weak_ptr<bool> alive = m_alive;
    helper->setLidAwake(true, m_lidHeldForApps ? ChargeOrigin::keepAwake : m_lidRequestedOrigin, false,
                        [this, alive, helper](bool ok) {
        if (alive.expired()) return;
        if (m_lidAwakeWanted) {
            setObserved(m_lidAwakeHeld, ok);
            if (!ok)
                setObserved(m_lidProblem, std::optional<QString>(
                                              QStringLiteral("Lid sleep came back when the helper restarted. Start Keep Awake again.")));
            return;
        }
        if (!ok) return;
        helper->setLidAwake(false, ChargeOrigin::keepAwake, false, [this, alive, helper](bool) {
            if (alive.expired() || m_lidAwakeWanted) return;
            setObserved(m_lidAwakeHeld, false);
            helper->dropConnection();
        });
    });
}

void KeepAwakeStore::setKeepsRunningWithLidClosed(bool on) {
    KeepAwakeSettings s = m_settings;
    if (!on) {
        s.keepsRunningWithLidClosed = false;
        setSettings(s);
        return;
    }
    const BatteryCareLink* link = m_deps.batteryCare ? m_deps.batteryCare() : nullptr;
    if (!link) return;
    if (link->policyAllows && link->policyAllows(ChargeOrigin::keepAwake, {ChargeAction::lidAwake})) {
        s.keepsRunningWithLidClosed = true;
        setSettings(s);
        return;
    }
    if (!link->setAutomationPermission) return;
    std::weak_ptr<bool> alive = m_alive;
    link->setAutomationPermission(ChargeOrigin::keepAwake, {ChargeAction::lidAwake}, true,
                                  [this, alive](bool ok, bool neededAdministrator) {
        if (alive.expired()) return;
        if (ok) {
            setObserved(m_lidProblem, std::optional<QString>());
            KeepAwakeSettings next = m_settings;
            next.keepsRunningWithLidClosed = true;
            setSettings(next);
            return;
        }
        setObserved(m_lidProblem, std::optional<QString>(neededAdministrator
                                                             ? QStringLiteral("Needs an administrator's approval to turn on.")
                                                             : lidFailureText(false, std::nullopt, false)));
    });
}

BatteryHelperInstallState KeepAwakeStore::lidHelperInstallState() const {
    return m_deps.lidHelper ? m_deps.lidHelper->installState() : BatteryHelperInstallState::notInstalled;
}

void KeepAwakeStore::clearLastStop() { setObserved(m_lastStop, std::optional<QString>()); }

void KeepAwakeStore::installLidHelper() {
    if (!m_deps.lidHelper) return;
    setObserved(m_lidProblem, m_deps.lidHelper->install());
    m_lidAwakeWanted = false;
    applyHolds();
}

} // namespace vantrel
