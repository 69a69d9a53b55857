#pragma once

#include "kit/base/result.h"
#include "platform/windows/workspace.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantrel {

// How an app is opened. An open never adds the app to the recent items and
// never starts a second instance of an app that already runs.
struct AppOpenConfiguration {
    bool activates = true;
};

// Why an open failed: the system's failure reason (may be empty) and its
// general description.
struct AppOpenError {
    QString failureReason;
    QString description;
};

// The system's register of applications and its way to open them.
class LaunchServices {
public:
    virtual ~LaunchServices() = default;

    // The locations of every application registered with the identifier.
    // Any thread.
    virtual QStringList applicationPaths(const QString& bundleIdentifier) const = 0;

    // Opens the app bundle at `path`; `done` runs on the main loop with the
    // running app, or with why it could not be opened. Main thread only.
    virtual void openApplication(const QString& path, const AppOpenConfiguration& configuration,
                                 std::function<void(Result<WorkspaceApp, AppOpenError>)> done) = 0;

    // Shows the item selected in a file-viewer window.
    virtual void revealInFileViewer(const QString& path) = 0;
    // Opens a document in its default app; false when it can't be opened.
    virtual bool openFile(const QString& path) {
        (void)path;
        return false;
    }
};

} // namespace vantrel
