#include "app/vantrel_app.h"

#include "app/unix_signals.h"
#include "automation/cli/command_line.h"
#include "automation/links/url_command_handler.h"
#include "platform/apps/presence_server.h"
#include "platform/apps/single_instance.h"
#include "kit/base/qt_main_loop.h"
#include "kit/services/files/app_folders.h"
#include "platform/core/xdg_places.h"
#include "platform/host/host_platform.h"
#include "platform/platform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace vantrel {

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList list;
    list.reserve(argc);
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

// `--single-instance-wait <seconds>`, left out of the help, lets a test wait
// less for a copy that won't quit; it never makes the wait longer.
double singleInstanceWait(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(QStringLiteral("--single-instance-wait"));
    if (at < 0 || at + 1 >= arguments.size()) return kSingleInstanceDeadline;
    bool ok = false;
    const double seconds = arguments.at(at + 1).toDouble(&ok);
    return ok && seconds > 0 && seconds < kSingleInstanceDeadline ? seconds : kSingleInstanceDeadline;
}

int runApp(int argc, char** argv, const QElapsedTimer& sinceStart) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName("Vantrel");
    QCoreApplication::setApplicationVersion(QStringLiteral(VANTREL_VERSION));
    QApplication::setQuitOnLastWindowClosed(false); // closing the last window never quits

    QtMainLoop loop;
    QString problem;
    HostPlatform::Options options;
    options.bundleIdentifier = AppFolders::releaseBundleIdentifier();
    // Which backend stands behind each facility, said once this copy really starts.
    QStringList backendLines;
    options.log = [&backendLines](const QString& line) { backendLines << line; };
    options.problem = &problem;
    HostPlatform host(PlatformRole::app, &loop, std::move(options));
    if (!problem.isEmpty()) std::fprintf(stderr, "vantrel: %s\n", qPrintable(problem));
    Platform& platform = host.platform();
    // A link given at start goes to a copy that already runs, if there is one,
    // and this copy leaves whatever became of it: any program can open a link,
    // so a link must never restart the user's app. Only a copy started without
    // one asks other copies to quit.
    loop.setTimeScale(host.timeScale());
    const std::optional<QString> link = linkArgument(QCoreApplication::arguments());
    if (link) {
        const LinkForwarding forwarding = forwardLinkToRunningCopy(*platform.runningApplications, host.bundleIdentifier(), *link);
        if (forwarding.kind == LinkForwarding::Kind::delivered) return 0;
        if (forwarding.kind == LinkForwarding::Kind::refused) {
            std::fprintf(stderr, "vantrel: Vantrel is running and didn't take the link: %s.\n", qPrintable(forwarding.reason));
            return 1;
        }
    } else if (!host.ensureSingleInstance(singleInstanceWait(QCoreApplication::arguments()))) {
        return 0;
    }
    const AppFolders folders(*platform.places, std::optional<QString>(host.bundleIdentifier()));
    for (const QString& line : backendLines) std::fprintf(stderr, "vantrel: %s\n", qPrintable(line));

    VantrelApp app(platform, folders);
    UnixSignals signals([&app](int) { app.quit(); });
    if (PresenceServer* presence = host.announcePresence([&app] { app.quit(); })) {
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
    // Only a link the running copy refused ends with another status than 0.
    if (const int status = runApp(argc, argv, sinceStart); status != 0) std::exit(status);
    return 0;
}

} // namespace vantrel
