#pragma once

#include "kit/catalog/tool_id.h"
#include "platform/windows/window_server.h"

#include <QLocale>
#include <QString>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace vantrel {

class Alerts;
class AppSettingsStore;
class AppUpdater;
class MainLoop;
class ProcessRunner;

// ActivationPolicy is the workspace's own (regular, accessory, prohibited).

// What the delegate does to the running application; the app fills these
// with real window and process actions, tests with recorders.
struct ApplicationControl {
    std::function<void(ActivationPolicy)> setActivationPolicy;
    std::function<void()> activate;
    std::function<void()> terminate;
    std::function<void()> closeMainWindows; // every window whose identifier begins with "main"
    std::function<bool()> hasVisibleWindows;
};

// Where the app runs from, for the search-index check after launch.
struct BundleLocation {
    QString bundlePath;       // the app bundle (standardised)
    QString homePath;         // the user's home folder
    QString bundleIdentifier; // empty when there is none
};

// Launch-time presentation, reopening and the quit question.
class AppDelegate {
public:
    AppDelegate(ApplicationControl control, MainLoop& loop);

    // Set once by the application object before launching finishes.
    AppSettingsStore* settingsStore = nullptr;
    std::function<void()> reopenAction;

    void applicationWillFinishLaunching();
    // `updater` may be null; `spotlight` runs the index check (see below).
    void applicationDidFinishLaunching(AppUpdater* updater, const std::function<void()>& spotlight = {});
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    bool applicationShouldHandleReopen(bool hasVisibleWindows);

    // The Quit command: quits at once, or asks while tools are on.
    // `runningTools` are the visible tools that are on, in directory order.
    void confirmQuit(const std::vector<ToolID>& runningTools, Alerts& alerts);

    static QString toolListText(const std::vector<ToolID>& tools, const QLocale& locale = QLocale());

private:
    ApplicationControl m_control;
    MainLoop& m_loop;
};

// Makes sure the desktop search index knows the app, when it runs from an
// Applications folder: registers it, waits a minute, asks the index and
// imports the bundle when it is missing. Runs off the main thread.
namespace SpotlightRegistration {
bool isInApplicationsFolder(const BundleLocation& location);
// True means no import is needed (also on every failure).
bool isIndexedBySpotlight(const BundleLocation& location, ProcessRunner& runner);
// Starts the registration on a thread of its own; `registerURL` stands for
// Launch Services; `waitMinute` is the 60-second wait (injected so tests don't
// wait), which returns early once asked to stop. The caller keeps the thread:
// destroying it (at quit, before `runner` goes) calls off the steps not yet
// taken and waits for the one under way. Not started (an empty thread)
// outside an Applications folder.
std::jthread registerWithSpotlight(const BundleLocation& location, ProcessRunner& runner,
                                   std::function<void(const QString&)> registerURL,
                                   std::function<void(std::stop_token)> waitMinute);
} // namespace SpotlightRegistration

} // namespace vantrel
