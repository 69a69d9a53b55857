#include "platform/host/host_platform.h"

#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/apps/open_stand_in.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/single_instance.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/xdg_places.h"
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
#include "platform/permissions/sim_system_permissions.h"
#include "platform/power/sim_power_sources.h"
#include "platform/process/process_runner.h"
#include "platform/process/responsible_process.h"
#include "platform/sim/sim_mac.h"
#include "platform/sim/sim_system_profile.h"
#include "platform/system/code_signatures.h"
#include "platform/system/folder_access.h"
#include "platform/system/login_item_service.h"
#include "platform/system/volumes.h"
#include "platform/files/trash.h"
#include "platform/windows/sim_windows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace vantrel {

BackendChoice chooseBackend(const QString& simVariable, const QString& display) {
    if (!simVariable.isEmpty()) {
        const QString what = simVariable == QLatin1String("default") ? QStringLiteral("the built-in scenario")
                                                                      : QStringLiteral("scenario %1").arg(simVariable);
        return {Backend::simulated, QStringLiteral("VANTREL_SIM asks for the simulated Mac (%1)").arg(what)};
    }
    if (!display.isEmpty()) return {Backend::desktop, QStringLiteral("X11 display %1").arg(display)};
    return {Backend::simulated, QStringLiteral("no X11 display: the simulated Mac")};
}

BackendChoice chooseBackend() { return chooseBackend(qEnvironmentVariable("VANTREL_SIM"), qEnvironmentVariable("DISPLAY")); }

// Owned facilities; the presence server is declared first so it goes last.
struct HostPlatform::Parts {
    std::unique_ptr<PresenceServer> presence;
    std::unique_ptr<SimMac> mac;
    std::unique_ptr<XdgPlaces> places;
    std::unique_ptr<RunningApplications> running;
    std::unique_ptr<Alerts> alerts;
    std::unique_ptr<ProcessRunner> processes;
    std::unique_ptr<PlistUserDefaults> defaults;
    std::unique_ptr<SimSystemPermissions> permissions;
    std::unique_ptr<SimInput> input;
    std::unique_ptr<SimNotificationCenter> notifications;
    std::unique_ptr<FileMetadataIndex> metadataIndex;
    std::unique_ptr<IndexedMetadataService> metadata;
    std::unique_ptr<SimulatedPictureRecognition> pictureRecognition;
    std::unique_ptr<SimPowerSources> power;
    std::unique_ptr<SimDisplays> displays;
    std::unique_ptr<SimWindows> windows;
    std::unique_ptr<SimHidRegistry> hid;
    std::unique_ptr<ProfilerBluetoothReport> bluetooth;
    std::unique_ptr<SimSessionEvents> session;
    std::unique_ptr<SimUpdateFramework> updates;
    std::unique_ptr<XdgAutostartLoginItems> loginItems;
    std::unique_ptr<SimFolderAccess> folderAccess;
    std::unique_ptr<Volumes> volumes;
    std::unique_ptr<Trash> trash;
    std::unique_ptr<SimCodeSignatures> codeSignatures;
    std::unique_ptr<ResponsibleProcess> responsible;
    std::unique_ptr<SimSystemProfile> systemProfile;
};

namespace {

// Until the desktop backends land, the desktop choice runs these facilities
// on the simulated Mac; the log says so.
QString simulatedFor(Backend backend) {
    return backend == Backend::simulated ? QStringLiteral("simulated Mac")
                                         : QStringLiteral("simulated Mac (no desktop backend yet)");
}

} // namespace

HostPlatform::HostPlatform(PlatformRole role, MainLoop* loop, Options options)
    : m_role(role), m_loop(loop), m_bundleIdentifier(std::move(options.bundleIdentifier)),
      m_log(std::move(options.log)), m_parts(std::make_unique<Parts>()) {
    const BackendChoice choice = options.backend ? BackendChoice{*options.backend, QStringLiteral("chosen by the caller")}
                                                 : chooseBackend();
    m_backend = choice.backend;
    if (m_log) {
        m_log(QStringLiteral("platform: %1 (%2)")
                  .arg(m_backend == Backend::desktop ? QStringLiteral("desktop") : QStringLiteral("simulated Mac"),
                       choice.reason));
    }
    // The scenario also stands behind every facility the desktop can't give yet.
    m_parts->mac = SimMac::load(options.problem);
    m_platform.loop = m_loop;

    installCore();
    if (m_role != PlatformRole::linkHandOver) installPower();
    if (m_role == PlatformRole::app) {
        installPermissionsAndInput();
        installNotifications();
        installSearch();
        installScreensAndWindows();
        installDevices();
        installSystem();
        installProcesses();
        installMachineFacts();
        // After start-up: a handful of folders, created only when missing.
        if (m_loop) {
            m_loop->post([this, alive = std::weak_ptr<bool>(m_alive)] {
                if (!alive.expired()) m_parts->mac->seed(*m_parts->places);
            });
        }
    }
}

HostPlatform::~HostPlatform() {
    m_alive.reset();
    if (m_parts->defaults) m_parts->defaults->synchronize();
    m_parts->defaults.reset();
    m_parts->processes.reset();
    m_parts->presence.reset();
}

void HostPlatform::report(const QString& facility, const QString& backend) const {
    if (m_log) m_log(QStringLiteral("platform: %1: %2").arg(facility, backend));
}

void HostPlatform::installCore() {
    Parts& p = *m_parts;
    // Mac places with no Linux counterpart live in the simulated Mac's folder tree.
    p.places = std::make_unique<XdgPlaces>(p.mac->root());
    p.running = std::make_unique<RunningApplications>(p.places->path(Place::runtime));
    p.processes = std::make_unique<ProcessRunner>(m_loop);
    m_platform.places = p.places.get();
    m_platform.runningApplications = p.running.get();
    m_platform.processes = p.processes.get();
    report(QStringLiteral("places"), QStringLiteral("XDG folders, Mac-only places under %1").arg(p.mac->root()));
    report(QStringLiteral("running copies"), QStringLiteral("presence sockets"));
    if (m_role == PlatformRole::commandLine || m_role == PlatformRole::linkHandOver) {
        installOpenStandIn(*p.processes, LinkHandOver::standard(p.places->path(Place::runtime), m_bundleIdentifier));
        report(QStringLiteral("processes"), QStringLiteral("child processes, `open` hands links to the running app"));
    } else {
        report(QStringLiteral("processes"), QStringLiteral("child processes"));
    }
    if (m_role != PlatformRole::app) return;
    p.alerts = makeAlerts();
    p.defaults = std::make_unique<PlistUserDefaults>(PlistUserDefaults::defaultPath(m_bundleIdentifier), m_loop);
    m_platform.alerts = p.alerts.get();
    m_platform.defaults = p.defaults.get();
    report(QStringLiteral("alerts"), QStringLiteral("Qt dialogs"));
    report(QStringLiteral("defaults"), QStringLiteral("property list %1").arg(p.defaults->filePath()));
}

void HostPlatform::installPermissionsAndInput() {
    Parts& p = *m_parts;
    p.permissions = SimSystemPermissions::fromScenario(p.mac->section("permissions"));
    m_platform.permissions = p.permissions.get();
    p.input = std::make_unique<SimInput>(*m_loop, SimInput::stateOf(*p.mac), p.permissions.get());
    p.input->fill(m_platform);
    report(QStringLiteral("privacy permissions"), simulatedFor(m_backend));
    report(QStringLiteral("hot keys, event taps and keyboard layouts"), simulatedFor(m_backend));
}

void HostPlatform::installNotifications() {
    m_parts->notifications = std::make_unique<SimNotificationCenter>();
    m_platform.notifications = m_parts->notifications.get();
    report(QStringLiteral("notifications"), simulatedFor(m_backend));
}

void HostPlatform::installSearch() {
    Parts& p = *m_parts;
    // The search index has no roots until a search asks for a folder.
    p.metadataIndex = std::make_unique<FileMetadataIndex>();
    p.metadata = std::make_unique<IndexedMetadataService>(*p.metadataIndex, *m_loop);
    p.metadata->setGatherLimit(72);
    p.pictureRecognition = std::make_unique<SimulatedPictureRecognition>(p.mac->section("pictures"));
    m_platform.metadata = p.metadata.get();
    m_platform.pictureRecognition = p.pictureRecognition.get();
    MetadataTools::install(*p.processes, *p.metadataIndex);
    report(QStringLiteral("file search"), QStringLiteral("own file index"));
    report(QStringLiteral("picture text"), simulatedFor(m_backend));
}

void HostPlatform::installPower() {
    m_parts->power = std::make_unique<SimPowerSources>(*m_parts->mac);
    m_platform.power = m_parts->power.get();
    report(QStringLiteral("power sources"), simulatedFor(m_backend));
}

void HostPlatform::installScreensAndWindows() {
    Parts& p = *m_parts;
    p.displays = std::make_unique<SimDisplays>(*m_loop, p.mac->scenario());
    p.windows = std::make_unique<SimWindows>(*m_loop, p.displays.get(), p.mac->scenario());
    m_platform.displays = p.displays.get();
    m_platform.windowServer = p.windows.get();
    m_platform.accessibility = p.windows.get();
    report(QStringLiteral("displays"), simulatedFor(m_backend));
    report(QStringLiteral("windows and apps"), simulatedFor(m_backend));
}

void HostPlatform::installDevices() {
    Parts& p = *m_parts;
    p.hid = std::make_unique<SimHidRegistry>(p.mac->section("hidDevices"));
    p.hid->setListenAccessCheck([permissions = p.permissions.get()] { return permissions->preflightListenEvent(); });
    installBluetoothProfilerStandIn(*p.processes, p.mac->section("bluetooth"));
    p.bluetooth = std::make_unique<ProfilerBluetoothReport>(*p.processes);
    p.session = std::make_unique<SimSessionEvents>();
    p.updates = std::make_unique<SimUpdateFramework>(*m_loop);
    m_platform.hidRegistry = p.hid.get();
    m_platform.bluetoothReport = p.bluetooth.get();
    m_platform.sessionEvents = p.session.get();
    m_platform.updateFramework = p.updates.get();
    report(QStringLiteral("HID devices"), simulatedFor(m_backend));
    report(QStringLiteral("Bluetooth"), simulatedFor(m_backend));
    report(QStringLiteral("session events"), simulatedFor(m_backend));
    report(QStringLiteral("updates"), simulatedFor(m_backend));
}

void HostPlatform::installSystem() {
    Parts& p = *m_parts;
    p.loginItems = std::make_unique<XdgAutostartLoginItems>(XdgAutostartLoginItems::defaultAutostartFolder(),
                                                            QCoreApplication::applicationFilePath());
    p.folderAccess = std::make_unique<SimFolderAccess>(FullDiskAccessState::fromScenario(p.mac->section("fullDiskAccess")),
                                                       p.places.get());
    p.codeSignatures = std::make_unique<SimCodeSignatures>(p.mac->section("codeSignatures"), p.places.get());
    m_platform.loginItems = p.loginItems.get();
    m_platform.folderAccess = p.folderAccess.get();
    m_platform.codeSignatures = p.codeSignatures.get();
    report(QStringLiteral("login items"), QStringLiteral("XDG autostart"));
    report(QStringLiteral("full disk access"), simulatedFor(m_backend));
    report(QStringLiteral("code signatures"), simulatedFor(m_backend));
    if (m_backend == Backend::desktop) {
        p.volumes = std::make_unique<DesktopVolumes>();
        report(QStringLiteral("volumes"), QStringLiteral("statvfs, file system labels"));
    } else {
        p.volumes = std::make_unique<SimVolumes>(p.mac->section("volumes"));
        report(QStringLiteral("volumes"), QStringLiteral("statvfs, simulated Mac's volume name"));
    }
    m_platform.volumes = p.volumes.get();
    // The freedesktop Trash is real on both backends (the simulated Mac's home is a real folder).
    p.trash = std::make_unique<Trash>(QFileInfo(p.places->path(Place::trash)).path());
    m_platform.trash = p.trash.get();
    report(QStringLiteral("trash"), QStringLiteral("freedesktop Trash at %1").arg(p.trash->homeTrash()));
}

void HostPlatform::installProcesses() {
    Parts& p = *m_parts;
    if (m_backend == Backend::desktop) {
        // The /proc walk asks the bundle's window facility which processes own windows.
        WindowServer* windows = m_platform.windowServer;
        p.responsible = std::make_unique<ProcResponsibleProcess>([windows](pid_t pid) {
            if (!windows) return false;
            for (const WindowInfo& window : windows->windowList())
                if (window.ownerPid == pid) return true;
            return false;
        });
        report(QStringLiteral("responsible process"),
               QStringLiteral("/proc parent chain (window owners from the %1 window list)")
                   .arg(p.windows ? QStringLiteral("simulated Mac's") : QStringLiteral("desktop")));
    } else {
        p.responsible = std::make_unique<SimResponsibleProcess>(p.mac->section("apps"));
        report(QStringLiteral("responsible process"), simulatedFor(m_backend));
    }
    m_platform.responsibleProcess = p.responsible.get();
}

void HostPlatform::installMachineFacts() {
    m_parts->systemProfile = std::make_unique<SimSystemProfile>(*m_parts->mac);
    m_platform.systemProfile = m_parts->systemProfile.get();
    report(QStringLiteral("trackpad, battery presence and appearance"), simulatedFor(m_backend));
}

void HostPlatform::setAlerts(std::unique_ptr<Alerts> alerts) {
    if (!alerts) return;
    m_parts->alerts = std::move(alerts);
    m_platform.alerts = m_parts->alerts.get();
}

bool HostPlatform::ensureSingleInstance() {
    if (!m_loop || !m_parts->alerts) return true;
    SingleInstanceCheck check;
    check.bundleIdentifier = m_bundleIdentifier;
    check.applications = m_parts->running.get();
    check.clock = &m_loop->clock();
    check.runLoopFor = [loop = m_loop](double seconds) { runMainLoopFor(*loop, seconds); };
    check.alerts = m_parts->alerts.get();
    return vantrel::ensureSingleInstance(check);
}

PresenceServer* HostPlatform::announcePresence(std::function<void()> onTerminate) {
    if (!m_loop) return nullptr;
    Parts& p = *m_parts;
    if (!p.presence) p.presence = std::make_unique<PresenceServer>(p.running->presenceFolder(m_bundleIdentifier), *m_loop);
    p.presence->setTerminateHandler(std::move(onTerminate));
    if (!p.presence->listen()) return nullptr;
    return p.presence.get();
}

} // namespace vantrel
