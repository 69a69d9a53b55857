#include "platform/host/sim_platform.h"

#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/single_instance.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/xdg_places.h"
#include "platform/process/process_runner.h"
#include "platform/sim/sim_mac.h"

namespace vantrel {

SimPlatform::SimPlatform(MainLoop& loop, QString bundleIdentifier, QString* problem)
    : m_loop(loop), m_bundleIdentifier(std::move(bundleIdentifier)) {
    m_mac = SimMac::load(problem);
    m_places = std::make_unique<XdgPlaces>(m_mac->root());
    m_running = std::make_unique<RunningApplications>(m_places->path(Place::runtime));
    m_alerts = makeAlerts();
    m_processes = std::make_unique<ProcessRunner>(&m_loop);
    m_defaults = std::make_unique<PlistUserDefaults>(PlistUserDefaults::defaultPath(m_bundleIdentifier), &m_loop);

    m_platform.loop = &m_loop;
    m_platform.defaults = m_defaults.get();
    m_platform.places = m_places.get();
    m_platform.simMac = m_mac.get();
    m_platform.processes = m_processes.get();
    m_platform.runningApplications = m_running.get();
    m_platform.alerts = m_alerts.get();

    // After start-up: a handful of folders, created only when missing.
    m_loop.post([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.expired()) m_mac->seed(*m_places);
    });
}

SimPlatform::~SimPlatform() {
    m_alive.reset();
    m_defaults->synchronize();
    m_defaults.reset();
    m_processes.reset();
    m_presence.reset();
}

void SimPlatform::setAlerts(std::unique_ptr<Alerts> alerts) {
    if (!alerts) return;
    m_alerts = std::move(alerts);
    m_platform.alerts = m_alerts.get();
}

bool SimPlatform::ensureSingleInstance() {
    SingleInstanceCheck check;
    check.bundleIdentifier = m_bundleIdentifier;
    check.applications = m_running.get();
    check.clock = &m_loop.clock();
    check.runLoopFor = [this](double seconds) { runMainLoopFor(m_loop, seconds); };
    check.alerts = m_alerts.get();
    return vantrel::ensureSingleInstance(check);
}

PresenceServer* SimPlatform::announcePresence(std::function<void()> onTerminate) {
    if (!m_presence) m_presence = std::make_unique<PresenceServer>(m_running->presenceFolder(m_bundleIdentifier), m_loop);
    m_presence->setTerminateHandler(std::move(onTerminate));
    if (!m_presence->listen()) return nullptr;
    return m_presence.get();
}

} // namespace vantrel
