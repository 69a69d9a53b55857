#pragma once

#include "platform/apps/launch_services.h"

#include <QStringList>
#include <map>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;
class Places;
class SimWindows;

// Launch Services of the simulated Mac. The register holds every bundle of
// the simulated Applications folders (real folders with Contents/Info.plist,
// one level deep and one folder below) plus the scenario's entries:
//
//   "launchServices": { "applications": [
//       { "bundleId", "path" (a Mac path), "name",
//         "launch": { "delay" (seconds until the open answers),
//                     "fails" (the failure reason given),
//                     "quitsWhileLaunching": bool,
//                     "ignoresActivation": bool } } ] }
//
// Opening starts the app in the simulated workspace; it reports finished
// launching 0.1 s after the open answered (or quits then).
class SimLaunchServices final : public LaunchServices {
public:
    struct LaunchBehaviour {
        double delay = 0;
        QString fails;                  // empty: the open succeeds
        bool quitsWhileLaunching = false;
        bool ignoresActivation = false;
    };
    struct Entry {
        QString bundleIdentifier;
        QString path;                   // a path on this machine
        QString name;
        LaunchBehaviour launch;
    };
    static constexpr double kFinishLaunchingAfter = 0.1;

    // `searchFolders`: the folders whose bundles are registered (empty: none).
    SimLaunchServices(MainLoop& loop, SimWindows& workspace, QStringList searchFolders = {});
    SimLaunchServices(MainLoop& loop, SimWindows& workspace, const Places& places, const nlohmann::json& scenario);

    QStringList applicationPaths(const QString& bundleIdentifier) const override;
    void openApplication(const QString& path, const AppOpenConfiguration& configuration,
                         std::function<void(Result<WorkspaceApp, AppOpenError>)> done) override;
    void revealInFileViewer(const QString& path) override;
    // Records the open; a file that isn't there can't be opened.
    bool openFile(const QString& path) override;

    // Scripting.
    void addEntry(const Entry& entry);
    // The launch behaviour of every copy of the app.
    void setLaunchBehaviour(const QString& bundleIdentifier, const LaunchBehaviour& behaviour);

    // Inspection.
    struct OpenRequest {
        QString path;
        bool activates = true;
    };
    std::vector<OpenRequest> openRequests() const { return m_requests; }
    QStringList revealed() const { return m_revealed; }
    QStringList openedFiles() const { return m_openedFiles; }

    // The standard five Applications folders of a Mac, resolved through `places`.
    static QStringList standardSearchFolders(const Places& places);

private:
    std::optional<Entry> entryAt(const QString& path) const;
    void finishOpen(const QString& path, const Entry& entry, const AppOpenConfiguration& configuration,
                    std::function<void(Result<WorkspaceApp, AppOpenError>)> done);

    MainLoop& m_loop;
    SimWindows& m_workspace;
    QStringList m_folders;
    mutable std::mutex m_mutex; // the register is read from worker threads
    std::vector<Entry> m_entries;
    std::map<QString, LaunchBehaviour> m_behaviour;
    std::vector<OpenRequest> m_requests;
    QStringList m_revealed;
    QStringList m_openedFiles;
    std::int32_t m_nextPid = 60000;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace vantrel
