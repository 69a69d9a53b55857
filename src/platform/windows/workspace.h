#pragma once

#include "platform/windows/window_server.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

// What the workspace tells about an app's life.
enum class AppLifecycleEvent { launched, terminated, activated, deactivated, hidden, shown };

// One app as the shared workspace reports it.
struct WorkspaceApp {
    std::int32_t pid = 0;
    QString name;             // empty: the app has no localized name
    QString bundleIdentifier; // empty: none
    QString bundlePath;       // empty: unknown
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::optional<QDateTime> launchDate;
    bool hidden = false;
    bool active = false;
    bool terminated = false;
    bool finishedLaunching = true;
};

using WorkspaceObserverId = std::uint64_t;

// The shared workspace's hold on other apps: who runs, who is in front, and
// the three polite requests an app may honour or not. Main thread only.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual std::vector<WorkspaceApp> workspaceApps() const = 0;
    // None once the process is gone.
    virtual std::optional<WorkspaceApp> workspaceApp(std::int32_t pid) const = 0;
    virtual std::optional<std::int32_t> frontmostProcessId() const = 0;

    // Each answers whether the system accepted the request; the app decides
    // what it does with it.
    virtual bool hideApp(std::int32_t pid) = 0;
    virtual bool unhideApp(std::int32_t pid) = 0;
    // The ordinary quit request (never forced).
    virtual bool requestQuit(std::int32_t pid) = 0;
    // Asks the app to come to the front (no options); false when no such
    // app runs. Whether it came is read back from the frontmost app.
    virtual bool activateApp(std::int32_t /*pid*/) { return false; }

    // Delivered on the main loop, after the change.
    virtual WorkspaceObserverId observeApps(std::function<void(AppLifecycleEvent, const WorkspaceApp&)> observer) = 0;
    virtual void removeAppObserver(WorkspaceObserverId id) = 0;
};

} // namespace vantrel
