// VantrelChargeHelper: the privileged charge daemon. Runs only as root on
// the machine; with --sim it runs for the simulated Mac the app uses.

#include "helper/charge_helper.h"
#include "helper/helper_install.h"
#include "helper/helper_server.h"
#include "kit/base/qt_main_loop.h"
#include "platform/charge/charge_helper_platform.h"
#include "platform/charge/polkit_charge.h"
#include "shared/charge/charge_vocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <csignal>
#include <cstdio>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

namespace {

// Install and removal, run as root through pkexec: `--install <app>` and
// `--uninstall`. Paths are fixed; nothing here comes from the environment.
int runInstaller(int argc, char** argv) {
    const std::string_view mode = argv[1];
    if (::getuid() != 0 || ::geteuid() != 0) {
        std::fputs("Installing Vantrel's charging helper needs an administrator.\n", stderr);
        return 77;
    }
    ::umask(0022);
    QCoreApplication app(argc, argv);
    const ChargeHelperInstallPaths paths;
    PolkitChargeAuthority authority(nullptr, paths.rightsFile, paths.policyFile);
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"), {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    const Systemctl run = [&systemctl](const QStringList& arguments) {
        return systemctl.isEmpty() ? -1 : QProcess::execute(systemctl, arguments);
    };
    if (mode == "--uninstall") return uninstallChargeHelper(paths, authority, run);
    if (argc != 3) return installFailed;
    return installChargeHelper(paths, ChargeHelperInstallPaths::runningProgram(), QString::fromLocal8Bit(argv[2]), authority, run);
}

// The listening socket systemd handed over, when it started us for a connection.
int activationSocket() {
    const QByteArray pid = qgetenv("LISTEN_PID");
    const QByteArray fds = qgetenv("LISTEN_FDS");
    if (pid.isEmpty() || pid.toLongLong() != ::getpid() || fds != "1") return -1;
    return 3;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--install" || std::string_view(argv[1]) == "--uninstall"))
        return runInstaller(argc, argv);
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
    // The loop outlives the platform's watch on it.
    QtMainLoop loop;
    std::unique_ptr<ChargeHelperPlatform> platform =
        sim ? makeSimChargeHelperPlatform(chargeServiceName()) : makeMachineChargeHelperPlatform();
    loop.setTimeScale(platform->timeScale);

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
    helper.addDailyTimer();
    platform->watch(loop);

    HelperServer server(helper, loop, *platform->console, platform->appExecutable);
    const int handed = sim ? -1 : activationSocket();
    bool listening = false;
    if (handed >= 0) {
        listening = server.adopt(handed);
    } else {
        const QString socketFolder = QFileInfo(platform->socketPath).path();
        QDir().mkpath(socketFolder);
        ::chmod(QFile::encodeName(socketFolder).constData(), 0755);
        listening = server.listen(platform->socketPath);
    }
    if (!listening) {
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
