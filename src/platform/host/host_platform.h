#pragma once

#include "platform/apps/single_instance.h"
#include "platform/platform.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class Alerts;
class MainLoop;
class PresenceServer;

// What a process built from our executable is: the facilities it needs follow.
enum class PlatformRole {
    app,          // the menu-bar app: every facility
    commandLine,  // `vantrel …`: places, running copies, processes with `open`, power
    mcpServer,    // `vantrel mcp`: places, running copies, processes, power
    linkHandOver, // handing a link to the running copy: places, running copies, processes with `open`
};

// Where the facilities come from.
enum class Backend { simulated, desktop };

struct BackendChoice {
    Backend backend = Backend::simulated;
    QString reason;
};

// VANTREL_SIM set (a scenario file or "default") → the simulated Mac; else an
// X11 display → the desktop; else the simulated Mac, the headless default.
BackendChoice chooseBackend(const QString& simVariable, const QString& display);
// The same, from this process's environment.
BackendChoice chooseBackend();

// Builds this process's platform bundle for its role; the one place that
// knows which backend stands behind each facility. Nothing reads or scans at
// construction beyond the scenario itself; the simulated Mac's folders are
// seeded once the loop runs.
class HostPlatform {
public:
    struct Options {
        QString bundleIdentifier;
        // Default: chooseBackend() from the environment.
        std::optional<Backend> backend;
        // Receives one line per facility naming its backend; none stays silent.
        std::function<void(const QString&)> log;
        // Receives a note when the named scenario could not be read.
        QString* problem = nullptr;
    };

    // `loop` may be null for a process that runs no main loop (the command line).
    HostPlatform(PlatformRole role, MainLoop* loop, Options options);
    // Writes pending defaults and ends child processes before this copy
    // stops answering other copies, so a successor never reads half-saved settings.
    ~HostPlatform();
    HostPlatform(const HostPlatform&) = delete;
    HostPlatform& operator=(const HostPlatform&) = delete;

    Platform& platform() { return m_platform; }
    PlatformRole role() const { return m_role; }
    Backend backend() const { return m_backend; }
    const QString& bundleIdentifier() const { return m_bundleIdentifier; }
    // How many times faster than the wall clock the main loop's clock runs:
    // the simulated Mac's scenario "clock": {"rate": N} for scripted runs of
    // long timings; 1 on the desktop.
    double timeScale() const;

    // Replaces the alerts facility (tests, scripted runs).
    void setAlerts(std::unique_ptr<Alerts> alerts);

    // The single-instance rule with this platform's facilities (app role).
    bool ensureSingleInstance(double deadline = kSingleInstanceDeadline);
    // Starts answering other copies; `onTerminate` is how this copy quits politely.
    PresenceServer* announcePresence(std::function<void()> onTerminate);

private:
    struct Parts;
    void report(const QString& facility, const QString& backend) const;
    // One per facility group; each installs the desktop or the simulated
    // backend and reports what it installed.
    void installCore();
    void installPermissionsAndInput();
    void installTouch();
    void installNotifications();
    void installSearch();
    void installPower();
    void installChargeHelper();
    void installDesktopChargeHelper();
    void wireHelperState();
    void installScreensAndWindows();
    void installDevices();
    void installSystem();
    void installProcesses();
    void installMachineFacts();
    void installAudio();
    void installPasteboard();
    void installScreenCapture();
    void installPanelsAndCalendar();

    PlatformRole m_role;
    MainLoop* m_loop;
    QString m_bundleIdentifier;
    Backend m_backend;
    std::function<void(const QString&)> m_log;
    std::unique_ptr<Parts> m_parts;
    Platform m_platform;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
