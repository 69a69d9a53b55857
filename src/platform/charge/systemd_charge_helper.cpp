#include "platform/charge/systemd_charge_helper.h"

#include "shared/charge/charge_vocabulary.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

namespace vantrel {

ChargeHelperInstallPaths::ChargeHelperInstallPaths(QString r) : root(std::move(r)) {
    program = root + QStringLiteral("/usr/local/libexec/vantrel/VantrelChargeHelper");
    socketUnit = root + QStringLiteral("/etc/systemd/system/") + socketUnitName();
    serviceUnit = root + QStringLiteral("/etc/systemd/system/") + serviceUnitName();
    enabledLink = root + QStringLiteral("/etc/systemd/system/sockets.target.wants/") + socketUnitName();
    appRecord = root + QStringLiteral("/var/lib/Vantrel/app-executable");
    rightsFile = root + QStringLiteral("/var/lib/Vantrel/charge-rights.json");
    policyFile = root + QStringLiteral("/usr/share/polkit-1/actions/") + chargeServiceName().toLower() + QStringLiteral(".policy");
    socketPath = QStringLiteral("/run/vantrel-charge-helper/helper.sock");
}

QString ChargeHelperInstallPaths::socketUnitName() { return QStringLiteral("vantrel-charge-helper.socket"); }
QString ChargeHelperInstallPaths::runningProgram() { return QStringLiteral("/proc/self/exe"); }
QString ChargeHelperInstallPaths::serviceUnitName() { return QStringLiteral("vantrel-charge-helper.service"); }

SystemdChargeHelperService::SystemdChargeHelperService(ChargeHelperInstallPaths paths, QString helperProgram, QString appExecutable,
                                                       QString pkexec, Runner run)
    : m_paths(std::move(paths)), m_helper(std::move(helperProgram)), m_app(std::move(appExecutable)), m_pkexec(std::move(pkexec)),
      m_run(std::move(run)) {}

ChargeHelperService::Status SystemdChargeHelperService::status() const {
    // What `systemctl is-enabled` reads for a plain unit: the file, and its link.
    if (!QFileInfo::exists(m_paths.socketUnit)) return Status::notRegistered;
    return QFileInfo(m_paths.enabledLink).isSymLink() ? Status::enabled : Status::requiresApproval;
}

namespace {
std::optional<ChargeHelperService::Error> errorOf(int status) {
    switch (status) {
    case installDone: return std::nullopt;
    case installAppNotFound: return ChargeHelperService::Error{6, QStringLiteral("The charging helper or the app wasn't found.")};
    case installAlreadyDone: return ChargeHelperService::Error{12, QStringLiteral("The charging helper is already installed.")};
    // pkexec: the dialog was dismissed (126) or the user isn't allowed (127).
    case 126: return ChargeHelperService::Error{11, QStringLiteral("The administrator's approval wasn't given.")};
    case 127: return ChargeHelperService::Error{1, QStringLiteral("This account may not install the charging helper.")};
    case -2: return ChargeHelperService::Error{6, QStringLiteral("pkexec isn't available to install the charging helper.")};
    default: return ChargeHelperService::Error{1, QStringLiteral("The charging helper couldn't be installed (status %1).").arg(status)};
    }
}
} // namespace

std::optional<ChargeHelperService::Error> SystemdChargeHelperService::registerHelper() {
    if (!QFileInfo(m_helper).isExecutable()) return errorOf(installAppNotFound);
    return errorOf(m_run(m_pkexec, {m_helper, QStringLiteral("--install"), m_app}));
}

std::optional<ChargeHelperService::Error> SystemdChargeHelperService::unregisterHelper() {
    if (status() == Status::notRegistered) return std::nullopt;
    // The installed copy removes itself: the one beside the app may be another version.
    const QString program = QFileInfo(m_paths.program).isExecutable() ? m_paths.program : m_helper;
    const int status = m_run(m_pkexec, {program, QStringLiteral("--uninstall")});
    return status == installAlreadyDone ? errorOf(installFailed) : errorOf(status);
}

bool SystemdChargeHelperService::appLocationIsTrusted() const { return isInRootOwnedPlace(QFileInfo(m_app).absolutePath()); }

SystemdChargeHelperService::Runner SystemdChargeHelperService::machineRunner() {
    return [](const QString& program, const QStringList& arguments) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        QEventLoop wait;
        int status = -2;
        QObject::connect(&process, &QProcess::finished, &wait, [&](int code, QProcess::ExitStatus how) {
            status = how == QProcess::NormalExit ? code : -1;
            wait.quit();
        });
        process.start();
        if (!process.waitForStarted(5000)) return -2;
        // The approval dialog can take a while: the window keeps drawing meanwhile.
        if (process.state() != QProcess::NotRunning) wait.exec();
        if (status == -2) status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return status;
    };
}

bool isInRootOwnedPlace(const QString& path) {
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    while (true) {
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if (st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH))) return false;
        if (folder == QLatin1String("/")) return true;
        folder = QFileInfo(folder).path();
    }
}

} // namespace vantrel
