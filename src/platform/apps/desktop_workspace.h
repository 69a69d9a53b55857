#pragma once

#include "platform/windows/workspace.h"

#include <map>
#include <memory>

class QSocketNotifier;

namespace vantrel {

class DesktopApplications;
class EwmhWindows;
class MainLoop;

// The shared workspace of an X11 desktop, over its applications and the
// window manager. An app is a process with managed windows, or a process of
// this user that a desktop entry names (an accessory), and stays an app
// until its process ends, also after closing its last window. Hiding
// minimises every window of the app; a quit request asks each window to
// close (a windowless process gets SIGTERM), and an app that declines keeps
// its windows and goes on running. The launch date is the process's start
// time. Lifecycle events come from the window manager's changes and from
// the processes' own ends (a pidfd each). Main thread only.
class DesktopWorkspace final : public Workspace {
public:
    DesktopWorkspace(DesktopApplications& applications, EwmhWindows& windows, MainLoop& loop);
    ~DesktopWorkspace() override;
    DesktopWorkspace(const DesktopWorkspace&) = delete;
    DesktopWorkspace& operator=(const DesktopWorkspace&) = delete;

    // This process is reported under the app's own identifier, as the
    // workspace names the app that asks.
    void setOwnBundleIdentifier(QString identifier) { m_ownIdentifier = std::move(identifier); }

    std::vector<WorkspaceApp> workspaceApps() const override;
    std::optional<WorkspaceApp> workspaceApp(std::int32_t pid) const override;
    std::optional<std::int32_t> frontmostProcessId() const override;
    // Refused (false) for an app with no window to minimise or show.
    bool hideApp(std::int32_t pid) override;
    bool unhideApp(std::int32_t pid) override;
    bool requestQuit(std::int32_t pid) override;
    WorkspaceObserverId observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)> observer) override;
    void removeAppObserver(WorkspaceObserverId id) override;

private:
    struct Tracked;
    using Snapshot = std::map<std::int32_t, WorkspaceApp>;

    Snapshot snapshot() const;
    WorkspaceApp fromRunning(const RunningApplication& running, std::int32_t front) const;
    std::optional<QDateTime> launchDateOf(std::int32_t pid) const;
    bool sameProcess(std::int32_t pid, const WorkspaceApp& app) const;
    // Reads the workspace again soon (once for a burst of changes).
    void scheduleRefresh();
    void refresh();
    void track(std::int32_t pid);
    void announce(AppLifecycleEvent event, const WorkspaceApp& app);

    DesktopApplications& m_applications;
    EwmhWindows& m_windows;
    MainLoop& m_loop;
    // Boot time read once: the kernel's figure drifts with clock changes,
    // and an app's launch date must not.
    double m_bootTime = 0;
    QString m_ownIdentifier;
    Snapshot m_apps;
    std::int32_t m_front = 0;
    std::map<std::int32_t, std::unique_ptr<Tracked>> m_tracked;
    int m_listToken = 0;
    int m_stateToken = 0;
    bool m_refreshPosted = false;
    std::map<WorkspaceObserverId, std::function<void(AppLifecycleEvent, const WorkspaceApp&)>> m_observers;
    WorkspaceObserverId m_nextObserver = 1;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
