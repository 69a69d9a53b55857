#include "platform/charge/charge_helper_platform.h"

#include <QCryptographicHash>
#include <QDir>

#include "platform/charge/polkit_charge.h"
#include "platform/charge/systemd_charge_helper.h"
#include "platform/dbus/dbus_bus.h"

#include "platform/power/desktop_power_sources.h"
#include "platform/power/power_sources.h"
#include "platform/power/sim_power_sources.h"
#include "platform/sim/sim_mac.h"
#include "platform/sim/sim_shared_state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

ChargeHelperPlatform::~ChargeHelperPlatform() {
    // The facilities hold the simulated Mac's shared state: they go first.
    authority.reset();
    console.reset();
    pmset.reset();
    hardware.reset();
    power.reset();
}

QString simHelperSocketPath(const QString& simRoot, const QString& serviceName) {
    const QString inRoot = simRoot + "/run/" + serviceName + ".sock";
    // A Unix socket address holds 107 bytes: a deep root gets a short name of
    // its own in the user's runtime folder (peers are checked by uid anyway).
    if (QFile::encodeName(inRoot).size() <= kMaxSocketPathBytes) return inRoot;
    const QByteArray digest =
        QCryptographicHash::hash(QFile::encodeName(simRoot + "/" + serviceName), QCryptographicHash::Sha256).toHex().left(20);
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(base) || QFile::encodeName(base).size() > kMaxSocketPathBytes - 40) base = QStringLiteral("/tmp");
    return base + "/vantrel-sim-" + QString::fromLatin1(digest) + ".sock";
}

namespace {
// A root-owned, private file of the install: the app's executable path.
QString recordedAppExecutable() {
    const QByteArray path = QFile::encodeName(ChargeHelperInstallPaths().appRecord);
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022) || st.st_size > 4096)
        return {};
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}
} // namespace

std::unique_ptr<ChargeHelperPlatform> makeMachineChargeHelperPlatform() {
    auto p = std::make_unique<ChargeHelperPlatform>();
    p->power = makeDesktopPowerSources(DbusAddresses{QStringLiteral("unix:path=/run/dbus/system_bus_socket"), QString()});
    p->hardware = std::make_unique<SysfsChargeHardware>();
    p->pmset = std::make_unique<NoPowerSettingsTool>();
    p->console = std::make_unique<LogindConsoleUsers>();
    const ChargeHelperInstallPaths paths;
    p->authority = std::make_unique<PolkitChargeAuthority>(DbusBus::connect(QStringLiteral("unix:path=/run/dbus/system_bus_socket")),
                                                           paths.rightsFile, paths.policyFile);
    p->stateBase = QStringLiteral("/");
    p->trustedOwner = 0;
    p->socketPath = paths.socketPath;
    p->appExecutable = [] { return recordedAppExecutable(); };
    p->markRunning = [] {};
    p->launchctl = [](const QStringList&) { return -1; }; // Linux has no launchd jobs to take over
    p->watch = [](MainLoop&) {}; // UPower and logind send their notices themselves
    return p;
}

std::unique_ptr<ChargeHelperPlatform> makeSimChargeHelperPlatform(const QString& serviceName) {
    auto p = std::make_unique<ChargeHelperPlatform>();
    p->sim = SimMac::load();
    SimMac& mac = *p->sim;
    const QString root = mac.root();
    QDir().mkpath(root + "/var/lib");
    QDir().mkpath(root + "/run");
    SimSharedState& shared = mac.sharedState();
    shared.update([](nlohmann::json& state) {
        if (!state.contains("simOwnerUid")) state["simOwnerUid"] = ::getuid();
    });
    auto section = [&mac](const char* key) {
        const auto& s = mac.section(key);
        return QByteArray::fromStdString(s.is_object() ? s.dump() : std::string("{}"));
    };
    auto power = std::make_unique<SimPowerSources>(mac);
    SimPowerSources* simPower = power.get();
    p->power = std::move(power);
    // Another process (the app, a test) changes the Mac through the shared state: looked at twice a second.
    p->watch = [simPower](MainLoop& loop) { simPower->watch(loop, 0.5); };
    // The scenario's clock: the same rule as the app's.
    if (const auto& clock = mac.section("clock"); clock.is_object())
        if (auto it = clock.find("rate"); it != clock.end() && it->is_number()) {
            const double rate = it->get<double>();
            if (rate >= 1.0 && rate <= 1000.0) p->timeScale = rate;
        }
    p->hardware = std::make_unique<SmcChargeHardware>(std::make_unique<SimSmc>(shared, section("smc")));
    p->pmset = std::make_unique<SimPowerSettingsTool>(shared, section("pmset"));
    p->console = std::make_unique<SimConsoleUsers>(shared);
    p->authority = std::make_unique<SimChargeAuthority>(shared);
    p->stateBase = root;
    p->trustedOwner = ::geteuid();
    p->socketPath = simHelperSocketPath(root, serviceName);
    p->appExecutable = [&shared] {
        const auto state = shared.read();
        const auto sm = state.find("serviceManager");
        if (sm == state.end() || !sm->is_object()) return QString();
        return QString::fromStdString(sm->value("appExecutable", std::string()));
    };
    // launchctl's stand-in: "launchctl.loaded" lists loaded service targets,
    // "launchctl.bootoutStatus" scripts a refused bootout.
    p->launchctl = [&shared](const QStringList& args) {
        int status = -1;
        shared.update([&](nlohmann::json& state) {
            nlohmann::json& l = state["launchctl"];
            if (!l.is_object()) l = nlohmann::json::object();
            nlohmann::json loaded = l.value("loaded", nlohmann::json::array());
            if (args.size() != 2) return;
            const std::string target = args[1].toStdString();
            const auto it = std::find(loaded.begin(), loaded.end(), target);
            if (args[0] == "print") status = it != loaded.end() ? 0 : 113;
            if (args[0] == "bootout") {
                status = l.value("bootoutStatus", 0);
                if (status == 0 && it != loaded.end()) loaded.erase(it);
            }
            l["loaded"] = loaded;
        });
        return status;
    };
    p->markRunning = [&shared] {
        shared.update([](nlohmann::json& state) { state["serviceManager"]["helperPid"] = ::getpid(); });
    };
    return p;
}

} // namespace vantrel
