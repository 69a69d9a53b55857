#include "app/vantrel_app.h"

#include "app/unix_signals.h"
#include "automation/cli/command_line.h"
#include "automation/links/url_command_handler.h"
#include "platform/apps/presence_server.h"
#include "kit/base/qt_main_loop.h"
#include "kit/services/files/app_folders.h"
#include "platform/core/xdg_places.h"
#include "platform/host/sim_platform.h"
#include "platform/platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <unistd.h>

namespace vantrel {

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList list;
    list.reserve(argc);
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

int runApp(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("Vantrel");
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // closing the last window never quits

    QtMainLoop loop;
    QString problem;
    SimPlatform sim(loop, AppFolders::releaseBundleIdentifier(), &problem);
    if (!problem.isEmpty()) std::fprintf(stderr, "vantrel: %s\n", qPrintable(problem));
    loop.setTimeScale(sim.timeScale());
    // A link given at start goes to a copy that already runs, if there is one;
    // other copies are asked to quit before this one starts.
    const std::optional<QString> link = linkArgument(QCoreApplication::arguments());
    if (link && forwardLinkToRunningCopy(sim.runningApplications(), sim.bundleIdentifier(), *link)) return 0;
    if (!sim.ensureSingleInstance()) return 0;
    const AppFolders folders(sim.places(), std::optional<QString>(sim.bundleIdentifier()));
    Platform& platform = sim.platform();

    VantrelApp app(platform, folders);
    UnixSignals signals([&app](int) { app.quit(); });
    if (PresenceServer* presence = sim.announcePresence([&app] { app.quit(); })) {
        app.links().listenOn(*presence);
    } else {
        std::fprintf(stderr, "vantrel: other copies won't find this one (presence socket unavailable)\n");
    }
    if (link) loop.post([&app, link] { app.links().handle(*link); });

    if (qEnvironmentVariableIsSet("VANTREL_STARTUP_PROBE")) {
        // Reported once the window is up and the loop has nothing left to do.
        loop.post([&] {
            std::fprintf(stderr, "vantrel: ready in %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stderr);
        });
    }
    loop.post([&app] { app.didFinishLaunching(); });
    application.exec();
    return 0;
}

} // namespace

int VantrelApp::main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QStringList arguments = argumentList(argc, argv);

    // A former root process was started with this argument: root idles, anyone else leaves.
    if (arguments.contains(QStringLiteral("--battery-helper"))) {
        if (::geteuid() == 0) {
            for (;;) ::pause();
        }
        return 0;
    }
    if (CommandLine::isCommandLineInvocation(arguments)) {
        std::exit(CommandLine::runCommandLine(arguments.mid(1)));
    }
    return runApp(argc, argv, sinceStart);
}

} // namespace vantrel
