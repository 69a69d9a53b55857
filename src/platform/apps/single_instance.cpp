#include "platform/apps/single_instance.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "platform/alerts/alerts.h"
#include "platform/apps/running_applications.h"

#include <QEventLoop>

namespace vantrel {

bool ensureSingleInstance(const SingleInstanceCheck& check) {
    if (check.bundleIdentifier.isEmpty() || !check.applications || !check.clock) return true;
    RunningApplications& apps = *check.applications;
    std::vector<RunningCopy> copies = apps.others(check.bundleIdentifier);
    std::erase_if(copies, [&](const RunningCopy& c) { return apps.isTerminated(c); });
    if (copies.empty()) return true;

    for (const RunningCopy& copy : copies) apps.requestTerminate(copy);

    auto allTerminated = [&] {
        for (const RunningCopy& copy : copies) {
            if (!apps.isTerminated(copy)) return false;
        }
        return true;
    };
    const double deadline = check.clock->uptime() + check.deadline;
    for (;;) {
        if (allTerminated()) break;
        if (check.clock->uptime() >= deadline || !check.runLoopFor) break;
        check.runLoopFor(kSingleInstanceStep);
    }

    if (allTerminated()) return true;
    if (check.alerts) {
        AlertRequest alert;
        alert.style = AlertStyle::warning;
        alert.messageText = QStringLiteral("The previous copy of Vantrel is still running");
        alert.informativeText = QStringLiteral(
            "Quit the previous copy, then open this version again. If it is paused in Xcode, stop that run first.");
        alert.buttons = {QStringLiteral("OK")};
        check.alerts->runModal(alert);
    }
    return false;
}

void runMainLoopFor(MainLoop& loop, double seconds) {
    QEventLoop events;
    const TimerId id = loop.after(seconds, [&events] { events.quit(); });
    events.exec();
    loop.cancel(id);
}

} // namespace vantrel
