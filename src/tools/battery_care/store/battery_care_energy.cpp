// The store's energy groups and their actions (pause, resume, watch, quit),
// the agents it follows, the user's iPhones and iPads, and the removal of an
// older helper.

#include "tools/battery_care/store/battery_care_store.h"

#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/core/user_defaults.h"
#include "platform/process/proc_folder.h"
#include "tools/battery_care/services/process_control.h"

#include <QCoreApplication>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <csignal>

namespace vantrel {

namespace {
constexpr const char* kRemovingLegacyOnly = "batteryCare.removingLegacyOnly";
constexpr double kResampleDelay = 1.5;
constexpr double kLegacyAlertDelay = 3.0;
constexpr double kLegacyWatchPeriod = 5.0;
constexpr int kFullFactsEvery = 20;

// The battery's full energy in watt-hours; a voltage below 10 V counts as 10 V.
double fullEnergy(const BatteryState& s) { return s.maxCapacity * std::max(s.voltage, 10.0) / 1000.0; }
} // namespace

void BatteryCareStore::startEnergyAndLegacy(bool hasBattery) {
    if (!m_deps.ownPid) m_deps.ownPid = QCoreApplication::applicationPid();
    if (!m_deps.measureGroups && m_deps.power) {
        m_procFolder = std::make_unique<ProcFolder>(m_deps.processFolder);
        if (m_deps.loop) m_meter = std::make_unique<EnergyMeter>(*m_deps.power, *m_procFolder, m_deps.loop->clock());
    }
    std::weak_ptr<BatteryCareStore*> weak = m_self;
    if (m_deps.mobile.makeWatcher)
        m_deviceWatch = m_deps.mobile.makeWatcher([weak](std::vector<MobileBattery> list) {
            if (auto s = weak.lock()) (*s)->setDevices(std::move(list));
        });
    if (!m_deps.loop) return;
    if (m_legacy)
        m_deps.loop->after(kLegacyAlertDelay, [weak, hasBattery] {
            if (auto s = weak.lock()) (*s)->showLegacyHelperAlert(hasBattery, (*s)->m_deps.atLeastMacOS15);
        });
    if (m_deps.defaults && m_deps.defaults->value(QString::fromLatin1(kRemovingLegacyOnly)).toBool()) watchLegacyRemoval();
}

bool BatteryCareStore::devicesAvailable() const { return m_deps.mobile.isAvailable && m_deps.mobile.isAvailable(); }

double BatteryCareStore::agentClockNow() const { return m_deps.loop ? m_deps.loop->clock().uptime() : 0; }

void BatteryCareStore::setDevices(std::vector<MobileBattery> devices) { set(m_devices, devices); }

void BatteryCareStore::sampleEnergy() {
    const double at = agentClockNow();
    const double elapsed = m_lastEnergySample > 0 ? at - m_lastEnergySample : 0;
    m_lastEnergySample = at;
    std::vector<EnergyGroup> next;
    if (m_deps.measureGroups) {
        next = m_deps.measureGroups();
    } else if (m_meter && m_procFolder) {
        const auto watts = m_meter->sample();
        if (!watts.empty()) {
            // Known processes keep their facts; a full read now and then catches new parents.
            std::vector<std::int32_t> fresh;
            std::map<std::int32_t, energy::ProcessFacts> facts;
            const bool full = m_factsAge++ % kFullFactsEvery == 0;
            for (const auto& [pid, w] : watts) {
                const auto known = m_facts.find(pid);
                if (!full && known != m_facts.end()) facts.emplace(pid, known->second);
                else fresh.push_back(pid);
            }
            energy::FactsCache none;
            facts.merge(energy::gatherFacts(fresh, none, *m_procFolder));
            m_facts = facts;
            next = energy::groups(watts, facts);
        }
    }
    // Nothing could be read: the agents stay as they were rather than all seeming to end.
    if (next.empty()) return;
    const bool wasWorking = !m_agents.workingSessions().empty();
    AgentTracker agents = m_agents;
    agents.update(next, at, elapsed);
    const bool agentsChanged = agents.sessions != m_agents.sessions || !agents.finished.empty();
    m_agents = std::move(agents);
    if (next != m_groups || agentsChanged) {
        if (next != m_groups) m_groups = std::move(next);
        m_changePending = false; // this announcement carries the reading too
        Q_EMIT changed();
    }
    // The interval follows the agents; this tick is already under way.
    if (wasWorking != !m_agents.workingSessions().empty()) restartSampler(false);

    if (m_agents.finished.empty()) return;
    const bool tells = tellsWhenAgentsFinish ? tellsWhenAgentsFinish() : m_settings.agentFinishedAlert;
    if (!tells) return;
    const double capacity = m_state ? fullEnergy(*m_state) : 0;
    for (const AgentSession& a : m_agents.finished) {
        // Keep Awake tells of Claude Code itself, from its transcripts.
        if (a.kind == AgentKind::claudeCode) continue;
        // A paused agent went quiet because it was stopped, not because it finished.
        if (a.isPaused) continue;
        const double share = capacity > 0 ? a.joules / 3600.0 / capacity * 100.0 : 0;
        QString body = QStringLiteral("After ") + durationText(at - a.startedAt);
        if (share >= 1) body += QStringLiteral(", using %1% of the battery.").arg(qint64(std::round(share)));
        else body += QLatin1Char('.');
        notice(QStringLiteral("agent.") + QString::number(a.id), groupName(a.kind) + QStringLiteral(" finished"), body);
    }
}

void BatteryCareStore::guardAgents() {
    if (!m_state) return;
    const BatteryState& s = *m_state;
    if (s.isPluggedIn && !m_guardPaused.empty()) {
        const std::vector<std::int32_t> stopped = std::move(m_guardPaused);
        m_guardPaused.clear();
        for (std::int32_t pid : stopped) signal(pid, SIGCONT);
        auto touches = [&stopped](const std::vector<std::int32_t>& pids) {
            return std::any_of(pids.begin(), pids.end(), [&stopped](std::int32_t p) {
                return std::find(stopped.begin(), stopped.end(), p) != stopped.end();
            });
        };
        for (auto it = m_paused.begin(); it != m_paused.end();) {
            if (!touches(it->second)) {
                ++it;
                continue;
            }
            m_pauseTimers.erase(it->first);
            it = m_paused.erase(it);
        }
        for (auto& [id, session] : m_agents.sessions)
            if (std::find(stopped.begin(), stopped.end(), id) != stopped.end()) session.isPaused = false;
        Q_EMIT changed();
        notice(QStringLiteral("resumed"), QStringLiteral("Agents carry on"),
               QStringLiteral("Your Mac is plugged in, so paused agents are working again."));
    }
    const bool low = !s.isPluggedIn && s.percent <= m_settings.guardPercent;
    const std::vector<AgentSession> working = m_agents.workingSessions();
    switch (m_settings.lowBatteryGuard) {
    case BatteryCareSettings::LowBatteryGuard::off: return;
    case BatteryCareSettings::LowBatteryGuard::tell:
        latchedNotice(QStringLiteral("guard"), low && !working.empty(),
                      working.empty() ? QString()
                                      : groupName(working.front().kind) + QStringLiteral(" is working on %1% battery").arg(s.percent),
                      QStringLiteral("Plug in to keep it going."));
        return;
    case BatteryCareSettings::LowBatteryGuard::pause: break;
    }
    if (!low || !m_guardPaused.empty() || working.empty()) return;
    QStringList names;
    for (const AgentSession& a : working) {
        std::vector<std::int32_t> stopped;
        for (std::int32_t pid : a.pids) {
            // This app and pids of 1 or less are never stopped (see signal()).
            if (pid <= 1 || pid == std::int32_t(m_deps.ownPid)) continue;
            signal(pid, SIGSTOP);
            stopped.push_back(pid);
            m_guardPaused.push_back(pid);
        }
        m_paused[QStringLiteral("agent.") + rawValue(a.kind) + QLatin1Char('.') + QString::number(a.id)] = stopped;
        if (auto it = m_agents.sessions.find(a.id); it != m_agents.sessions.end()) it->second.isPaused = true;
        names.push_back(groupName(a.kind));
    }
    Q_EMIT changed();
    notice(QStringLiteral("paused"), QStringLiteral("Paused ") + names.join(QStringLiteral(", ")),
           QStringLiteral("The battery is at %1%. It carries on when you plug in.").arg(s.percent));
}

void BatteryCareStore::signal(std::int32_t pid, int sig) {
    // A paused app could never resume itself; init and kernel ids are never ours to stop.
    if (pid <= 1 || pid == m_deps.ownPid) return;
    if (m_deps.signalProcess) m_deps.signalProcess(pid, sig);
    else ::kill(pid_t(pid), sig);
}

bool BatteryCareStore::canPause(const EnergyGroup& group) const {
    if (group.kind == EnergyGroup::Kind::system) return false;
    return std::find(group.pids.begin(), group.pids.end(), std::int32_t(m_deps.ownPid)) == group.pids.end();
}

void BatteryCareStore::pause(const EnergyGroup& group, double minutes, bool untilResumed) {
    if (!canPause(group)) return;
    for (std::int32_t pid : group.pids) signal(pid, SIGSTOP);
    m_paused[group.id] = group.pids;
    if (group.kind == EnergyGroup::Kind::agent && !group.rootPIDs.empty()) {
        auto it = m_agents.sessions.find(group.rootPIDs.front());
        if (it != m_agents.sessions.end()) it->second.isPaused = true;
    }
    // A later pause replaces the earlier one's resume: a timed resume ends only its own pause.
    m_pauseTimers.erase(group.id);
    if (!untilResumed && m_deps.loop) {
        auto timer = std::make_unique<ScopedTimer>();
        std::weak_ptr<BatteryCareStore*> weak = m_self;
        const QString id = group.id;
        timer->after(*m_deps.loop, minutes * 60.0, [weak, id] {
            if (auto s = weak.lock()) (*s)->resume(id);
        });
        m_pauseTimers[group.id] = std::move(timer);
    }
    Q_EMIT changed();
}

void BatteryCareStore::resume(const QString& id) {
    const auto it = m_paused.find(id);
    if (it == m_paused.end()) return;
    const std::vector<std::int32_t> pids = it->second;
    m_paused.erase(it);
    // Not erased from inside its own firing: the timer object outlives this call.
    if (auto t = m_pauseTimers.find(id); t != m_pauseTimers.end()) t->second->reset();
    for (std::int32_t pid : pids) signal(pid, SIGCONT);
    for (std::int32_t pid : pids)
        if (auto s = m_agents.sessions.find(pid); s != m_agents.sessions.end()) s->second.isPaused = false;
    Q_EMIT changed();
}

void BatteryCareStore::toggleWatching(const EnergyGroup& group) {
    BatteryCareSettings next = m_settings;
    if (next.favourites.contains(group.name)) next.favourites.removeAll(group.name);
    else next.favourites.append(group.name);
    setSettings(next);
}

std::optional<int> BatteryCareStore::minutesGained(const EnergyGroup& group) const {
    if (!m_state || m_state->isPluggedIn) return std::nullopt;
    if (!(group.watts > 0.3)) return std::nullopt;
    double total = 0;
    for (const EnergyGroup& g : m_groups) total += g.watts;
    const double draw = std::max(m_state->macWatts(), total);
    if (!(draw > group.watts + 0.5)) return std::nullopt;
    const double left = m_state->hardwarePercent * fullEnergy(*m_state) / 100.0;
    const double gain = std::round(left / (draw - group.watts) * 60.0 - left / draw * 60.0);
    if (!std::isfinite(gain) || gain < 1) return std::nullopt;
    return int(gain);
}

void BatteryCareStore::resampleAfterQuit() {
    if (!m_deps.loop) return;
    std::weak_ptr<BatteryCareStore*> weak = m_self;
    m_resample.after(*m_deps.loop, kResampleDelay, [weak] {
        if (auto s = weak.lock()) (*s)->sampleTick();
    });
}

void BatteryCareStore::quitGroup(const EnergyGroup& group) {
    EnergyGroupQuitter quitter;
    quitter.workspace = m_deps.workspace;
    quitter.processes = m_deps.processes;
    quitter.ownPid = m_deps.ownPid;
    std::weak_ptr<BatteryCareStore*> weak = m_self;
    quitter.terminate = [weak](std::int32_t pid) {
        if (auto s = weak.lock()) (*s)->signal(pid, SIGTERM);
    };
    quitter.quit(group);
}

int BatteryCareStore::ask(const AlertRequest& request) {
    if (!m_deps.alerts) return std::max<int>(int(request.buttons.size()) - 1, 0);
    return m_deps.alerts->runModal(request);
}

// --- the older helper ---------------------------------------------------------

void BatteryCareStore::showLegacyHelperAlert(bool hasBattery, bool atLeastMacOS15) {
    if (!m_legacy) return;
    const bool missing = m_legacy->programIsMissing;
    AlertRequest request;
    request.style = missing ? AlertStyle::critical : AlertStyle::warning;
    request.messageText = QStringLiteral("An old Vantrel helper is still installed");
    QString text = missing ? QStringLiteral("It points to a Vantrel that's no longer there, so anything put in its place would run "
                                            "with full control of your Mac. ")
                           : QStringLiteral("An earlier Vantrel installed it in a way macOS can't protect. ");
    text += QStringLiteral("To remove it, Vantrel adds its new helper, which an administrator allows in System Settings \u203A ");
    text += atLeastMacOS15 ? QStringLiteral("General \u203A Login Items & Extensions") : QStringLiteral("General \u203A Login Items");
    text += QStringLiteral("; the new helper then removes the old one.");
    if (!hasBattery) text += QStringLiteral(" On this Mac, Vantrel then offers to remove the new helper too.");
    request.informativeText = text;
    request.buttons = {hasBattery ? QStringLiteral("Replace It\u2026") : QStringLiteral("Remove It\u2026"), QStringLiteral("Later")};
    if (!m_deps.alerts || m_deps.alerts->runModal(request) != 0) return;
    if (hasBattery) return pushSettingsWhenAllowed();
    if (m_deps.defaults) m_deps.defaults->setValue(QString::fromLatin1(kRemovingLegacyOnly), true);
    pushSettingsWhenAllowed();
    watchLegacyRemoval();
}

void BatteryCareStore::watchLegacyRemoval() {
    if (!m_deps.loop) return;
    std::weak_ptr<BatteryCareStore*> weak = m_self;
    m_legacyWatch.every(*m_deps.loop, kLegacyWatchPeriod, [weak] {
        if (auto s = weak.lock()) (*s)->checkLegacyRemoval();
    });
}

void BatteryCareStore::checkLegacyRemoval() {
    if (!m_deps.defaults || !m_deps.defaults->value(QString::fromLatin1(kRemovingLegacyOnly)).toBool()) {
        m_legacyWatch.reset();
        return;
    }
    refreshInstallState();
    if (m_helperState != InstallState::installed || !m_deps.service ||
        BatteryHelperClient::legacyHelperInstalled(*m_deps.service))
        return;
    m_legacyWatch.reset();
    m_deps.defaults->setValue(QString::fromLatin1(kRemovingLegacyOnly), false);
    offerNewHelperRemoval();
}

void BatteryCareStore::offerNewHelperRemoval() {
    AlertRequest request;
    request.style = AlertStyle::warning;
    request.messageText = QStringLiteral("The old Vantrel helper has been removed");
    request.informativeText = QStringLiteral("The new helper removed it. This Mac doesn't use Battery Care, so you can remove the new "
                                             "helper too (an administrator approves it).");
    request.buttons = {QStringLiteral("Remove New Helper\u2026"), QStringLiteral("Keep It")};
    if (!m_deps.alerts || m_deps.alerts->runModal(request) != 0 || !m_deps.loop) return;
    std::weak_ptr<BatteryCareStore*> weak = m_self;
    m_deps.loop->post([weak] {
        if (auto s = weak.lock()) (*s)->removeHelper();
    });
}

} // namespace vantrel
