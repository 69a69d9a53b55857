#pragma once

// Installing the charge helper on a Linux machine, run as root through
// pkexec: the program copied to a root-owned place, systemd socket and
// service units (the helper starts on its first connection), the polkit
// actions for its rights, and the app it answers recorded.

#include "platform/charge/systemd_charge_helper.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace vantrel {

class ChargeAuthority;

// Runs `systemctl` with the arguments; its exit status.
using Systemctl = std::function<int(const QStringList&)>;

QByteArray helperSocketUnit(const ChargeHelperInstallPaths& paths);
QByteArray helperServiceUnit(const ChargeHelperInstallPaths& paths);

// Copies `helperProgram` into place, writes the units, the rights and the
// app record, and enables the socket. Already installed for this app: 12.
int installChargeHelper(const ChargeHelperInstallPaths& paths, const QString& helperProgram, const QString& appExecutable,
                        ChargeAuthority& authority, const Systemctl& systemctl);
// Stops and disables the helper and removes everything the install wrote.
int uninstallChargeHelper(const ChargeHelperInstallPaths& paths, ChargeAuthority& authority, const Systemctl& systemctl);

} // namespace vantrel
