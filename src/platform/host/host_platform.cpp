#include "platform/host/host_platform.h"

#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/calendar/calendar_store.h"
#include "platform/panels/save_panel.h"
#include "platform/apps/desktop_workspace.h"
#include "platform/apps/settings_panes.h"
#include "platform/mobile/mobile_devices.h"
#include "platform/devices/logind_session_events.h"
#include "platform/windows/hot_corners.h"
#include "platform/apps/open_stand_in.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/sim_launch_services.h"
#include "platform/apps/single_instance.h"
#include "platform/audio/midi_service.h"
#include "platform/audio/pulse_audio_hardware.h"
#include "platform/audio/sim_audio.h"
#include "platform/audio/sim_audio_live_state.h"
#include "platform/sim/sim_shared_state.h"
#include "platform/core/plist_user_defaults.h"
#include "platform/core/xdg_places.h"
#include "platform/devices/bluetooth_report.h"
#include "platform/devices/sim_hid_registry.h"
#include "platform/devices/sim_session_events.h"
#include "platform/devices/sim_update_framework.h"
#include "platform/displays/sim_displays.h"
#include "platform/input/sim_input.h"
#include "platform/input/sim_multitouch.h"
#include "platform/core/sim_preference_domains.h"
#include "platform/metadata/file_metadata_index.h"
#include "platform/metadata/indexed_metadata_service.h"
#include "platform/metadata/metadata_tools.h"
#include "platform/metadata/simulated_picture_recognition.h"
#include "platform/notifications/desktop_notification_center.h"
#include "platform/notifications/sim_notification_center.h"
#include "platform/permissions/desktop_system_permissions.h"
#include "platform/capture/portal_color_sampler.h"
#include "platform/capture/sim_color_sampler.h"
#include "platform/capture/sim_screen_capture.h"
#include "platform/capture/x11_screen_capture.h"
#include "platform/displays/xrandr_displays.h"
#include "platform/x11/x11_connection.h"
#include "platform/pasteboard/sim_pasteboard.h"
#include "platform/pasteboard/x11_pasteboard.h"
#include "platform/permissions/sim_system_permissions.h"
#include "platform/dbus/dbus_bus.h"
#include "platform/power/desktop_power_sources.h"
#include "platform/power/sim_power_sources.h"
#include "platform/process/proc_process_table.h"
#include "platform/charge/charge_helper_service.h"
#include "platform/charge/polkit_charge.h"
#include "platform/charge/systemd_charge_helper.h"
#include "platform/sim/sim_shared_state.h"
#include "platform/permissions/system_permissions.h"
#include "shared/charge/charge_vocabulary.h"
#include <QCoreApplication>
#include <QStandardPaths>
#include <nlohmann/json.hpp>
#include "platform/process/process_runner.h"
#include "platform/process/responsible_process.h"
#include "platform/process/sim_processes.h"
#include "platform/sim/sim_mac.h"
#include "platform/sim/sim_system_profile.h"
#include "platform/system/code_signatures.h"
#include "platform/system/folder_access.h"
#include "platform/system/login_item_service.h"
#include "platform/system/sim_workspace_notices.h"
#include "platform/system/volumes.h"
#include "platform/files/trash.h"
#include "platform/windows/sim_windows.h"
#include "platform/x11/desktop/x11_desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <mutex>
#include "kit/base/json.h"
#include <QGuiApplication>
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

namespace {

// The simulated Mac's record of what the app did to the machine, one JSON line
// each in effects.jsonl of its folder, for scripted end-to-end runs.
class EffectsLog {
public:
    explicit EffectsLog(QString path) : m_path(std::move(path)) {}
    void append(const nlohmann::json& line) {
        std::lock_guard lock(m_mutex);
        QFile file(m_path);
        if (!file.open(QIODevice::Append)) return;
        const std::string text = line.dump() + "\n";
        file.write(text.data(), qint64(text.size()));
    }

private:
    std::mutex m_mutex;
    QString m_path;
};

} // namespace

// Owned facilities; the presence server is declared first so it goes last.
struct HostPlatform::Parts {
    std::unique_ptr<PresenceServer> presence;
    // The desktop's X11 facilities, sharing one connection.
    std::unique_ptr<X11Facilities> x11;
    std::unique_ptr<SimMac> mac;
    std::unique_ptr<XdgPlaces> places;
    std::unique_ptr<RunningApplications> running;
    std::unique_ptr<Alerts> alerts;
    std::unique_ptr<ProcessRunner> processes;
    std::unique_ptr<PlistUserDefaults> defaults;
    std::unique_ptr<SimSystemPermissions> permissions;
    std::unique_ptr<SystemPermissions> desktopPermissions;
    std::unique_ptr<SimInput> input;
    std::unique_ptr<SimMultitouch> multitouch;
    std::unique_ptr<SimPreferenceDomains> preferences;
    std::shared_ptr<EffectsLog> effects;
    std::unique_ptr<SimNotificationCenter> notifications;
    std::unique_ptr<SavePanel> savePanel;
    std::unique_ptr<SimCalendarStore> calendar;
    std::unique_ptr<DesktopNotificationCenter> desktopNotifications;
    std::unique_ptr<FileMetadataIndex> metadataIndex;
    std::unique_ptr<IndexedMetadataService> metadata;
    std::unique_ptr<SimulatedPictureRecognition> pictureRecognition;
    std::unique_ptr<PowerSources> power;
    std::unique_ptr<SimDisplays> displays;
    std::unique_ptr<SimWindows> windows;
    std::unique_ptr<SimProcesses> simProcesses;
    std::unique_ptr<SimLaunchServices> launchServices;
    std::unique_ptr<ProcfsProcessTable> procTable;
    std::unique_ptr<SimHidRegistry> hid;
    std::unique_ptr<ProfilerBluetoothReport> bluetooth;
    std::unique_ptr<SimSessionEvents> session;
    std::unique_ptr<SessionEvents> desktopSession;
    std::unique_ptr<SimUpdateFramework> updates;
    std::unique_ptr<XdgAutostartLoginItems> loginItems;
    std::unique_ptr<SimFolderAccess> folderAccess;
    std::unique_ptr<Volumes> volumes;
    std::unique_ptr<Trash> trash;
    std::unique_ptr<SimCodeSignatures> codeSignatures;
    std::unique_ptr<ResponsibleProcess> responsible;
    std::unique_ptr<SystemProfile> systemProfile;
    std::unique_ptr<SimWorkspaceNotices> workspace;
    std::unique_ptr<AudioHardware> audio;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<ScreenCapture> screenCapture;
    std::unique_ptr<ColorSampler> colorSampler;
    std::unique_ptr<MIDIService> midi;
    std::unique_ptr<SimAudioLiveState> audioLive; // goes before the audio it feeds
    std::unique_ptr<ChargeHelperService> chargeHelper;
    std::unique_ptr<ChargeAuthorizations> chargeAuthorizations;
    std::unique_ptr<SettingsPanes> settingsPanes;
    std::unique_ptr<HotCorners> hotCorners;
    std::unique_ptr<SimMobileDevices> mobileDevices;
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
    if (m_backend == Backend::desktop && m_role == PlatformRole::app && m_loop) {
        QString problem;
        m_parts->x11 = openX11Desktop(*m_loop, {}, &problem);
        // A display that doesn't answer is no display: the headless default.
        if (!m_parts->x11) {
            m_backend = Backend::simulated;
            if (m_log) m_log(QStringLiteral("platform: the X11 display doesn't answer (%1): the simulated Mac").arg(problem));
        }
    }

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
        installAudio();
        installPasteboard();
        installScreenCapture();
        installPanelsAndCalendar();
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
    // A scripted run may answer its alerts from the scenario: {"alerts": {"answers": [1, 0]}}.
    if (auto* scripted = dynamic_cast<ScriptedAlerts*>(p.alerts.get()))
        if (const auto& section = p.mac->section("alerts"); section.is_object() && section.contains("answers") &&
                                                            section["answers"].is_array())
            for (const auto& answer : section["answers"])
                if (answer.is_number_integer()) scripted->enqueueAnswer(answer.get<int>());
    p.defaults = std::make_unique<PlistUserDefaults>(PlistUserDefaults::defaultPath(m_bundleIdentifier), m_loop);
    m_platform.alerts = p.alerts.get();
    m_platform.defaults = p.defaults.get();
    report(QStringLiteral("alerts"), QStringLiteral("Qt dialogs"));
    report(QStringLiteral("defaults"), QStringLiteral("property list %1").arg(p.defaults->filePath()));
}

void HostPlatform::installPermissionsAndInput() {
    Parts& p = *m_parts;
    if (p.x11) {
        // What the X11 session allows, read afresh; nothing to ask.
        DesktopPermissionFacts facts;
        facts.x11 = true;
        if (ChargeHelperService* service = p.chargeHelper.get()) {
            facts.helperState = [service] {
                switch (service->status()) {
                case ChargeHelperService::Status::enabled: return BatteryHelperInstallState::installed;
                case ChargeHelperService::Status::requiresApproval: return BatteryHelperInstallState::needsApproval;
                case ChargeHelperService::Status::notRegistered: break;
                }
                return BatteryHelperInstallState::notInstalled;
            };
        }
        p.desktopPermissions = makeDesktopSystemPermissions(facts);
        m_platform.permissions = p.desktopPermissions.get();
        report(QStringLiteral("privacy permissions"), QStringLiteral("what the X11 desktop allows"));
    } else {
        p.permissions = SimSystemPermissions::fromScenario(p.mac->section("permissions"));
        m_platform.permissions = p.permissions.get();
        wireHelperState();
        report(QStringLiteral("privacy permissions"), simulatedFor(m_backend));
    }
    if (p.x11) {
        // install() fills the input slots here and the screen slots below.
        p.x11->install(m_platform);
        report(QStringLiteral("hot keys, event taps and keyboard layouts"),
               QStringLiteral("X11 (key grabs on the root window, XInput2 listen-only taps, XKB layouts)"));
        report(QStringLiteral("pointer location and mouse monitor"),
               QStringLiteral("X11 (the server's pointer, XInput2 raw motion and buttons)"));
        return;
    }
    // The displays are installed later; the pointer reads them when asked.
    auto primaryBounds = [platform = &m_platform]() -> QRectF {
        if (!platform->displays) return {};
        const auto displays = platform->displays->displays();
        return displays.empty() ? QRectF() : displays.front().bounds;
    };
    p.input = std::make_unique<SimInput>(*m_loop, SimInput::stateOf(*p.mac), p.permissions.get(), primaryBounds);
    p.input->fill(m_platform);
    report(QStringLiteral("hot keys, event taps and keyboard layouts"), simulatedFor(m_backend));
    report(QStringLiteral("pointer location and mouse monitor"), simulatedFor(m_backend));
    installTouch();
}

void HostPlatform::installTouch() {
    Parts& p = *m_parts;
    p.multitouch = std::make_unique<SimMultitouch>(*m_loop, p.mac->section("machine"), p.mac->section("multitouch"));
    p.preferences = std::make_unique<SimPreferenceDomains>(p.mac->section("preferences"));
    m_platform.multitouch = p.multitouch.get();
    m_platform.preferenceDomains = p.preferences.get();
    report(QStringLiteral("multitouch and trackpad settings"), simulatedFor(m_backend));
    if (const auto& log = p.mac->section("effectsLog"); log.is_boolean() && log.get<bool>()) {
        p.effects = std::make_shared<EffectsLog>(p.mac->root() + QStringLiteral("/effects.jsonl"));
        QDir().mkpath(p.mac->root());
        p.input->eventTaps().setPostedSink([effects = p.effects](const PlatformEvent& e) {
            effects->append({{"kind", "posted"}, {"type", std::uint32_t(e.type)}, {"button", e.buttonNumber},
                             {"clickState", e.clickState}, {"flags", e.flags}, {"userData", e.sourceUserData},
                             {"data1", e.data1}, {"keyCode", e.keyCode}});
        });
        p.multitouch->setActuationSink([effects = p.effects](const SimMultitouch::Actuation& a) {
            effects->append({{"kind", "haptic"}, {"actuation", a.actuation}});
        });
        p.input->cursor().setVisibilitySink(
            [effects = p.effects](bool hidden) { effects->append({{"kind", "cursor"}, {"hidden", hidden}}); });
    }
    // The Shortcuts app's command: `list` prints the scenario's "shortcuts", `run` is logged.
    if (p.processes) {
        QStringList names;
        if (const auto& list = p.mac->section("shortcuts"); list.is_array())
            for (const auto& name : list)
                if (name.is_string()) names << QString::fromStdString(name.get<std::string>());
        p.processes->setStandIn(QStringLiteral("/usr/bin/shortcuts"),
                                [names, effects = p.effects](const QStringList& arguments, const QStringList&, const QByteArray&) {
                                    ProcessResult result;
                                    result.exitStatus = 0;
                                    if (effects) {
                                        nlohmann::json args = nlohmann::json::array();
                                        for (const QString& a : arguments) args.push_back(a.toStdString());
                                        effects->append({{"kind", "program"}, {"arguments", args}});
                                    }
                                    if (arguments.value(0) == QLatin1String("list"))
                                        result.standardOutput = names.join(QLatin1Char('\n')).toUtf8() + '\n';
                                    else if (arguments.value(0) != QLatin1String("run"))
                                        result.exitStatus = 64;
                                    return result;
                                });
    }
    // "touchScript": [{"at": seconds after launch, "device", "touches": [{"id", "state", "x", "y", "size"}]}],
    // replayed in order; a frame waits for someone listening to its trackpad.
    const auto& script = p.mac->section("touchScript");
    if (!script.is_array()) return;
    std::vector<SimMultitouch::ScriptFrame> frames;
    for (const auto& step : script) {
        if (!step.is_object()) continue;
        SimMultitouch::ScriptFrame frame;
        json::read(step, "at", frame.at);
        json::read(step, "device", frame.deviceID);
        if (auto touches = step.find("touches"); touches != step.end() && touches->is_array()) {
            for (const auto& t : *touches) {
                if (!t.is_object()) continue;
                SimMultitouch::Contact c;
                double x = 0, y = 0, size = 1;
                json::read(t, "id", c.id);
                json::read(t, "state", c.state);
                json::read(t, "x", x);
                json::read(t, "y", y);
                json::read(t, "size", size);
                c.x = float(x);
                c.y = float(y);
                c.size = float(size);
                frame.contacts.push_back(c);
            }
        }
        frames.push_back(std::move(frame));
    }
    p.multitouch->replay(std::move(frames));
}

void HostPlatform::installNotifications() {
    if (m_backend == Backend::desktop) {
        // The desktop's notification service on the session bus, when it has one.
        if (DesktopNotificationCenter::isAvailable()) {
            m_parts->desktopNotifications = std::make_unique<DesktopNotificationCenter>();
            m_platform.notifications = m_parts->desktopNotifications.get();
            report(QStringLiteral("notifications"), QStringLiteral("desktop notifications (org.freedesktop.Notifications)"));
        } else {
            report(QStringLiteral("notifications"), QStringLiteral("absent (no notification service on the session bus)"));
        }
        return;
    }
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
    if (m_backend == Backend::desktop) {
        // UPower and logind on the system bus (sysfs when UPower can't be
        // asked); nothing connects until the first reading.
        m_parts->power = makeDesktopPowerSources(DbusAddresses::fromEnvironment());
        report(QStringLiteral("power sources"),
               QStringLiteral("UPower, /sys/class/power_supply and /sys/class/thermal; logind and ScreenSaver inhibitors"));
        installDesktopChargeHelper();
    } else {
        m_parts->power = std::make_unique<SimPowerSources>(*m_parts->mac);
        report(QStringLiteral("power sources"), simulatedFor(m_backend));
        installChargeHelper();
    }
    m_platform.power = m_parts->power.get();
}

// The charge helper and its approvals: the simulated Mac's service manager,
// which runs the real helper with --sim beside this program. The desktop has
// no installed helper to reach yet.
void HostPlatform::installChargeHelper() {
    Parts& p = *m_parts;
    SimSharedState& shared = p.mac->sharedState();
    const QString helper = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + "/VantrelChargeHelper" : QString();
    p.chargeHelper = std::make_unique<SimChargeHelperService>(shared, p.mac->root(), chargeServiceName(), helper);
    p.chargeAuthorizations = std::make_unique<SimChargeAuthorizations>(shared);
    m_platform.chargeHelper = p.chargeHelper.get();
    m_platform.chargeAuthorizations = p.chargeAuthorizations.get();
    report(QStringLiteral("charge helper"), simulatedFor(m_backend));
}

// The charge helper on the machine: installed by pkexec as systemd units,
// its rights polkit actions the person at the machine approves.
void HostPlatform::installDesktopChargeHelper() {
    Parts& p = *m_parts;
    const bool app = QCoreApplication::instance() != nullptr;
    const QString helper = app ? QCoreApplication::applicationDirPath() + "/VantrelChargeHelper" : QString();
    const QString self = app ? QCoreApplication::applicationFilePath() : QString();
    QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    if (pkexec.isEmpty()) pkexec = QStringLiteral("/usr/bin/pkexec");
    p.chargeHelper = std::make_unique<SystemdChargeHelperService>(ChargeHelperInstallPaths(), helper, self, pkexec,
                                                                  SystemdChargeHelperService::machineRunner());
    p.chargeAuthorizations = std::make_unique<PolkitChargeAuthorizations>(DbusAddresses::fromEnvironment().system);
    m_platform.chargeHelper = p.chargeHelper.get();
    m_platform.chargeAuthorizations = p.chargeAuthorizations.get();
    report(QStringLiteral("charge helper"), QStringLiteral("systemd units installed by pkexec, rights by polkit"));
}

// The install state the permission overview shows: the service manager's
// registration once anything was registered, else the scenario's entry.
void HostPlatform::wireHelperState() {
    Parts& p = *m_parts;
    if (!p.permissions || !p.chargeHelper) return;
    SimSharedState& shared = p.mac->sharedState();
    p.permissions->setHelperStateSource([&shared, service = p.chargeHelper.get()]() -> std::optional<BatteryHelperInstallState> {
            const auto state = shared.read();
            if (!state.contains("serviceManager") || !state["serviceManager"].contains("status")) {
                if (service->legacyProgramIsMissing()) return BatteryHelperInstallState::needsUpdate;
                return std::nullopt;
            }
            switch (service->status()) {
            case ChargeHelperService::Status::enabled: return BatteryHelperInstallState::installed;
            case ChargeHelperService::Status::requiresApproval: return BatteryHelperInstallState::needsApproval;
            case ChargeHelperService::Status::notRegistered: break;
            }
            return service->legacyProgramIsMissing() ? BatteryHelperInstallState::needsUpdate : BatteryHelperInstallState::notInstalled;
        });
}

void HostPlatform::installScreensAndWindows() {
    Parts& p = *m_parts;
    if (p.x11) {
        report(QStringLiteral("displays"), QStringLiteral("X11 (XRandR monitors, the window manager's work area)"));
        report(QStringLiteral("windows and apps"), QStringLiteral("X11 (EWMH window manager)"));
        p.x11->workspace->setOwnBundleIdentifier(m_bundleIdentifier);
        report(QStringLiteral("workspace"), QStringLiteral("X11 (desktop entries and EWMH windows, process ends by pidfd)"));
        report(QStringLiteral("other apps' sound"), QStringLiteral("absent (no desktop backend yet)"));
        p.settingsPanes = std::make_unique<DesktopSettingsPanes>(*p.x11->applications);
        m_platform.settingsPanes = p.settingsPanes.get();
        report(QStringLiteral("settings panes"), QStringLiteral("desktop entries (GNOME Sound panel, pavucontrol, KDE audio)"));
        p.hotCorners = std::make_unique<DesktopHotCorners>();
        m_platform.hotCorners = p.hotCorners.get();
        report(QStringLiteral("hot corners"), QStringLiteral("none (the desktop's hot corners can't be read)"));
        report(QStringLiteral("iPhones and iPads"), QStringLiteral("absent (no device framework on Linux)"));
        return;
    }
    p.settingsPanes = std::make_unique<SimSettingsPanes>();
    m_platform.settingsPanes = p.settingsPanes.get();
    p.hotCorners = std::make_unique<SimHotCorners>(p.mac->section("dock"));
    m_platform.hotCorners = p.hotCorners.get();
    p.mobileDevices = std::make_unique<SimMobileDevices>(p.mac->section("mobileDevices"));
    m_platform.mobileDevices = p.mobileDevices.get();
    report(QStringLiteral("settings panes, hot corners, iPhones and iPads"), simulatedFor(m_backend));
    p.displays = std::make_unique<SimDisplays>(*m_loop, p.mac->scenario());
    p.windows = std::make_unique<SimWindows>(*m_loop, p.displays.get(), p.mac->scenario());
    m_platform.displays = p.displays.get();
    m_platform.windowServer = p.windows.get();
    m_platform.accessibility = p.windows.get();
    m_platform.workspace = p.windows.get();
    p.launchServices = std::make_unique<SimLaunchServices>(*m_loop, *p.windows, *p.places, p.mac->scenario());
    m_platform.launchServices = p.launchServices.get();
    p.simProcesses = std::make_unique<SimProcesses>(p.mac->scenario());
    m_platform.processTable = p.simProcesses.get();
    m_platform.audioProcesses = p.simProcesses.get();
    report(QStringLiteral("displays"), simulatedFor(m_backend));
    report(QStringLiteral("windows and apps"), simulatedFor(m_backend));
    report(QStringLiteral("launch services"), simulatedFor(m_backend));
    report(QStringLiteral("other apps' processes and sound"), simulatedFor(m_backend));
}

void HostPlatform::installDevices() {
    Parts& p = *m_parts;
    p.hid = std::make_unique<SimHidRegistry>(p.mac->section("hidDevices"));
    p.hid->setListenAccessCheck([permissions = m_platform.permissions] { return permissions && permissions->preflightListenEvent(); });
    installBluetoothProfilerStandIn(*p.processes, p.mac->section("bluetooth"));
    p.bluetooth = std::make_unique<ProfilerBluetoothReport>(*p.processes);
    p.session = std::make_unique<SimSessionEvents>();
    if (const auto& session = p.mac->section("session"); session.is_object()) {
        if (auto it = session.find("screenLocked"); it != session.end() && it->is_boolean())
            p.session->setScreenLocked(it->get<bool>());
    }
    p.updates = std::make_unique<SimUpdateFramework>(*m_loop);
    m_platform.hidRegistry = p.hid.get();
    m_platform.bluetoothReport = p.bluetooth.get();
    m_platform.sessionEvents = p.session.get();
    if (m_backend == Backend::desktop) {
        // logind tells our session's coming and going, its lock and sleep; without a system bus the session stays quiet.
        if (auto bus = DbusBus::connect(DbusAddresses::fromEnvironment().system)) {
            p.desktopSession = std::make_unique<LogindSessionEvents>(std::move(bus), qEnvironmentVariable("XDG_SESSION_ID"));
            m_platform.sessionEvents = p.desktopSession.get();
        }
    }
    m_platform.updateFramework = p.updates.get();
    report(QStringLiteral("HID devices"), simulatedFor(m_backend));
    report(QStringLiteral("Bluetooth"), simulatedFor(m_backend));
    report(QStringLiteral("session events"), p.desktopSession ? QStringLiteral("logind (session active, lock, sleep and wake)")
                                                              : simulatedFor(m_backend));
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
    if (m_backend == Backend::simulated) {
        p.workspace = std::make_unique<SimWorkspaceNotices>(SimWorkspaceNotices::reduceMotionOf(p.mac->section("accessibility")));
        p.workspace->setVoiceOverRunning(SimWorkspaceNotices::voiceOverOf(p.mac->section("accessibility")));
        m_platform.workspaceNotices = p.workspace.get();
    }
    report(QStringLiteral("login items"), QStringLiteral("XDG autostart"));
    report(QStringLiteral("full disk access"), simulatedFor(m_backend));
    report(QStringLiteral("code signatures"), simulatedFor(m_backend));
    report(QStringLiteral("Reduce Motion and Space changes"),
           p.workspace ? simulatedFor(m_backend)
                       : QStringLiteral("X11 (compositor selection, GNOME's enable-animations through gsettings, "
                                        "_NET_CURRENT_DESKTOP)"));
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

    // The user's own processes are real on every backend; a scenario's table stands in for them in tests.
    p.procTable = std::make_unique<ProcfsProcessTable>();
    if (p.simProcesses && !p.simProcesses->hasProcessTable()) p.simProcesses->setListingFallback(p.procTable.get());
    if (!m_platform.processTable) m_platform.processTable = p.procTable.get();
    report(QStringLiteral("process table"), p.simProcesses && p.simProcesses->hasProcessTable()
                                                ? simulatedFor(m_backend)
                                                : QStringLiteral("/proc (this user's processes, sockets and folders)"));
}

namespace {

// The desktop as the app sees it before choosing its tools: a battery when
// the power facility reads one; no multitouch trackpad (X11 has no such
// framework); the desktop's colour scheme isn't read, so the app keeps its
// own light look unless the user picks dark.
class DesktopSystemProfile final : public SystemProfile {
public:
    explicit DesktopSystemProfile(const PowerSources* power) : m_power(power) {}
    bool hasTrackpad() const override { return false; }
    bool hasBattery() const override { return m_power && m_power->battery().has_value(); }
    std::optional<Appearance> appearance() const override { return std::nullopt; }

private:
    const PowerSources* m_power;
};

} // namespace

void HostPlatform::installMachineFacts() {
    if (m_backend == Backend::desktop) {
        m_parts->systemProfile = std::make_unique<DesktopSystemProfile>(m_platform.power);
        report(QStringLiteral("trackpad, battery presence and appearance"),
               QStringLiteral("battery from the power sources; no multitouch trackpad; appearance not read"));
    } else {
        m_parts->systemProfile = std::make_unique<SimSystemProfile>(*m_parts->mac);
        report(QStringLiteral("trackpad, battery presence and appearance"), simulatedFor(m_backend));
    }
    m_platform.systemProfile = m_parts->systemProfile.get();
}

double HostPlatform::timeScale() const {
    if (m_backend != Backend::simulated) return 1.0;
    const auto& clock = m_parts->mac->section("clock");
    if (!clock.is_object()) return 1.0;
    auto it = clock.find("rate");
    if (it == clock.end() || !it->is_number()) return 1.0;
    const double rate = it->get<double>();
    return rate >= 1.0 && rate <= 1000.0 ? rate : 1.0;
}

void HostPlatform::installAudio() {
    Parts& p = *m_parts;
    if (m_backend == Backend::desktop) {
        // PulseAudio or PipeWire's pulse server, when one answers; without
        // one the Mac has no sound devices, never simulated ones.
        p.audio = PulseAudioHardware::connect(QString(), 1.0);
        report(QStringLiteral("audio devices"), p.audio ? p.audio->backendName() : QStringLiteral("absent (no sound server answered)"));
    } else {
        auto sim = std::make_unique<SimAudio>(m_loop, p.mac->section("audio"));
        sim->setSystemVersion(p.mac->profile().osVersion);
        // Another process may plug or unplug devices through the shared state.
        SimSharedState& shared = p.mac->sharedState();
        p.audioLive = std::make_unique<SimAudioLiveState>(*sim, shared.filePath(), [&shared] { return shared.read(); });
        p.audio = std::move(sim);
        report(QStringLiteral("audio devices"), simulatedFor(m_backend));
    }
    m_platform.audio = p.audio.get();
    // MIDI stays simulated on every backend: the scenario's controllers.
    std::vector<QString> sources;
    const auto& section = p.mac->section("audio");
    if (section.is_object() && section.contains("midiSources") && section["midiSources"].is_array())
        for (const auto& name : section["midiSources"])
            if (name.is_string()) sources.push_back(QString::fromStdString(name.get<std::string>()));
    p.midi = std::make_unique<SimMIDI>(sources);
    m_platform.midi = p.midi.get();
}

void HostPlatform::installScreenCapture() {
    Parts& p = *m_parts;
    if (p.x11 && p.x11->connection && p.x11->displays) {
        p.screenCapture = std::make_unique<X11ScreenCapture>(*m_loop, *p.x11->connection, *p.x11->displays);
        report(QStringLiteral("screen capture"), QStringLiteral("X11 (the root window's pixels, sRGB)"));
        const QString session = DbusAddresses::fromEnvironment().session;
        auto bus = session.isEmpty() ? nullptr : DbusBus::connect(session);
        if (bus && PortalColorSampler::isAvailable(*bus)) {
            p.colorSampler = std::make_unique<PortalColorSampler>(bus);
            report(QStringLiteral("colour sampler"), QStringLiteral("the desktop portal's PickColor"));
        } else {
            report(QStringLiteral("colour sampler"), QStringLiteral("absent (no desktop portal on the session bus)"));
        }
    } else if (p.displays) {
        p.screenCapture = std::make_unique<SimScreenCapture>(*m_loop, *p.displays, p.windows.get(), p.mac->scenario());
        p.colorSampler = std::make_unique<SimColorSampler>(*m_loop, p.mac->scenario());
        report(QStringLiteral("screen capture"), simulatedFor(m_backend));
        report(QStringLiteral("colour sampler"), simulatedFor(m_backend));
    }
    m_platform.screenCapture = p.screenCapture.get();
    m_platform.colorSampler = p.colorSampler.get();
}

void HostPlatform::installPasteboard() {
    Parts& p = *m_parts;
    // The X11 clipboard needs Qt itself on the X server (not offscreen).
    if (m_backend == Backend::desktop && QGuiApplication::platformName() == QLatin1String("xcb")) {
        p.pasteboard = std::make_unique<X11Pasteboard>();
        report(QStringLiteral("pasteboard"), QStringLiteral("X11 CLIPBOARD selection"));
    } else {
        p.pasteboard = std::make_unique<SimPasteboard>();
        report(QStringLiteral("pasteboard"), m_backend == Backend::desktop
                                                 ? QStringLiteral("simulated Mac (no desktop backend yet without Qt on X11)")
                                                 : simulatedFor(m_backend));
    }
    m_platform.pasteboard = p.pasteboard.get();
}

void HostPlatform::installPanelsAndCalendar() {
    Parts& p = *m_parts;
    if (m_backend == Backend::desktop) {
        p.savePanel = makeDesktopSavePanel(DbusAddresses::fromEnvironment().session);
        report(QStringLiteral("save panel"), QStringLiteral("Qt file dialog; reveal through org.freedesktop.FileManager1"));
        report(QStringLiteral("calendar"), QStringLiteral("absent (no desktop backend yet; the simulated Mac has one)"));
    } else {
        // Confirms the proposed name in Documents unless the scenario scripts answers.
        auto panel = std::make_unique<ScriptedSavePanel>(p.places->path(Place::documents));
        const nlohmann::json& section = p.mac->section("savePanel");
        if (section.is_object() && section.contains("answers") && section["answers"].is_array())
            for (const auto& a : section["answers"])
                panel->enqueueAnswer(a.is_string() ? std::optional<QString>(QString::fromStdString(a.get<std::string>()))
                                                   : std::nullopt);
        p.savePanel = std::move(panel);
        if (m_loop) p.calendar = std::make_unique<SimCalendarStore>(*m_loop, p.mac->section("calendar"));
        report(QStringLiteral("save panel"), simulatedFor(m_backend));
        report(QStringLiteral("calendar"), simulatedFor(m_backend));
    }
    m_platform.savePanel = p.savePanel.get();
    m_platform.calendar = p.calendar.get();
}

void HostPlatform::setAlerts(std::unique_ptr<Alerts> alerts) {
    if (!alerts) return;
    m_parts->alerts = std::move(alerts);
    m_platform.alerts = m_parts->alerts.get();
}

bool HostPlatform::ensureSingleInstance(double deadline) {
    if (!m_loop || !m_parts->alerts) return true;
    SingleInstanceCheck check;
    check.deadline = deadline;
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
