#pragma once

// The charge helper's installation on a Linux machine: where the installer
// puts it (systemd units, polkit actions, the admitted app), and the app's
// view of it — installed and enabled through pkexec, reached on its socket.

#include "platform/charge/charge_helper_service.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantrel {

struct ChargeHelperInstallPaths {
    // Everything lives under `root` ("" on the machine; a folder in tests).
    explicit ChargeHelperInstallPaths(QString root = {});
    QString root;
    QString program;      // the installed helper
    QString socketUnit;
    QString serviceUnit;
    QString enabledLink;  // the socket unit's link in sockets.target.wants
    QString appRecord;    // the app's executable, the only peer admitted
    QString rightsFile;   // the rights' definitions
    QString policyFile;   // polkitd's actions
    QString socketPath;   // where systemd listens for the helper
    static QString socketUnitName();
    static QString serviceUnitName();
    // The program now running, to be copied into place by the installer.
    static QString runningProgram();
};

// The installer's exit codes, which the app reads back through pkexec.
enum ChargeHelperInstallStatus : int {
    installDone = 0,
    installFailed = 1,
    installAppNotFound = 6,
    installAlreadyDone = 12,
};

class SystemdChargeHelperService final : public ChargeHelperService {
public:
    // Runs a program with arguments and gives its exit status (-2 when it
    // couldn't start); the machine's runs pkexec without freezing the window.
    using Runner = std::function<int(const QString& program, const QStringList& arguments)>;
    SystemdChargeHelperService(ChargeHelperInstallPaths paths, QString helperProgram, QString appExecutable, QString pkexec,
                               Runner run);

    Status status() const override;
    std::optional<Error> registerHelper() override;
    std::optional<Error> unregisterHelper() override;
    void openLoginItems() override {}
    QString socketPath() const override { return m_paths.socketPath; }
    std::uint32_t helperUid() const override { return 0; }
    void ensureRunning() override {} // systemd starts it on the first connection
    std::optional<bool> legacyProgramIsMissing() const override { return std::nullopt; }
    bool appLocationIsTrusted() const override;

    static Runner machineRunner();

private:
    ChargeHelperInstallPaths m_paths;
    QString m_helper;
    QString m_app;
    QString m_pkexec;
    Runner m_run;
};

// Whether every folder from `path`'s up to `/` is owned by root and writable
// by nobody else, so only an administrator could swap the program.
bool isInRootOwnedPlace(const QString& path);

} // namespace vantrel
