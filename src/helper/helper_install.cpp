#include "helper/helper_install.h"

#include "helper/helper_rights.h"
#include "kit/base/checked_file.h"
#include "shared/charge/charge_vocabulary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

namespace {

constexpr auto kOwnerRW = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kAllRead = kOwnerRW | QFileDevice::ReadGroup | QFileDevice::ReadOther;
constexpr auto kAllRun = kAllRead | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;

bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions) {
    if (!QDir().mkpath(QFileInfo(path).path())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    // The save file's own mode first, so the file never shows with wider rights.
    file.setPermissions(permissions);
    return file.commit();
}

bool removeIfThere(const QString& path) { return !QFileInfo::exists(path) && !QFileInfo(path).isSymLink() ? true : QFile::remove(path); }

} // namespace

QByteArray helperSocketUnit(const ChargeHelperInstallPaths& paths) {
    // Anyone may connect: the helper judges each peer by its credentials.
    return QStringLiteral("[Unit]\nDescription=Vantrel charging helper socket\n\n"
                          "[Socket]\nListenStream=%1\nSocketMode=0666\nDirectoryMode=0755\n\n"
                          "[Install]\nWantedBy=sockets.target\n")
        .arg(paths.socketPath)
        .toUtf8();
}

QByteArray helperServiceUnit(const ChargeHelperInstallPaths& paths) {
    return QStringLiteral("[Unit]\nDescription=Vantrel charging helper\nRequires=%1\n\n"
                          "[Service]\nExecStart=%2\nUMask=0077\nNoNewPrivileges=yes\n")
        .arg(ChargeHelperInstallPaths::socketUnitName(), paths.program.mid(paths.root.size()))
        .toUtf8();
}

int installChargeHelper(const ChargeHelperInstallPaths& paths, const QString& helperProgram, const QString& appExecutable,
                        ChargeAuthority& authority, const Systemctl& systemctl) {
    const QFileInfo app(appExecutable);
    if (!app.isAbsolute() || !app.isFile() || !app.isExecutable()) return installAppNotFound;
    const auto recorded = readOutsideFile(paths.appRecord, 4096);
    if (recorded && QString::fromUtf8(recorded.value()).trimmed() == app.absoluteFilePath() && QFileInfo::exists(paths.socketUnit) &&
        QFileInfo(paths.program).isFile())
        return installAlreadyDone;

    QFile self(helperProgram);
    if (!self.open(QIODevice::ReadOnly)) return installFailed;
    const QByteArray program = self.readAll();
    if (program.isEmpty() || !writeFile(paths.program, program, kAllRun)) return installFailed;
    if (!writeFile(paths.socketUnit, helperSocketUnit(paths), kAllRead)) return installFailed;
    if (!writeFile(paths.serviceUnit, helperServiceUnit(paths), kAllRead)) return installFailed;
    if (!writeFile(paths.appRecord, app.absoluteFilePath().toUtf8() + '\n', kOwnerRW)) return installFailed;
    HelperRights rights(authority, {});
    if (!rights.install(true)) return installFailed;
    if (systemctl({QStringLiteral("daemon-reload")}) != 0) return installFailed;
    if (systemctl({QStringLiteral("enable"), QStringLiteral("--now"), ChargeHelperInstallPaths::socketUnitName()}) != 0) return installFailed;
    return installDone;
}

int uninstallChargeHelper(const ChargeHelperInstallPaths& paths, ChargeAuthority& authority, const Systemctl& systemctl) {
    // Stopping the service lets a running helper put the battery back first.
    systemctl({QStringLiteral("disable"), QStringLiteral("--now"), ChargeHelperInstallPaths::socketUnitName(),
               ChargeHelperInstallPaths::serviceUnitName()});
    HelperRights(authority, {}).removeAll();
    bool removed = true;
    for (const QString& path : {paths.socketUnit, paths.serviceUnit, paths.program, paths.appRecord, paths.rightsFile, paths.policyFile})
        removed = removeIfThere(path) && removed;
    systemctl({QStringLiteral("daemon-reload")});
    return removed ? installDone : installFailed;
}

} // namespace vantrel
