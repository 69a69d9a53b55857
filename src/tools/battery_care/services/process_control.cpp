#include "tools/battery_care/services/process_control.h"

#include "platform/power/power_sources.h"
#include "platform/process/process_runner.h"
#include "platform/windows/workspace.h"

namespace vantrel {

namespace {
void quitApps(const Workspace* workspace, const char* bundleIdentifier) {
    if (!workspace) return;
    for (const WorkspaceApp& app : workspace->workspaceApps())
        if (app.bundleIdentifier == QLatin1String(bundleIdentifier)) const_cast<Workspace*>(workspace)->requestQuit(app.pid);
}
} // namespace

void EnergyGroupQuitter::quit(const EnergyGroup& group) const {
    if (group.kind == EnergyGroup::Kind::system) return;
    if (group.kind == EnergyGroup::Kind::drain && group.drain == DrainKind::docker) return quitApps(workspace, "com.docker.docker");
    if (group.kind == EnergyGroup::Kind::drain && group.drain == DrainKind::simulator) {
        if (processes) {
            ProcessRequest shutdown;
            shutdown.program = QStringLiteral("/usr/bin/xcrun");
            shutdown.arguments = {QStringLiteral("simctl"), QStringLiteral("shutdown"), QStringLiteral("all")};
            processes->start(shutdown, [](const ProcessResult&) {}); // not waited for; a failure is ignored
        }
        return quitApps(workspace, "com.apple.iphonesimulator");
    }
    // Only real, foreign processes: a pid of 0, 1 or below, or our own, is never signalled.
    std::vector<std::int32_t> roots;
    for (std::int32_t pid : group.rootPIDs)
        if (pid > 1 && pid != ownPid) roots.push_back(pid);
    std::vector<std::int32_t> apps;
    if (workspace)
        for (std::int32_t pid : roots)
            if (workspace->workspaceApp(pid)) apps.push_back(pid);
    if (!apps.empty()) {
        for (std::int32_t pid : apps) workspace->requestQuit(pid);
        return;
    }
    if (terminate)
        for (std::int32_t pid : roots) terminate(pid);
}

AwakeHolds::~AwakeHolds() {
    for (const auto& [key, id] : m_holds) m_power.releaseAssertion(id);
}

void AwakeHolds::hold(const QString& key, const QString& reason, std::optional<double> minutes) {
    if (!m_holds.contains(key))
        if (const auto id = m_power.createAssertion(QStringLiteral("PreventUserIdleSystemSleep"), 255, reason)) m_holds[key] = *id;
    m_timers.erase(key);
    if (!minutes) return;
    auto timer = std::make_unique<ScopedTimer>();
    timer->after(m_loop, *minutes * 60, [this, key] { release(key); }); // the timer dies with this object
    m_timers[key] = std::move(timer);
}

void AwakeHolds::release(const QString& key) {
    if (const auto it = m_holds.find(key); it != m_holds.end()) {
        m_power.releaseAssertion(it->second);
        m_holds.erase(it);
    }
    m_timers.erase(key);
}

void BatteryNotifier::fire(const QString& key, const QString& title, const QString& body) {
    if (m_latched.insert(key).second && m_post) m_post(key, title, body);
}

} // namespace vantrel
