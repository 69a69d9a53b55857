#include "tools/auto_quit/core/auto_quit_store.h"

#include "kit/base/clock.h"
#include "kit/base/work_gate.h"
#include "kit/services/checks/login_item.h"
#include "platform/core/user_defaults.h"
#include "platform/process/process_table.h"
#include "platform/permissions/system_permissions.h"
#include "platform/system/login_item_service.h"

#include <QLocale>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <QTimeZone>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr std::int64_t kRetryMinutes[] = {1, 2, 5, 10, 15};
const QString kInFront = QStringLiteral("in front");

QString lowerFirst(QString text) {
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

AutoQuitStore::CheckRunner workerRunner(MainLoop& loop, WorkGate& gate) {
    return [&loop, &gate](std::function<ActivitySignals::Report()> job, std::function<void(ActivitySignals::Report)> done) {
        // The checks block on other apps; the main thread never waits for them.
        QThreadPool::globalInstance()->start(gate.guard([&loop, job = std::move(job), done = std::move(done)] {
            ActivitySignals::Report report = job();
            loop.post([done, report] { done(report); });
        }));
    };
}

} // namespace

bool TrackedApp::isSame(const WorkspaceApp& app) const {
    return app.pid == pid && app.launchDate == launchDate && app.bundleIdentifier == bundleID;
}

// ---- creation

AutoQuitStore::AutoQuitStore(Dependencies deps, QObject* parent)
    : QObject(parent), m_deps(std::move(deps)), m_log(m_deps.applicationSupport), m_gate(std::make_unique<WorkGate>()) {
    if (!m_deps.runChecks) m_deps.runChecks = workerRunner(*m_deps.loop, *m_gate);
    m_settings = m_deps.defaults ? AutoQuitSettings::load(*m_deps.defaults, &m_unreadableSettings) : AutoQuitSettings::defaults();
    indexRules();
    m_observers = std::make_unique<AutoQuitObservers>(m_deps.workspace, m_deps.session, m_deps.ownBundleID);
    m_log.load();
    m_events = m_log.events;
    QPointer<AutoQuitStore> self(this);
    m_observers->onApp = [self](AutoQuitObservers::AppEvent event, const WorkspaceApp& app) {
        if (self) self->handleAppEvent(event, app);
    };
    m_observers->onSession = [self](AutoQuitObservers::SessionChange event) {
        if (self) self->handleSessionEvent(event);
    };
    startOrStop();
}

AutoQuitStore::~AutoQuitStore() {
    m_observers->stop();
    m_gate->close();
}

double AutoQuitStore::monotonicNow() const { return m_deps.loop->clock().continuousTime(); }

QDateTime AutoQuitStore::wallNow() const { return m_deps.loop->clock().now(); }

// ---- settings

void AutoQuitStore::setSettings(const AutoQuitSettings& settings) {
    if (settings == m_settings) return;
    const AutoQuitSettings old = m_settings;
    m_settings = settings;
    indexRules();
    Q_EMIT changed();
    settingsChanged(old);
}

void AutoQuitStore::indexRules() {
    ++m_rulesRevision;
    m_ruleIndex.clear();
    const auto& rules = m_settings.activeProfile().rules;
    // The first rule of an app wins, as a search of the list would find it.
    for (std::size_t i = 0; i < rules.size(); ++i) m_ruleIndex.try_emplace(rules[i].app.bundleID, i);
}

const AutoQuitRule* AutoQuitStore::activeRule(const QString& bundleID) const {
    const auto it = m_ruleIndex.find(bundleID);
    return it == m_ruleIndex.end() ? nullptr : &m_settings.activeProfile().rules[it->second];
}

std::optional<AutoQuitRule> AutoQuitStore::ruleCopy(const QString& bundleID) const {
    const AutoQuitRule* rule = activeRule(bundleID);
    return rule ? std::optional<AutoQuitRule>(*rule) : std::nullopt;
}

void AutoQuitStore::editSettings(const std::function<void(AutoQuitSettings&)>& edit) {
    AutoQuitSettings s = m_settings;
    edit(s);
    setSettings(s);
}

void AutoQuitStore::settingsChanged(const AutoQuitSettings& old) {
    if (m_settings == old) return;
    if (m_deps.defaults) {
        // Bytes that could not be read are kept aside before the first save replaces them.
        if (m_unreadableSettings) {
            m_deps.defaults->setValue(QString::fromLatin1(AutoQuitSettings::kUnreadableKey), *m_unreadableSettings);
            m_unreadableSettings.reset();
        }
        m_settings.save(*m_deps.defaults);
    }
    reactToSettingsChange(old);
}

void AutoQuitStore::reactToSettingsChange(const AutoQuitSettings& old) {
    if (m_settings.isOn != old.isOn) {
        startOrStop();
        return;
    }
    if (!m_settings.isOn) return;
    ++m_generation;
    if (m_settings.activeProfileID == old.activeProfileID) {
        auto byApp = [](const AutoQuitProfile& p) {
            std::map<QString, AutoQuitRule> map;
            for (const auto& r : p.rules) map.emplace(r.app.bundleID, r);
            return map;
        };
        const auto before = byApp(old.activeProfile());
        const auto after = byApp(m_settings.activeProfile());
        std::set<QString> ids;
        for (const auto& [id, r] : before) ids.insert(id);
        for (const auto& [id, r] : after) ids.insert(id);
        for (const QString& id : ids) {
            auto b = before.find(id);
            auto a = after.find(id);
            if (b == before.end() || a == after.end() || !(b->second == a->second)) restartCountdowns(id);
        }
        for (const auto& [id, until] : old.snoozes)
            if (!m_settings.snoozes.contains(id)) restartCountdowns(id);
        for (const QString& id : old.alwaysKeepOpen)
            if (!m_settings.isKeptOpen(id)) restartCountdowns(id);
    } else {
        restartAllCountdowns();
    }
    if (!old.isPaused() && m_settings.isPaused()) breakBegan();
    else if (old.isPaused() && !m_settings.isPaused()) breakEnded();
    scheduleNextCheck();
}

void AutoQuitStore::startOrStop() {
    ++m_generation;
    if (m_settings.isOn) {
        m_observers->start();
        trackRunningApps();
        if (m_settings.isPaused()) m_breakStarted = monotonicNow();
        scheduleNextCheck();
    } else {
        m_observers->stop();
        m_timer.reset();
        m_tracked.clear();
        m_holds.clear();
        m_breakStarted.reset();
    }
    Q_EMIT changed();
}

bool AutoQuitStore::isActive() const { return m_settings.isOn && !m_settings.isPaused() && m_holds.empty(); }

bool AutoQuitStore::screenIsLocked() const { return m_deps.session && m_deps.session->isScreenLocked(); }

// ---- tracking

void AutoQuitStore::trackRunningApps() {
    std::map<std::int32_t, TrackedApp> table;
    if (m_deps.workspace) {
        const auto front = m_deps.workspace->frontmostProcessId();
        const double now = monotonicNow();
        for (const WorkspaceApp& app : m_deps.workspace->workspaceApps()) {
            if (app.activationPolicy != ActivationPolicy::regular || app.bundleIdentifier.isEmpty() || app.terminated) continue;
            TrackedApp t;
            t.pid = app.pid;
            t.bundleID = app.bundleIdentifier;
            t.name = app.name.isEmpty() ? app.bundleIdentifier : app.name;
            t.launchDate = app.launchDate;
            if (front != app.pid) t.backgroundSince = now;
            table[app.pid] = std::move(t);
        }
    }
    m_tracked = std::move(table);
    m_holds = screenIsLocked() ? std::set<QString>{QStringLiteral("locked")} : std::set<QString>{};
    if (!m_holds.empty()) m_breakStarted = monotonicNow();
}

void AutoQuitStore::track(const WorkspaceApp& app) {
    if (app.activationPolicy != ActivationPolicy::regular || app.bundleIdentifier.isEmpty() || app.terminated) return;
    const auto front = m_deps.workspace ? m_deps.workspace->frontmostProcessId() : std::nullopt;
    TrackedApp t;
    t.pid = app.pid;
    t.bundleID = app.bundleIdentifier;
    t.name = app.name.isEmpty() ? app.bundleIdentifier : app.name;
    t.launchDate = app.launchDate;
    if (front != app.pid) t.backgroundSince = monotonicNow();
    m_tracked[app.pid] = std::move(t);
}

std::vector<TrackedApp> AutoQuitStore::trackedApps(const QString& bundleID) const {
    std::vector<TrackedApp> out;
    for (const auto& [pid, app] : m_tracked)
        if (app.bundleID == bundleID) out.push_back(app);
    return out;
}

void AutoQuitStore::handleAppEvent(AutoQuitObservers::AppEvent event, const WorkspaceApp& app) {
    ++m_generation;
    const std::int32_t pid = app.pid;
    switch (event) {
    case AppLifecycleEvent::activated: {
        const double now = monotonicNow();
        for (auto& [other, entry] : m_tracked)
            if (other != pid && !entry.backgroundSince) entry.backgroundSince = now;
        if (!m_tracked.contains(pid)) track(app);
        auto it = m_tracked.find(pid);
        if (it != m_tracked.end()) {
            TrackedApp& entry = it->second;
            entry.backgroundSince.reset();
            if (entry.phase.kind == TrackedApp::Phase::Kind::quitRequested) {
                log(entry, AutoQuitEvent::Kind::quitNotConfirmed,
                    QStringLiteral("It came to the front instead, most likely to ask you something. Vantrel left it alone."));
                if (entry.quitAsked) entry.quitAsked->reported = true;
            }
            restartCountdown(pid);
        }
        break;
    }
    case AppLifecycleEvent::deactivated:
        if (auto it = m_tracked.find(pid); it != m_tracked.end() && !it->second.backgroundSince) it->second.backgroundSince = monotonicNow();
        break;
    case AppLifecycleEvent::launched: track(app); break;
    case AppLifecycleEvent::terminated: appTerminated(app); break;
    case AppLifecycleEvent::hidden:
        // Nothing that sets a deadline changed; asking again would cost a
        // look at every tracked app for each app a pass hides.
        Q_EMIT changed();
        return;
    case AppLifecycleEvent::shown:
        if (auto it = m_tracked.find(pid); it != m_tracked.end()) {
            const auto kind = it->second.phase.kind;
            if (kind == TrackedApp::Phase::Kind::hiddenByVantrel || kind == TrackedApp::Phase::Kind::alreadyHidden) {
                restartCountdown(pid);
                if (it->second.backgroundSince) it->second.backgroundSince = monotonicNow();
            }
        }
        break;
    }
    Q_EMIT changed();
    scheduleNextCheck();
}

void AutoQuitStore::handleSessionEvent(AutoQuitObservers::SessionChange event) {
    using S = AutoQuitObservers::SessionChange;
    ++m_generation;
    const bool wasEmpty = m_holds.empty();
    switch (event) {
    case S::willSleep: m_holds.insert(QStringLiteral("asleep")); break;
    case S::didWake: m_holds.erase(QStringLiteral("asleep")); break;
    case S::screensSlept: m_holds.insert(QStringLiteral("display asleep")); break;
    case S::screensWoke: m_holds.erase(QStringLiteral("display asleep")); break;
    case S::locked: m_holds.insert(QStringLiteral("locked")); break;
    case S::unlocked: m_holds.erase(QStringLiteral("locked")); break;
    case S::resigned: m_holds.insert(QStringLiteral("another user")); break;
    case S::became: m_holds.erase(QStringLiteral("another user")); break;
    }
    // A missed unlock must not hold forever.
    if (m_holds.contains(QStringLiteral("locked")) && event != S::locked && !screenIsLocked()) m_holds.erase(QStringLiteral("locked"));
    if (!wasEmpty && m_holds.empty() && !m_settings.isPaused()) breakEnded();
    else if (wasEmpty && !m_holds.empty() && !m_settings.isPaused()) breakBegan();
    Q_EMIT changed();
    scheduleNextCheck();
}

void AutoQuitStore::breakBegan() {
    if (!m_breakStarted) m_breakStarted = monotonicNow();
}

void AutoQuitStore::breakEnded() {
    const auto start = m_breakStarted;
    m_breakStarted.reset();
    if (m_settings.afterBreak == AfterBreak::carryOn && start) {
        const double length = monotonicNow() - *start;
        for (auto& [pid, app] : m_tracked) {
            if (app.backgroundSince) *app.backgroundSince += length;
            if (app.phase.kind == TrackedApp::Phase::Kind::skipped) app.phase.retryAt += length;
        }
    } else {
        restartAllCountdowns();
    }
}

void AutoQuitStore::restartEntry(TrackedApp& app) {
    app.period += 1;
    app.phase = {};
    app.loggedSkips.clear();
    if (app.backgroundSince) app.backgroundSince = monotonicNow();
}

void AutoQuitStore::restartAllCountdowns() {
    for (auto& [pid, app] : m_tracked)
        if (app.phase.kind != TrackedApp::Phase::Kind::quitRequested) restartEntry(app);
}

void AutoQuitStore::restartCountdowns(const QString& bundleID) {
    for (auto& [pid, app] : m_tracked)
        if (app.bundleID == bundleID) restartEntry(app);
}

void AutoQuitStore::restartCountdown(std::int32_t pid) {
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end()) return;
    it->second.period += 1;
    it->second.phase = {};
    it->second.loggedSkips.clear();
}

// ---- operations

void AutoQuitStore::pause(std::optional<std::int64_t> minutes) {
    const QDateTime until = minutes ? addMinutesSaturating(wallNow(), *minutes) : distantFuture();
    editSettings([&](AutoQuitSettings& s) { s.pausedUntil = until; });
}

void AutoQuitStore::pauseUntilTomorrow() {
    const QDateTime tomorrow = wallNow().toLocalTime().addSecs(86400);
    editSettings([&](AutoQuitSettings& s) { s.pausedUntil = tomorrow.date().startOfDay(QTimeZone::systemTimeZone()).toUTC(); });
}

void AutoQuitStore::resume() {
    editSettings([](AutoQuitSettings& s) { s.pausedUntil.reset(); });
}

void AutoQuitStore::snooze(const QString& bundleID, std::optional<std::int64_t> minutes) {
    const QDateTime until = minutes ? addMinutesSaturating(wallNow(), *minutes) : distantFuture();
    editSettings([&](AutoQuitSettings& s) { s.snoozes[bundleID] = until; });
}

void AutoQuitStore::unsnooze(const QString& bundleID) {
    editSettings([&](AutoQuitSettings& s) { s.snoozes.erase(bundleID); });
}

void AutoQuitStore::selectProfile(const QString& id) {
    editSettings([&](AutoQuitSettings& s) {
        for (const auto& p : s.profiles)
            if (p.id == id) s.activeProfileID = id;
    });
}

QString AutoQuitStore::uniqueProfileName(const QString& name) const {
    auto taken = [this](const QString& candidate) {
        return std::any_of(m_settings.profiles.begin(), m_settings.profiles.end(), [&](const auto& p) { return p.name == candidate; });
    };
    if (!taken(name)) return name;
    for (int n = 2;; ++n) {
        const QString candidate = QStringLiteral("%1 %2").arg(name).arg(n);
        if (!taken(candidate)) return candidate;
    }
}

QString AutoQuitStore::addProfile(const QString& name, const std::optional<AutoQuitProfile>& copyOf) {
    AutoQuitProfile profile{newIdentifier(), uniqueProfileName(name), {}};
    if (copyOf) {
        for (AutoQuitRule rule : copyOf->rules) {
            rule.id = newIdentifier();
            profile.rules.push_back(rule);
        }
    }
    editSettings([&](AutoQuitSettings& s) { s.profiles.push_back(profile); });
    return profile.id;
}

void AutoQuitStore::renameProfile(const QString& id, const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return;
    editSettings([&](AutoQuitSettings& s) {
        for (auto& p : s.profiles)
            if (p.id == id) p.name = trimmed.left(40);
    });
}

void AutoQuitStore::deleteProfile(const QString& id) {
    if (m_settings.profiles.size() < 2) return;
    editSettings([&](AutoQuitSettings& s) {
        const bool wasActive = s.activeProfileID == id;
        std::erase_if(s.profiles, [&](const AutoQuitProfile& p) { return p.id == id; });
        if (s.profiles.empty()) return;
        if (wasActive) s.activeProfileID = s.profiles.front().id;
    });
}

void AutoQuitStore::addRule(const AppIdentity& app) {
    if (ruleCopy(app.bundleID)) return;
    editSettings([&](AutoQuitSettings& s) { s.activeProfile().rules.push_back(AutoQuitRule::forApp(app)); });
}

void AutoQuitStore::updateRule(const AutoQuitRule& rule) {
    editSettings([&](AutoQuitSettings& s) {
        for (auto& r : s.activeProfile().rules)
            if (r.id == rule.id) {
                r = rule;
                return;
            }
    });
}

void AutoQuitStore::removeRule(const QString& id) {
    editSettings([&](AutoQuitSettings& s) { std::erase_if(s.activeProfile().rules, [&](const AutoQuitRule& r) { return r.id == id; }); });
}

void AutoQuitStore::clearLog() {
    m_log.clear();
    publishEvents();
}

// ---- the decision loop

bool AutoQuitStore::hasTimer() const { return m_timer.isActive(); }

void AutoQuitStore::scheduleNextCheck() {
    m_timer.reset();
    if (!m_settings.isOn) return;
    const double now = monotonicNow();
    const QDateTime wall = wallNow();
    std::optional<double> earliest;
    auto consider = [&](double instant) {
        if (!earliest || instant < *earliest) earliest = instant;
    };
    auto fromDate = [&](const QDateTime& date) { return now + std::max(0.0, double(wall.msecsTo(date)) / 1000.0); };
    if (m_settings.pausedUntil && !isDistantFuture(*m_settings.pausedUntil)) consider(fromDate(*m_settings.pausedUntil));
    for (const auto& [id, until] : m_settings.snoozes)
        if (!isDistantFuture(until)) consider(fromDate(until));
    // While a pass runs, its end arms the timer for the apps; waking for them
    // now would only spin while an activity check is out.
    if (isActive() && !m_deciding) {
        // The earliest deadline of an app still there: deadlines first, the
        // workspace asked from the earliest on until one counts.
        std::vector<std::pair<double, const TrackedApp*>> dues;
        for (const auto& [pid, app] : m_tracked)
            if (auto due = dueByRule(app); due && (!earliest || *due < *earliest)) dues.emplace_back(*due, &app);
        std::sort(dues.begin(), dues.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [due, app] : dues) {
            if (!canActOn(*app)) continue;
            consider(due);
            break;
        }
    }
    if (!earliest) return;
    QPointer<AutoQuitStore> self(this);
    m_timer.after(*m_deps.loop, std::max(0.0, *earliest - now), [self] {
        if (self) self->timerFired();
    });
}

void AutoQuitStore::timerFired() {
    const QDateTime wall = wallNow();
    if (m_settings.pausedUntil && *m_settings.pausedUntil <= wall) editSettings([](AutoQuitSettings& s) { s.pausedUntil.reset(); });
    std::vector<QString> ended;
    for (const auto& [id, until] : m_settings.snoozes)
        if (until <= wall) ended.push_back(id);
    for (const QString& id : ended) editSettings([&](AutoQuitSettings& s) { s.snoozes.erase(id); });
    requestDecision();
    scheduleNextCheck();
}

void AutoQuitStore::requestDecision() {
    if (!isActive()) return;
    if (m_deciding) {
        m_decideAgain = true;
        return;
    }
    m_deciding = true;
    QPointer<AutoQuitStore> self(this);
    m_deps.loop->post([self] {
        if (!self) return;
        self->m_actions = 0;
        self->m_decideAgain = false;
        self->continueDeciding();
    });
}

void AutoQuitStore::continueDeciding() {
    for (;;) {
        if (isActive()) {
            if (const auto pid = nextDueApp()) {
                if (act(*pid)) return; // afterAct continues
                if (++m_actions >= kActionsPerPass) break;
                continue;
            }
        }
        if (m_decideAgain) {
            m_decideAgain = false;
            continue;
        }
        break;
    }
    m_deciding = false;
    scheduleNextCheck();
}

void AutoQuitStore::afterAct() {
    if (++m_actions >= kActionsPerPass) {
        m_deciding = false;
        scheduleNextCheck();
        return;
    }
    continueDeciding();
}

bool AutoQuitStore::isTerminated(const TrackedApp& app) const {
    if (!m_deps.workspace) return true;
    const auto running = m_deps.workspace->workspaceApp(app.pid);
    return !running || running->terminated || !app.isSame(*running);
}

std::optional<double> AutoQuitStore::dueTime(const TrackedApp& app) const {
    const auto due = dueByRule(app);
    return due && canActOn(app) ? due : std::nullopt;
}

std::optional<double> AutoQuitStore::dueByRule(const TrackedApp& app) const {
    if (!app.backgroundSince) return std::nullopt;
    if (app.ruleMemo.revision != m_rulesRevision)
        app.ruleMemo = {m_rulesRevision, activeRule(app.bundleID),
                        m_settings.isKeptOpen(app.bundleID) || m_settings.snoozes.contains(app.bundleID)};
    const AutoQuitRule* rule = app.ruleMemo.rule;
    if (!rule || !rule->isEnabled || rule->action == RuleAction::keepOpen) return std::nullopt;
    if (app.ruleMemo.keptOpenOrSnoozed) return std::nullopt;
    // Floating point: a huge limit gives a deadline that never comes, never a wrapped one.
    const double end = *app.backgroundSince + minutesDuration(rule->idleMinutes);
    using K = TrackedApp::Phase::Kind;
    switch (app.phase.kind) {
    case K::waiting: return end;
    case K::skipped: return app.phase.retryAt;
    case K::hiddenByVantrel:
    case K::alreadyHidden: return rule->action == RuleAction::quit ? std::optional<double>(end) : std::nullopt;
    case K::quitRequested:
    case K::quitNotConfirmed: return std::nullopt;
    }
    return std::nullopt;
}

bool AutoQuitStore::canActOn(const TrackedApp& app) const {
    const auto running = m_deps.workspace ? m_deps.workspace->workspaceApp(app.pid) : std::nullopt;
    return running && !running->terminated && !m_observers->unmanagedReason(*running);
}

std::optional<std::int32_t> AutoQuitStore::nextDueApp() const {
    // Asked once per action, so the workspace is only asked about apps whose
    // time has come: a pass stays linear in the tracked apps, not quadratic.
    const double now = monotonicNow();
    std::optional<std::int32_t> best;
    double bestDue = 0;
    for (const auto& [pid, app] : m_tracked) {
        const auto due = dueByRule(app);
        if (!due || *due > now || (best && *due >= bestDue) || !canActOn(app)) continue;
        best = pid;
        bestDue = *due;
    }
    return best;
}

std::optional<QString> AutoQuitStore::blocker(const TrackedApp& app, const AutoQuitRule& rule) const {
    if (!isActive()) return QStringLiteral("paused");
    if (isTerminated(app)) return QStringLiteral("ended");
    const auto running = m_deps.workspace->workspaceApp(app.pid);
    if (running->active || m_deps.workspace->frontmostProcessId() == app.pid) return kInFront;
    if (m_observers->unmanagedReason(*running)) return QStringLiteral("protected");
    if (m_settings.isKeptOpen(app.bundleID)) return QStringLiteral("kept open");
    if (m_settings.snoozes.contains(app.bundleID)) return QStringLiteral("snoozed");
    const AutoQuitRule* current = activeRule(app.bundleID);
    if (!current || !(*current == rule)) return QStringLiteral("rule changed");
    if (!current->isEnabled || current->action == RuleAction::keepOpen) return QStringLiteral("rule changed");
    const auto due = dueTime(app);
    if (!due || *due > monotonicNow()) return QStringLiteral("not due");
    return std::nullopt;
}

bool AutoQuitStore::act(std::int32_t pid) {
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end()) return false;
    const auto due = dueTime(it->second);
    const auto rule = ruleCopy(it->second.bundleID);
    if (!due || !rule) return false;
    if (monotonicNow() - *due > kLatenessLimit) {
        const TrackedApp app = it->second;
        restartCountdowns(app.bundleID);
        log(app, AutoQuitEvent::Kind::skipped,
            QStringLiteral("Its time passed while Vantrel couldn't act (the Mac was busy or asleep), so its countdown started again."));
        return false;
    }
    if (const auto b = blocker(it->second, *rule)) {
        if (*b == kInFront) it->second.backgroundSince.reset();
        return false;
    }
    if (rule->action == RuleAction::quit && m_settings.protections.any()) {
        const std::int64_t generation = m_generation;
        const TrackedApp before = it->second;
        const Protections checking = m_settings.protections;
        const ActivitySignals::Sources sources = m_deps.sources;
        QPointer<AutoQuitStore> self(this);
        m_deps.runChecks([sources, pid, checking] { return ActivitySignals::report(sources, pid, checking); },
                         [self, generation, before, pid, rule = *rule](ActivitySignals::Report report) {
                             if (!self) return;
                             auto now = self->m_tracked.find(pid);
                             const auto running = self->m_deps.workspace->workspaceApp(pid);
                             const bool stale = generation != self->m_generation || now == self->m_tracked.end() ||
                                                now->second.period != before.period || !running || !before.isSame(*running);
                             if (!stale) self->finishAct(pid, rule, report);
                             self->afterAct();
                         });
        return true;
    }
    const auto running = m_deps.workspace->workspaceApp(pid);
    if (rule->action == RuleAction::hide && running && running->hidden) {
        it->second.phase = {TrackedApp::Phase::Kind::alreadyHidden};
        Q_EMIT changed();
        return false;
    }
    finishAct(pid, *rule, {});
    return false;
}

void AutoQuitStore::finishAct(std::int32_t pid, const AutoQuitRule& rule, const ActivitySignals::Report& report) {
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end() || blocker(it->second, rule)) return;
    const QString reason = QStringLiteral("Unused for %1.").arg(durationText(rule.idleMinutes));
    if (!report.busy.empty()) {
        skip(pid, ActivitySignals::busyReasonText(report.busy.front()), false);
        return;
    }
    if (!report.unknown.empty()) {
        const QString text = ActivitySignals::unknownReasonText(report.unknown.front());
        const auto running = m_deps.workspace->workspaceApp(pid);
        if (rule.unknownFallback == UnknownFallback::hide && running && !running->hidden) {
            hide(pid, reason + QStringLiteral(" Hidden instead of quit: ") + lowerFirst(text) + QLatin1Char('.'));
            if (auto again = m_tracked.find(pid); again != m_tracked.end()) again->second.loggedSkips.insert(text);
        }
        skip(pid, text, true);
        return;
    }
    if (rule.action == RuleAction::hide) hide(pid, reason);
    else askToQuit(pid, reason);
}

void AutoQuitStore::hide(std::int32_t pid, const QString& reason) {
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end()) return;
    const TrackedApp before = it->second;
    if (const auto rule = ruleCopy(before.bundleID); rule && rule->action == RuleAction::hide) {
        it->second.phase = {TrackedApp::Phase::Kind::hiddenByVantrel};
    }
    const bool sent = m_deps.workspace->hideApp(pid);
    Q_EMIT changed();
    QPointer<AutoQuitStore> self(this);
    m_deps.loop->after(kHideCheckDelay, [self, pid, before, reason, sent] {
        if (!self) return;
        auto it = self->m_tracked.find(pid);
        const auto running = self->m_deps.workspace->workspaceApp(pid);
        if (it == self->m_tracked.end() || !running || !before.isSame(*running)) return;
        if (running->hidden) {
            self->log(it->second, AutoQuitEvent::Kind::hidden, reason);
        } else if (it->second.period == before.period) {
            it->second.phase = {TrackedApp::Phase::Kind::skipped, 0, self->monotonicNow() + 300, 2, QStringLiteral("It didn't hide"), false};
            self->log(it->second, AutoQuitEvent::Kind::hideNotConfirmed,
                      sent ? QStringLiteral("It's still showing; some apps don't let themselves be hidden. Vantrel will try again later.")
                           : QStringLiteral("macOS didn't pass the request on. Vantrel will try again later."));
            self->scheduleNextCheck();
        }
    });
}

void AutoQuitStore::askToQuit(std::int32_t pid, const QString& reason) {
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end()) return;
    const double now = monotonicNow();
    it->second.phase = {TrackedApp::Phase::Kind::quitRequested, now};
    it->second.quitAsked = TrackedApp::QuitAsked{now, false};
    m_quitReasons[pid] = reason;
    const TrackedApp before = it->second;
    const bool sent = m_deps.workspace->requestQuit(pid);
    if (!sent) {
        it = m_tracked.find(pid);
        if (it != m_tracked.end()) {
            it->second.phase = {TrackedApp::Phase::Kind::quitNotConfirmed};
            it->second.quitAsked.reset();
            log(it->second, AutoQuitEvent::Kind::quitNotConfirmed, QStringLiteral("macOS didn't pass the quit request on to it. Vantrel left it open."));
        }
        return;
    }
    Q_EMIT changed();
    QPointer<AutoQuitStore> self(this);
    m_deps.loop->after(kQuitCheckDelay, [self, pid, before, now] {
        if (!self) return;
        auto it = self->m_tracked.find(pid);
        const auto running = self->m_deps.workspace->workspaceApp(pid);
        if (it == self->m_tracked.end() || !running || !before.isSame(*running)) return;
        TrackedApp& app = it->second;
        if (app.phase.kind != TrackedApp::Phase::Kind::quitRequested || app.phase.since != now) return;
        app.phase = {TrackedApp::Phase::Kind::quitNotConfirmed};
        if (app.quitAsked) app.quitAsked->reported = true;
        self->log(app, AutoQuitEvent::Kind::quitNotConfirmed,
                  QStringLiteral("Still open after Vantrel asked it to quit. It may be asking about unsaved changes, or it "
                                 "declined. Vantrel left it alone and won't ask again until you've used it."));
    });
}

void AutoQuitStore::skip(std::int32_t pid, const QString& reason, bool unknown) {
    auto it = m_tracked.find(pid);
    if (it == m_tracked.end()) return;
    TrackedApp& app = it->second;
    const std::int64_t attempt = app.phase.kind == TrackedApp::Phase::Kind::skipped ? app.phase.attempt + 1 : 0;
    const std::int64_t minutes = kRetryMinutes[std::min<std::int64_t>(attempt, 4)];
    app.phase = {TrackedApp::Phase::Kind::skipped, 0, monotonicNow() + double(minutes) * 60.0, attempt, reason, unknown};
    if (app.loggedSkips.insert(reason).second) {
        const auto rule = ruleCopy(app.bundleID);
        const QString verb = rule && rule->action == RuleAction::quit ? QStringLiteral("quit") : QStringLiteral("hidden");
        log(app, unknown ? AutoQuitEvent::Kind::activityUnknown : AutoQuitEvent::Kind::skipped,
            QStringLiteral("%1. It wasn't %2; Vantrel will check again in %3.").arg(reason, verb, durationText(minutes)));
    } else {
        Q_EMIT changed();
    }
}

void AutoQuitStore::appTerminated(const WorkspaceApp& app) {
    auto it = m_tracked.find(app.pid);
    if (it != m_tracked.end() && it->second.pid == app.pid && it->second.launchDate == app.launchDate &&
        it->second.bundleID == app.bundleIdentifier) {
        const TrackedApp gone = it->second;
        m_tracked.erase(it);
        if (gone.quitAsked && monotonicNow() - gone.quitAsked->at < kQuitAnswerWindow) {
            if (gone.quitAsked->reported) {
                log(gone, AutoQuitEvent::Kind::quitAfterDelay, QStringLiteral("It quit after all, after Vantrel had asked it to."));
            } else {
                auto reason = m_quitReasons.find(app.pid);
                log(gone, AutoQuitEvent::Kind::quit,
                    reason != m_quitReasons.end() ? reason->second : QStringLiteral("Unused for its rule's time."));
            }
        }
    }
    m_quitReasons.erase(app.pid);
}

void AutoQuitStore::log(const TrackedApp& app, AutoQuitEvent::Kind kind, const QString& reason) {
    m_log.append({newIdentifier(), wallNow(), app.bundleID, app.name, kind, reason, app.pid, app.launchDate});
    publishEvents();
}

void AutoQuitStore::publishEvents() {
    m_events = m_log.events;
    Q_EMIT changed();
}

// ---- show again

std::optional<WorkspaceApp> AutoQuitStore::runningApp(const AutoQuitEvent& event) const {
    if (!event.pid || !m_deps.workspace) return std::nullopt;
    const auto running = m_deps.workspace->workspaceApp(*event.pid);
    if (!running || running->terminated || running->bundleIdentifier != event.bundleID || running->launchDate != event.launchDate) {
        return std::nullopt;
    }
    return running;
}

bool AutoQuitStore::canShowAgain(const AutoQuitEvent& event) const {
    if (event.kind != AutoQuitEvent::Kind::hidden) return false;
    const auto running = runningApp(event);
    return running && running->hidden;
}

void AutoQuitStore::showAgain(const AutoQuitEvent& event) {
    const auto running = runningApp(event);
    if (!running || !running->hidden) return;
    // Logged only when the system took the request.
    if (!m_deps.workspace->unhideApp(running->pid)) return;
    if (auto it = m_tracked.find(running->pid); it != m_tracked.end()) {
        log(it->second, AutoQuitEvent::Kind::shownAgain, QStringLiteral("Shown again from Auto Quit's activity list."));
    }
}

// ---- links

void AutoQuitStore::handleLink(const QString& link) {
    const QUrl url(link);
    QStringList components;
    for (const QString& part : url.path().split(QLatin1Char('/')))
        if (!part.isEmpty()) components << part;
    const QUrlQuery query(url);
    const QString first = components.value(0);
    if (first == QLatin1String("pause")) {
        bool ok = false;
        const qint64 minutes = query.queryItemValue(QStringLiteral("minutes")).toLongLong(&ok);
        pause(ok ? std::optional<std::int64_t>(minutes) : std::nullopt);
    } else if (first == QLatin1String("resume")) {
        resume();
    } else if (first == QLatin1String("on") || first == QLatin1String("off")) {
        editSettings([&](AutoQuitSettings& s) { s.isOn = first == QLatin1String("on"); });
    } else if (first == QLatin1String("profile")) {
        QString name = query.hasQueryItem(QStringLiteral("name")) ? query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded)
                                                                 : components.value(1);
        for (const auto& p : m_settings.profiles) {
            if (QString::compare(p.name, name, Qt::CaseInsensitive) == 0) {
                selectProfile(p.id);
                return;
            }
        }
    } else {
        openPage();
    }
}

// ---- login item and Accessibility

LoginItemStatus AutoQuitStore::loginItemStatus() const {
    if (loginItemStatusOverride) return loginItemStatusOverride();
    if (!m_deps.loginItems) return LoginItemStatus::notFound;
    return m_deps.loginItems->isRegistered() ? LoginItemStatus::enabled : LoginItemStatus::notRegistered;
}

void AutoQuitStore::openAtLogin() {
    if (m_deps.loginItems) (void)LoginItem(*m_deps.loginItems).setEnabled(true);
    Q_EMIT changed();
}

void AutoQuitStore::openLoginItemsSettings() {
    if (m_deps.permissions) m_deps.permissions->openSettingsPane(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.LoginItems-Settings.extension")));
}

bool AutoQuitStore::isAccessibilityTrusted() const { return m_deps.permissions && m_deps.permissions->isAccessibilityTrusted(); }

void AutoQuitStore::requestAccessibility() {
    if (m_deps.permissions) m_deps.permissions->requestPostEventAccess();
}

void AutoQuitStore::openAccessibilitySettings() {
    if (m_deps.permissions) {
        m_deps.permissions->openSettingsPane(QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility")));
    }
}

bool AutoQuitStore::audioCheckSupported() const { return m_deps.sources.audio && m_deps.sources.audio->supported(); }

} // namespace vantrel
