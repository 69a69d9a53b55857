// VantrelChargeHelper: the privileged charge daemon. Runs only as root on
// the machine; with --sim it runs for the simulated Mac the app uses.

#include "helper/charge_helper.h"
#include "helper/helper_server.h"
#include "kit/base/qt_main_loop.h"
#include "platform/charge/charge_helper_platform.h"
#include "shared/charge/charge_vocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

int main(int argc, char** argv) {
    const bool sim = argc == 2 && std::string_view(argv[1]) == "--sim";
    if (!sim && (::getuid() != 0 || ::geteuid() != 0)) {
        std::fputs("VantrelChargeHelper runs only as Vantrel's charging helper, started by launchd.\n", stderr);
        return 77;
    }
    ::umask(0077);
    // Signals arrive as readable events on the main loop, never in handler context.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int signalFd = ::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);

    QCoreApplication app(argc, argv);
    std::unique_ptr<ChargeHelperPlatform> platform =
        sim ? makeSimChargeHelperPlatform(chargeServiceName()) : makeMachineChargeHelperPlatform();
    QtMainLoop loop;

    ChargeHelperEnvironment env;
    env.loop = &loop;
    env.power = platform->power.get();
    env.hardware = platform->hardware.get();
    env.pmset = platform->pmset.get();
    env.console = platform->console.get();
    env.authority = platform->authority.get();
    env.stateBase = platform->stateBase;
    env.trust = {{platform->trustedOwner}, false};
    env.buildString = QStringLiteral(VANTREL_HELPER_BUILD);
    env.launchctl = platform->launchctl;
    env.exit = [](int status) { QCoreApplication::exit(status); };
    env.log = [](const QString& category, const QString& line) {
        std::fprintf(stderr, "%s %s: %s\n", qPrintable(chargeServiceName()), qPrintable(category), qPrintable(line));
    };
    ChargeHelper helper(std::move(env));
    helper.start();

    HelperServer server(helper, loop, *platform->console, platform->appExecutable);
    const QString socketFolder = QFileInfo(platform->socketPath).path();
    QDir().mkpath(socketFolder);
    ::chmod(QFile::encodeName(socketFolder).constData(), 0755);
    if (!server.listen(platform->socketPath)) {
        std::fprintf(stderr, "The charging helper couldn't listen at %s.\n", qPrintable(platform->socketPath));
        helper.restoreForExit();
        return 1;
    }
    platform->markRunning();

    QSocketNotifier notifier(signalFd, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        signalfd_siginfo info {};
        while (::read(signalFd, &info, sizeof info) == sizeof info) {}
        helper.restoreForExit();
        QCoreApplication::exit(0);
    });
    const int status = QCoreApplication::exec();
    return status;
}
