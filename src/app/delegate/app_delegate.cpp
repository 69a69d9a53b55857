#include "app/delegate/app_delegate.h"

#include "model/settings/app_settings_store.h"
#include "kit/base/main_loop.h"
#include "kit/services/ambient/app_updater.h"
#include "platform/alerts/alerts.h"
#include "platform/process/process_runner.h"

#include <QDir>
#include <QStringList>
#include <thread>

namespace vantrel {

AppDelegate::AppDelegate(ApplicationControl control, MainLoop& loop) : m_control(std::move(control)), m_loop(loop) {}

void AppDelegate::applicationWillFinishLaunching() {
    if (settingsStore && !settingsStore->settings().showsDockIcon && m_control.setActivationPolicy)
        m_control.setActivationPolicy(ActivationPolicy::accessory);
}

void AppDelegate::applicationDidFinishLaunching(AppUpdater* updater, const std::function<void()>& spotlight) {
    if (spotlight) spotlight();
    if (updater) updater->start();
    if (!settingsStore) return;
    const AppSettings& s = settingsStore->settings();
    // With the menu-bar icon off the window stays, so the app remains reachable.
    if (!s.opensWindowAtLaunch && s.showsMenuBarIcon) {
        m_loop.post([close = m_control.closeMainWindows] {
            if (close) close();
        });
    }
}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    if (hasVisibleWindows) return true;
    if (reopenAction) reopenAction();
    if (m_control.activate) m_control.activate();
    return true;
}

void AppDelegate::confirmQuit(const std::vector<ToolID>& runningTools, Alerts& alerts) {
    const bool asks = settingsStore ? settingsStore->settings().asksBeforeQuitting : true;
    if (!asks || runningTools.empty()) {
        if (m_control.terminate) m_control.terminate();
        return;
    }
    AlertRequest request;
    request.messageText = "Keep Vantrel running in the background?";
    request.informativeText = toolListText(runningTools) +
                              " stop working if you quit, until you open Vantrel again. " +
                              "Close the window instead to keep them running in the background.";
    request.buttons = {"Close Window, Keep Running", "Quit"};
    if (m_control.activate) m_control.activate();
    const int answer = alerts.runModal(request);
    if (answer == 1) {
        if (m_control.terminate) m_control.terminate();
    } else if (m_control.closeMainWindows) {
        m_control.closeMainWindows();
    }
}

QString AppDelegate::toolListText(const std::vector<ToolID>& tools, const QLocale& locale) {
    static const ToolID preferred[] = {ToolID::notchHub, ToolID::menuBarCalendar, ToolID::menuBarStats,
                                       ToolID::clipboardHistory};
    std::vector<ToolID> ordered;
    for (ToolID p : preferred) {
        if (std::find(tools.begin(), tools.end(), p) != tools.end()) ordered.push_back(p);
    }
    for (ToolID t : tools) {
        if (std::find(std::begin(preferred), std::end(preferred), t) == std::end(preferred)) ordered.push_back(t);
    }
    QStringList names;
    for (std::size_t i = 0; i < ordered.size() && i < 2; ++i) names << info(ordered[i]).name;
    const std::size_t left = ordered.size() - std::size_t(names.size());
    if (left == 0) return locale.createSeparatedList(names);
    if (left == 1) return names.join(", ") + " and 1 other tool";
    return names.join(", ") + " and " + QString::number(left) + " other tools";
}

namespace SpotlightRegistration {

bool isInApplicationsFolder(const BundleLocation& location) {
    const QString path = QDir::cleanPath(location.bundlePath);
    return path.startsWith("/Applications/") || path.startsWith(location.homePath + "/Applications/");
}

bool isIndexedBySpotlight(const BundleLocation& location, ProcessRunner& runner) {
    const QString& id = location.bundleIdentifier;
    if (id.isEmpty()) return true;
    // The identifier goes into a query only when it can't change it.
    for (QChar c : id) {
        if (!(c.isLetterOrNumber() || c == '.')) return true;
    }
    ProcessRequest request;
    request.program = "/usr/bin/mdfind";
    request.arguments = {"-onlyin", QFileInfo(location.bundlePath).absolutePath(),
                         "kMDItemCFBundleIdentifier == '" + id + "'"};
    const ProcessResult result = runner.run(request);
    if (result.failedToStart || result.timedOut || result.exitStatus != 0) return true;
    const QStringList lines = QString::fromUtf8(result.standardOutput).split('\n', Qt::SkipEmptyParts);
    return lines.contains(location.bundlePath);
}

std::jthread registerWithSpotlight(const BundleLocation& location, ProcessRunner& runner,
                                   std::function<void(const QString&)> registerURL,
                                   std::function<void(std::stop_token)> waitMinute) {
    if (!isInApplicationsFolder(location)) return {};
    // Owned by the caller, not detached: it uses the runner, which goes at quit.
    return std::jthread([location, &runner, registerURL = std::move(registerURL),
                         waitMinute = std::move(waitMinute)](std::stop_token stop) {
        if (registerURL) registerURL(location.bundlePath);
        if (waitMinute) waitMinute(stop);
        if (stop.stop_requested() || isIndexedBySpotlight(location, runner) || stop.stop_requested()) return;
        ProcessRequest import;
        import.program = "/usr/bin/mdimport";
        import.arguments = {location.bundlePath};
        runner.run(import); // best effort; output is not read
    });
}

} // namespace SpotlightRegistration
} // namespace vantrel
