#include "platform/apps/desktop_workspace.h"

#include "kit/base/main_loop.h"
#include "platform/apps/desktop_applications.h"
#include "platform/process/proc_folder.h"
#include "platform/windows/ewmh_windows.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace vantrel {

namespace {

double readBootTime() {
    QFile file(QStringLiteral("/proc/stat"));
    // Files of /proc tell no size: read until the end.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("btime ")) return line.mid(6).trimmed().toDouble();
    return 0;
}

// A zombie has ended: only its parent's bookkeeping is left.
bool isAlive(const std::optional<ProcStat>& stat) { return stat && stat->state != 'Z' && stat->state != 'X'; }

} // namespace

// One app's process, watched for its end through a pidfd.
struct DesktopWorkspace::Tracked {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> notifier;
    ~Tracked() {
        notifier.reset();
        if (fd >= 0) ::close(fd);
    }
};

DesktopWorkspace::DesktopWorkspace(DesktopApplications& applications, EwmhWindows& windows, MainLoop& loop)
    : m_applications(applications), m_windows(windows), m_loop(loop), m_bootTime(readBootTime()) {
    m_apps = snapshot();
    m_front = frontmostProcessId().value_or(0);
    for (const auto& [pid, app] : m_apps) track(pid);
    m_listToken = m_windows.addWindowListObserver([this] { scheduleRefresh(); });
    m_stateToken = m_windows.addWindowStateObserver([this] { scheduleRefresh(); });
}

DesktopWorkspace::~DesktopWorkspace() {
    *m_alive = false;
    m_windows.removeWindowListObserver(m_listToken);
    m_windows.removeWindowStateObserver(m_stateToken);
    m_tracked.clear();
}

WorkspaceApp DesktopWorkspace::fromRunning(const RunningApplication& running, std::int32_t front) const {
    WorkspaceApp app;
    app.pid = running.pid;
    app.name = running.name;
    app.bundleIdentifier = running.pid == std::int32_t(::getpid()) && !m_ownIdentifier.isEmpty() ? m_ownIdentifier
                                                                                                 : running.bundleIdentifier;
    app.activationPolicy = running.activationPolicy;
    app.hidden = running.hidden;
    app.active = running.pid == front;
    app.launchDate = launchDateOf(running.pid);
    return app;
}

std::optional<QDateTime> DesktopWorkspace::launchDateOf(std::int32_t pid) const {
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const auto stat = ProcFolder().stat(pid);
    if (!stat || m_bootTime <= 0 || ticksPerSecond <= 0) return std::nullopt;
    const double seconds = m_bootTime + double(stat->startTicks) / double(ticksPerSecond);
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

bool DesktopWorkspace::sameProcess(std::int32_t pid, const WorkspaceApp& app) const {
    // The id may have been given to a new process since.
    return isAlive(ProcFolder().stat(pid)) && launchDateOf(pid) == app.launchDate;
}

DesktopWorkspace::Snapshot DesktopWorkspace::snapshot() const {
    Snapshot out;
    const std::int32_t front = frontmostProcessId().value_or(0);
    for (const RunningApplication& running : m_applications.runningApplications()) {
        if (running.pid <= 0 || out.count(running.pid) || !isAlive(ProcFolder().stat(running.pid))) continue;
        out.emplace(running.pid, fromRunning(running, front));
    }
    // An app that closed its last window still runs until its process ends.
    for (const auto& [pid, known] : m_apps) {
        if (out.count(pid) || !sameProcess(pid, known)) continue;
        WorkspaceApp app = known;
        app.hidden = false;
        app.active = false;
        out.emplace(pid, std::move(app));
    }
    return out;
}

std::vector<WorkspaceApp> DesktopWorkspace::workspaceApps() const {
    std::vector<WorkspaceApp> out;
    for (auto& [pid, app] : snapshot()) out.push_back(std::move(app));
    return out;
}

std::optional<WorkspaceApp> DesktopWorkspace::workspaceApp(std::int32_t pid) const {
    if (pid <= 0) return std::nullopt;
    const auto stat = ProcFolder().stat(pid);
    if (!isAlive(stat)) return std::nullopt;
    const std::int32_t front = frontmostProcessId().value_or(0);
    for (const RunningApplication& running : m_windows.runningApplications()) {
        if (running.pid == pid) return fromRunning(running, front);
    }
    if (auto it = m_apps.find(pid); it != m_apps.end() && sameProcess(pid, it->second)) {
        WorkspaceApp app = it->second;
        app.hidden = false;
        app.active = false;
        return app;
    }
    // A windowless process of this user that a desktop entry names.
    if (ProcFolder().owner(pid) != ::getuid()) return std::nullopt;
    const auto entry = m_applications.entryFor(pid, {});
    if (!entry) return std::nullopt;
    RunningApplication running;
    running.pid = pid;
    running.name = entry->name;
    running.bundleIdentifier = entry->id;
    running.activationPolicy = ActivationPolicy::accessory;
    return fromRunning(running, front);
}

std::optional<std::int32_t> DesktopWorkspace::frontmostProcessId() const {
    const auto front = m_windows.frontmostApplication();
    if (!front || front->pid <= 0) return std::nullopt;
    return front->pid;
}

bool DesktopWorkspace::hideApp(std::int32_t pid) { return m_applications.hide(pid); }

bool DesktopWorkspace::unhideApp(std::int32_t pid) { return m_applications.unhide(pid); }

bool DesktopWorkspace::requestQuit(std::int32_t pid) { return m_applications.quit(pid); }

WorkspaceObserverId DesktopWorkspace::observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)> observer) {
    const auto id = m_nextObserver++;
    m_observers.emplace(id, std::move(observer));
    return id;
}

void DesktopWorkspace::removeAppObserver(WorkspaceObserverId id) { m_observers.erase(id); }

void DesktopWorkspace::scheduleRefresh() {
    if (m_refreshPosted) return;
    m_refreshPosted = true;
    m_loop.post([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.expired()) return;
        m_refreshPosted = false;
        refresh();
    });
}

void DesktopWorkspace::track(std::int32_t pid) {
    if (m_tracked.count(pid)) return;
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        // Gone already: the next reading drops it.
        if (errno == ESRCH) scheduleRefresh();
        return;
    }
    auto tracked = std::make_unique<Tracked>();
    tracked->fd = fd;
    tracked->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QSocketNotifier* notifier = tracked->notifier.get();
    // A pidfd stays readable once its process ended: told once.
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, notifier] {
        notifier->setEnabled(false);
        scheduleRefresh();
    });
    m_tracked.emplace(pid, std::move(tracked));
}

void DesktopWorkspace::refresh() {
    Snapshot now = snapshot();
    const std::int32_t front = frontmostProcessId().value_or(0);
    const Snapshot before = std::exchange(m_apps, now);
    const std::int32_t frontBefore = std::exchange(m_front, front);

    for (const auto& [pid, app] : before) {
        if (now.count(pid)) continue;
        m_tracked.erase(pid);
        WorkspaceApp gone = app;
        gone.terminated = true;
        gone.active = false;
        announce(AppLifecycleEvent::terminated, gone);
    }
    for (const auto& [pid, app] : now) {
        auto old = before.find(pid);
        if (old == before.end()) {
            track(pid);
            announce(AppLifecycleEvent::launched, app);
        } else if (old->second.hidden != app.hidden) {
            announce(app.hidden ? AppLifecycleEvent::hidden : AppLifecycleEvent::shown, app);
        }
    }
    if (front != frontBefore) {
        if (auto it = now.find(frontBefore); it != now.end()) announce(AppLifecycleEvent::deactivated, it->second);
        if (auto it = now.find(front); it != now.end()) announce(AppLifecycleEvent::activated, it->second);
    }
}

void DesktopWorkspace::announce(AppLifecycleEvent event, const WorkspaceApp& app) {
    for (const auto& [id, observer] : m_observers) {
        m_loop.post([this, alive = std::weak_ptr<bool>(m_alive), id = id, event, app] {
            if (alive.expired()) return;
            if (auto it = m_observers.find(id); it != m_observers.end()) it->second(event, app);
        });
    }
}

} // namespace vantrel
