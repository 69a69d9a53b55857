#pragma once

#include "platform/platform.h"

#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class Alerts;
class MainLoop;
class PlistUserDefaults;
class PresenceServer;
class ProcessRunner;
class RunningApplications;
class SimMac;
class XdgPlaces;
class SimDisplays;
class SimWindows;
class SimHidRegistry;
class ProfilerBluetoothReport;
class SimSessionEvents;
class SimUpdateFramework;
class XdgAutostartLoginItems;
class SimFolderAccess;
class SimCodeSignatures;
class SimSystemPermissions;
class SimInput;
class SimNotificationCenter;
class FileMetadataIndex;
class IndexedMetadataService;
class SimulatedPictureRecognition;
class SimPowerSources;
class SimProcesses;

// The simulated Mac the app runs on: owns the core facilities and fills the
// Platform bundle with them. Nothing here reads or scans at construction
// beyond the scenario itself; the folder tree is seeded once the loop runs.
class SimPlatform {
public:
    // `problem` receives a note when the named scenario could not be read.
    SimPlatform(MainLoop& loop, QString bundleIdentifier, QString* problem = nullptr);
    // Writes pending defaults and ends child processes before this copy
    // stops answering other copies, so a successor never reads half-saved settings.
    ~SimPlatform();
    SimPlatform(const SimPlatform&) = delete;
    SimPlatform& operator=(const SimPlatform&) = delete;

    Platform& platform() { return m_platform; }
    const QString& bundleIdentifier() const { return m_bundleIdentifier; }

    SimMac& mac() { return *m_mac; }
    // How many times faster than the wall clock the simulated Mac's clock runs.
    double timeScale() const;
    XdgPlaces& places() { return *m_places; }
    PlistUserDefaults& defaults() { return *m_defaults; }
    ProcessRunner& processes() { return *m_processes; }
    RunningApplications& runningApplications() { return *m_running; }
    Alerts& alerts() { return *m_alerts; }
    // Replaces the alerts facility (tests, scripted runs).
    void setAlerts(std::unique_ptr<Alerts> alerts);

    // The single-instance rule with this platform's facilities; `runLoopFor`
    // defaults to running Qt's event loop through the main loop.
    bool ensureSingleInstance();
    // Starts answering other copies; `onTerminate` is how this copy quits politely.
    PresenceServer* announcePresence(std::function<void()> onTerminate);

private:
    MainLoop& m_loop;
    QString m_bundleIdentifier;
    std::unique_ptr<PresenceServer> m_presence; // destroyed last
    std::unique_ptr<SimMac> m_mac;
    std::unique_ptr<XdgPlaces> m_places;
    std::unique_ptr<RunningApplications> m_running;
    std::unique_ptr<Alerts> m_alerts;
    std::unique_ptr<ProcessRunner> m_processes;
    std::unique_ptr<PlistUserDefaults> m_defaults;
    // The simulated Mac's devices, screens and other apps.
    std::unique_ptr<SimSystemPermissions> m_permissions;
    std::unique_ptr<SimInput> m_input;
    std::unique_ptr<SimNotificationCenter> m_notifications;
    std::unique_ptr<FileMetadataIndex> m_metadataIndex;
    std::unique_ptr<IndexedMetadataService> m_metadata;
    std::unique_ptr<SimulatedPictureRecognition> m_pictureRecognition;
    std::unique_ptr<SimPowerSources> m_power;
    std::unique_ptr<SimDisplays> m_displays;
    std::unique_ptr<SimWindows> m_windows;
    std::unique_ptr<SimProcesses> m_simProcesses;
    std::unique_ptr<SimHidRegistry> m_hid;
    std::unique_ptr<ProfilerBluetoothReport> m_bluetooth;
    std::unique_ptr<SimSessionEvents> m_session;
    std::unique_ptr<SimUpdateFramework> m_updates;
    std::unique_ptr<XdgAutostartLoginItems> m_loginItems;
    std::unique_ptr<SimFolderAccess> m_folderAccess;
    std::unique_ptr<SimCodeSignatures> m_codeSignatures;
    Platform m_platform;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
