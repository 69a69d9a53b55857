#pragma once

// What the kit's views read from their surroundings: the stores and actions
// the main window (or a test) puts at their disposal. Absent entries mean the
// view is shown outside the place that provides them.

#include "kit/catalog/tool_id.h"

#include <QPointer>
#include <functional>
#include <optional>

class QObject;

namespace vantrel {

class PageTabMemory;
class VantrelToast;

// The app settings' favourites; `source` emits changed() when they change.
struct FavouritesAccess {
    std::function<bool(ToolID)> isFavourite;
    std::function<void(ToolID)> toggleFavourite;
    QPointer<QObject> source;
};

// The tool directory's one-line status of a tool; `source` emits changed().
struct ToolStatusAccess {
    std::function<QString(ToolID)> statusLine;
    QPointer<QObject> source;
};

// Starting a new copy of the app and quitting this one.
struct Relauncher {
    // Starts a new instance; true once it has started.
    std::function<bool()> startNewCopy;
    std::function<void()> quit;
};

struct ViewEnvironment {
    std::optional<FavouritesAccess> appSettings;
    std::optional<ToolStatusAccess> directory;
    // Opens a tool's page in the main window; absent outside its detail column.
    std::function<void(ToolID)> openPage;
    PageTabMemory* tabMemory = nullptr;
    VantrelToast* toast = nullptr;
    Relauncher relaunch;
};

// The text of the toast shown when the app could not start its new copy.
inline const char* const kRelaunchFailedText =
    "Vantrel couldn't open again, so it kept running. Quit it and open it again to finish.";

// Quits and reopens the app. Quits only once the new copy has started; when
// it fails to start, the app stays running and says so in a toast.
// Returns whether the app is quitting.
bool relaunchApp(const ViewEnvironment& environment);

} // namespace vantrel
