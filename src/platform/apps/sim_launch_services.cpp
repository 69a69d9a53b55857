#include "platform/apps/sim_launch_services.h"

#include "kit/base/json.h"
#include "kit/base/main_loop.h"
#include "platform/apps/app_bundles.h"
#include "platform/core/places.h"
#include "platform/windows/sim_windows.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

namespace {

QString nameFromPath(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (name.endsWith(QStringLiteral(".app"))) name.chop(4);
    return name;
}

// The .app folders directly in `folder` and one folder below.
QStringList bundlesIn(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() == QLatin1String("app")) {
            out << entry.filePath();
        } else if (entry.isDir()) {
            const auto inner = QDir(entry.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& nested : inner)
                if (nested.suffix() == QLatin1String("app")) out << nested.filePath();
        }
    }
    return out;
}

} // namespace

SimLaunchServices::SimLaunchServices(MainLoop& loop, SimWindows& workspace, QStringList searchFolders)
    : m_loop(loop), m_workspace(workspace), m_folders(std::move(searchFolders)) {}

SimLaunchServices::SimLaunchServices(MainLoop& loop, SimWindows& workspace, const Places& places,
                                     const nlohmann::json& scenario)
    : SimLaunchServices(loop, workspace, standardSearchFolders(places)) {
    const auto section = scenario.is_object() ? scenario.find("launchServices") : scenario.end();
    if (!scenario.is_object() || section == scenario.end() || !section->is_object()) return;
    const auto apps = section->find("applications");
    if (apps == section->end() || !apps->is_array()) return;
    for (const auto& a : *apps) {
        Entry entry;
        QString macPath;
        if (!json::read(a, "bundleId", entry.bundleIdentifier) || !json::read(a, "path", macPath)) continue;
        entry.path = standardizedPath(places.resolveMacPath(macPath));
        if (!json::read(a, "name", entry.name)) entry.name = nameFromPath(entry.path);
        if (const auto launch = a.find("launch"); launch != a.end() && launch->is_object()) {
            json::read(*launch, "delay", entry.launch.delay);
            json::read(*launch, "fails", entry.launch.fails);
            json::read(*launch, "quitsWhileLaunching", entry.launch.quitsWhileLaunching);
            json::read(*launch, "ignoresActivation", entry.launch.ignoresActivation);
        }
        m_entries.push_back(entry);
    }
}

QStringList SimLaunchServices::standardSearchFolders(const Places& places) {
    return {places.resolveMacPath(QStringLiteral("/Applications")),
            places.resolveMacPath(QStringLiteral("/Applications/Utilities")),
            places.resolveMacPath(QStringLiteral("/System/Applications")),
            places.resolveMacPath(QStringLiteral("/System/Applications/Utilities")),
            places.path(Place::userApplications)};
}

QStringList SimLaunchServices::applicationPaths(const QString& bundleIdentifier) const {
    QStringList out;
    QStringList folders;
    {
        const std::lock_guard lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.bundleIdentifier == bundleIdentifier) out << e.path;
        folders = m_folders;
    }
    for (const QString& folder : folders)
        for (const QString& bundle : bundlesIn(folder)) {
            const auto info = readAppBundle(bundle);
            if (info && info->bundleIdentifier == bundleIdentifier) out << bundle;
        }
    return out;
}

void SimLaunchServices::addEntry(const Entry& entry) {
    const std::lock_guard lock(m_mutex);
    Entry e = entry;
    e.path = standardizedPath(e.path);
    m_entries.push_back(e);
}

void SimLaunchServices::setLaunchBehaviour(const QString& bundleIdentifier, const LaunchBehaviour& behaviour) {
    const std::lock_guard lock(m_mutex);
    m_behaviour[bundleIdentifier] = behaviour;
}

std::optional<SimLaunchServices::Entry> SimLaunchServices::entryAt(const QString& path) const {
    const QString wanted = standardizedPath(path);
    {
        const std::lock_guard lock(m_mutex);
        for (const Entry& e : m_entries)
            if (e.path == wanted) return e;
    }
    const auto info = readAppBundle(wanted);
    if (!info) return std::nullopt;
    Entry e;
    e.bundleIdentifier = info->bundleIdentifier;
    e.path = wanted;
    e.name = info->name.isEmpty() ? nameFromPath(wanted) : info->name;
    return e;
}

void SimLaunchServices::openApplication(const QString& path, const AppOpenConfiguration& configuration,
                                        std::function<void(Result<WorkspaceApp, AppOpenError>)> done) {
    m_requests.push_back({path, configuration.activates});
    auto answer = [this, alive = std::weak_ptr<int>(m_alive), done](Result<WorkspaceApp, AppOpenError> result) {
        m_loop.post([alive, done, result] {
            if (!alive.expired()) done(result);
        });
    };
    auto entry = entryAt(path);
    if (!entry) {
        answer(fail(AppOpenError{QString(), QStringLiteral("The application can't be opened.")}));
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        if (auto it = m_behaviour.find(entry->bundleIdentifier); it != m_behaviour.end()) entry->launch = it->second;
    }
    // No new instance: an app that runs is only brought forward.
    for (const WorkspaceApp& app : m_workspace.workspaceApps()) {
        if (app.bundleIdentifier != entry->bundleIdentifier || app.terminated) continue;
        if (configuration.activates) m_workspace.activateApp(app.pid);
        answer(*m_workspace.workspaceApp(app.pid));
        return;
    }
    auto go = [this, alive = std::weak_ptr<int>(m_alive), path, entry = *entry, configuration, done] {
        if (!alive.expired()) finishOpen(path, entry, configuration, done);
    };
    if (entry->launch.delay > 0) m_loop.after(entry->launch.delay, std::move(go));
    else m_loop.post(std::move(go));
}

void SimLaunchServices::finishOpen(const QString& path, const Entry& entry, const AppOpenConfiguration& configuration,
                                   std::function<void(Result<WorkspaceApp, AppOpenError>)> done) {
    if (!entry.launch.fails.isEmpty()) {
        done(fail(AppOpenError{entry.launch.fails, QStringLiteral("The application couldn't be launched.")}));
        return;
    }
    SimWindows::AppSpec launched;
    launched.pid = m_nextPid++;
    launched.name = entry.name;
    launched.bundleIdentifier = entry.bundleIdentifier;
    launched.bundlePath = standardizedPath(path);
    launched.finishedLaunching = false;
    launched.ignoresActivation = entry.launch.ignoresActivation;
    m_workspace.launchApp(launched);
    const std::int32_t pid = launched.pid;
    m_loop.after(kFinishLaunchingAfter, [this, alive = std::weak_ptr<int>(m_alive), pid, entry, configuration] {
        if (alive.expired()) return;
        if (entry.launch.quitsWhileLaunching) {
            m_workspace.quitApp(pid);
            return;
        }
        m_workspace.setFinishedLaunching(pid);
        if (configuration.activates) m_workspace.activateApp(pid);
    });
    done(*m_workspace.workspaceApp(pid));
}

void SimLaunchServices::revealInFileViewer(const QString& path) { m_revealed << path; }

bool SimLaunchServices::openFile(const QString& path) {
    if (!QFileInfo(path).isFile()) return false;
    m_openedFiles << path;
    return true;
}

} // namespace vantrel
