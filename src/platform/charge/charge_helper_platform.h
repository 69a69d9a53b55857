#pragma once

#include "platform/charge/charge_hardware.h"
#include "platform/charge/charge_system.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace vantrel {

class MainLoop;
class PowerSources;
class SimMac;

// What the charge helper runs on, built once by its program entry: the
// machine (sysfs, logind's seat file, the real folders) or the simulated Mac
// the app uses (its shared state, its folder tree).
struct ChargeHelperPlatform {
    std::unique_ptr<SimMac> sim; // only on the simulated Mac
    std::unique_ptr<PowerSources> power;
    std::unique_ptr<ChargeHardware> hardware;
    std::unique_ptr<PowerSettingsTool> pmset;
    std::unique_ptr<ConsoleUsers> console;
    std::unique_ptr<ChargeAuthority> authority;
    QString stateBase;               // the folder the state folder is walked from
    std::uint32_t trustedOwner = 0;  // who must own every folder on the way
    QString socketPath;
    std::function<QString()> appExecutable; // the app recorded at install
    std::function<void()> markRunning;       // tells the service manager the helper is up
    std::function<int(const QStringList&)> launchctl; // the service manager's control tool
    // How much faster than real time the helper's clock runs (the simulated Mac's scripted clock).
    double timeScale = 1.0;
    // Starts hearing what other processes do to the machine, on the helper's loop
    // (the simulated Mac's shared state; the machine's notices need nothing).
    std::function<void(MainLoop&)> watch;
    ~ChargeHelperPlatform();
};

// The real machine: only as root. Sockets and state under fixed root paths.
std::unique_ptr<ChargeHelperPlatform> makeMachineChargeHelperPlatform();
// The simulated Mac as the app finds it; the tree is seeded first, the
// trusted owner is this process's own user.
std::unique_ptr<ChargeHelperPlatform> makeSimChargeHelperPlatform(const QString& serviceName);

// The simulated Mac's service manager: the helper's registration and the
// recorded app executable, under "serviceManager" in the shared state.
// Where the simulated helper listens: in the simulated root when the path
// fits a socket address, else a short name derived from the root.
inline constexpr int kMaxSocketPathBytes = 100;
QString simHelperSocketPath(const QString& simRoot, const QString& serviceName);

} // namespace vantrel
