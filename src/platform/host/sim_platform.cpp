#include "platform/host/sim_platform.h"

#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/single_instance.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/xdg_places.h"
#include "platform/process/process_runner.h"
#include "platform/process/sim_processes.h"
#include "platform/devices/bluetooth_report.h"
#include "platform/devices/sim_hid_registry.h"
#include "platform/devices/sim_session_events.h"
#include "platform/devices/sim_update_framework.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_input.h"
#include "platform/metadata/file_metadata_index.h"
#include "platform/metadata/indexed_metadata_service.h"
#include "platform/metadata/metadata_tools.h"
#include "platform/metadata/simulated_picture_recognition.h"
#include "platform/notifications/sim_notification_center.h"
#include "platform/power/sim_power_sources.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/sim/sim_mac.h"
#include "platform/system/code_signatures.h"
#include "platform/system/folder_access.h"
#include "platform/system/login_item_service.h"
#include "platform/windows/sim_windows.h"

#include <QCoreApplication>
#include <nlohmann/json.hpp>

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

    m_permissions = SimSystemPermissions::fromScenario(m_mac->section("permissions"));
    m_platform.permissions = m_permissions.get();
    m_input = std::make_unique<SimInput>(m_loop, SimInput::stateOf(*m_mac), m_permissions.get());
    m_input->fill(m_platform);
    m_notifications = std::make_unique<SimNotificationCenter>();
    m_platform.notifications = m_notifications.get();

    // The search index has no roots until a search asks for a folder.
    m_metadataIndex = std::make_unique<FileMetadataIndex>();
    m_metadata = std::make_unique<IndexedMetadataService>(*m_metadataIndex, m_loop);
    m_metadata->setGatherLimit(72);
    m_pictureRecognition = std::make_unique<SimulatedPictureRecognition>(m_mac->section("pictures"));
    m_platform.metadata = m_metadata.get();
    m_platform.pictureRecognition = m_pictureRecognition.get();
    MetadataTools::install(*m_processes, *m_metadataIndex);

    m_power = std::make_unique<SimPowerSources>(*m_mac);
    m_platform.power = m_power.get();

    m_displays = std::make_unique<SimDisplays>(m_loop, m_mac->scenario());
    m_windows = std::make_unique<SimWindows>(m_loop, m_displays.get(), m_mac->scenario());
    m_platform.displays = m_displays.get();
    m_platform.windowServer = m_windows.get();
    m_platform.accessibility = m_windows.get();
    m_platform.workspace = m_windows.get();
    m_simProcesses = std::make_unique<SimProcesses>(m_mac->scenario());
    m_platform.processTable = m_simProcesses.get();
    m_platform.audioProcesses = m_simProcesses.get();

    m_hid = std::make_unique<SimHidRegistry>(m_mac->section("hidDevices"));
    m_hid->setListenAccessCheck([permissions = m_permissions.get()] { return permissions->preflightListenEvent(); });
    installBluetoothProfilerStandIn(*m_processes, m_mac->section("bluetooth"));
    m_bluetooth = std::make_unique<ProfilerBluetoothReport>(*m_processes);
    m_session = std::make_unique<SimSessionEvents>();
    if (const auto& session = m_mac->section("session"); session.is_object()) {
        if (auto it = session.find("screenLocked"); it != session.end() && it->is_boolean()) m_session->setScreenLocked(it->get<bool>());
    }
    m_updates = std::make_unique<SimUpdateFramework>(m_loop);
    m_platform.hidRegistry = m_hid.get();
    m_platform.bluetoothReport = m_bluetooth.get();
    m_platform.sessionEvents = m_session.get();
    m_platform.updateFramework = m_updates.get();

    m_loginItems = std::make_unique<XdgAutostartLoginItems>(XdgAutostartLoginItems::defaultAutostartFolder(),
                                                            QCoreApplication::applicationFilePath());
    m_folderAccess = std::make_unique<SimFolderAccess>(FullDiskAccessState::fromScenario(m_mac->section("fullDiskAccess")),
                                                       m_places.get());
    m_codeSignatures = std::make_unique<SimCodeSignatures>(m_mac->section("codeSignatures"), m_places.get());
    m_platform.loginItems = m_loginItems.get();
    m_platform.folderAccess = m_folderAccess.get();
    m_platform.codeSignatures = m_codeSignatures.get();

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

namespace vantrel {

double SimPlatform::timeScale() const {
    // Scenario "clock": {"rate": N}: the simulated Mac's clock runs N times
    // faster than the wall clock (scripted runs of long timings).
    const auto& clock = m_mac->section("clock");
    if (!clock.is_object()) return 1.0;
    auto it = clock.find("rate");
    if (it == clock.end() || !it->is_number()) return 1.0;
    const double rate = it->get<double>();
    return rate >= 1.0 && rate <= 1000.0 ? rate : 1.0;
}

} // namespace vantrel
