#include "platform/charge/charge_helper_service.h"

#include "platform/charge/charge_helper_platform.h"
#include "platform/charge/charge_system.h"
#include "platform/process/proc_folder.h"
#include "platform/sim/sim_shared_state.h"

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vantrel {

using Json = nlohmann::json;

namespace {
Json manager(const SimSharedState& state) {
    const Json s = state.read();
    const auto it = s.find("serviceManager");
    return it != s.end() && it->is_object() ? *it : Json::object();
}
std::optional<ChargeHelperService::Error> takeScripted(SimSharedState& state, const char* key) {
    std::optional<ChargeHelperService::Error> out;
    state.update([&](Json& s) {
        Json& m = s["serviceManager"];
        if (!m.is_object()) m = Json::object();
        if (!m.contains(key) || !m[key].is_array() || m[key].empty()) return;
        const Json e = m[key].front();
        m[key].erase(m[key].begin());
        out = ChargeHelperService::Error{e.value("code", 0), QString::fromStdString(e.value("description", std::string()))};
    });
    return out;
}
// An ended process nobody has reaped yet (a zombie) runs no more.
bool alive(std::int64_t pid) {
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) return false;
    const std::optional<ProcStat> stat = ProcFolder().stat(pid);
    return !stat || (stat->state != 'Z' && stat->state != 'X');
}
} // namespace

SimChargeHelperService::SimChargeHelperService(SimSharedState& state, QString simRoot, QString serviceName, QString helperExecutable)
    : m_state(state), m_root(std::move(simRoot)), m_serviceName(std::move(serviceName)), m_helper(std::move(helperExecutable)) {}

ChargeHelperService::Status SimChargeHelperService::status() const {
    const std::string s = manager(m_state).value("status", std::string("notRegistered"));
    if (s == "enabled") return Status::enabled;
    if (s == "requiresApproval") return Status::requiresApproval;
    return Status::notRegistered;
}

std::optional<ChargeHelperService::Error> SimChargeHelperService::registerHelper() {
    if (auto e = takeScripted(m_state, "registerErrors")) return e;
    char exe[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    m_state.update([&](Json& s) {
        Json& m = s["serviceManager"];
        m["status"] = m.value("approvalRequired", false) ? "requiresApproval" : "enabled";
        if (n > 0) m["appExecutable"] = std::string(exe, size_t(n));
    });
    return std::nullopt;
}

std::optional<ChargeHelperService::Error> SimChargeHelperService::unregisterHelper() {
    if (auto e = takeScripted(m_state, "unregisterErrors")) return e;
    if (status() == Status::notRegistered) return Error{6, QStringLiteral("The job isn't registered.")};
    std::int64_t pid = 0;
    m_state.update([&](Json& s) {
        Json& m = s["serviceManager"];
        m["status"] = "notRegistered";
        pid = m.value("helperPid", std::int64_t(0));
        m.erase("helperPid");
    });
    if (alive(pid)) ::kill(pid_t(pid), SIGTERM); // the service manager stops the job it removes
    return std::nullopt;
}

void SimChargeHelperService::openLoginItems() {
    m_state.update([](Json& s) {
        Json& m = s["serviceManager"];
        m["loginItemsOpened"] = m.value("loginItemsOpened", 0) + 1;
    });
}

QString SimChargeHelperService::socketPath() const { return simHelperSocketPath(m_root, m_serviceName); }
std::uint32_t SimChargeHelperService::helperUid() const { return ::geteuid(); }

void SimChargeHelperService::ensureRunning() {
    if (status() != Status::enabled) return;
    bool start = false;
    m_state.update([&](Json& s) {
        Json& m = s["serviceManager"];
        if (alive(m.value("helperPid", std::int64_t(0))) || alive(m.value("startingPid", std::int64_t(0)))) return;
        // A helper that ends at once (it couldn't listen) isn't started again
        // at every connection attempt: one start a second at most.
        const std::int64_t now = QDateTime::currentMSecsSinceEpoch();
        const std::int64_t last = m.value("lastStartMs", std::int64_t(0));
        if (last > 0 && now >= last && now - last < 1000) return;
        m["lastStartMs"] = now;
        start = true;
        m["startingPid"] = ::getpid(); // held under the state's lock: one starter at a time
    });
    if (!start) return;
    qint64 pid = 0;
    QProcess process;
    process.setProgram(m_helper);
    process.setArguments({QStringLiteral("--sim")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_SIM_ROOT"), m_root);
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.startDetached(&pid);
    m_state.update([&](Json& s) {
        Json& m = s["serviceManager"];
        m.erase("startingPid");
        // A pid left by a helper that ended doesn't stand for this one: the next
        // connection attempt must not start yet another.
        if (pid > 0 && !alive(m.value("helperPid", std::int64_t(0)))) m["helperPid"] = pid;
    });
}

std::optional<bool> SimChargeHelperService::legacyProgramIsMissing() const {
    const Json m = manager(m_state);
    const auto it = m.find("legacyProgramIsMissing");
    if (it == m.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

bool SimChargeHelperService::appLocationIsTrusted() const {
    const std::string location = manager(m_state).value("appLocation", std::string("/Applications/Vantrel.app"));
    return QString::fromStdString(location).startsWith(QStringLiteral("/Applications/"));
}

std::optional<QByteArray> SimChargeAuthorizations::create() { return SimChargeAuthority(m_state).createForm(::getpid(), ::getuid()); }

ChargeAuthorizations::Answer SimChargeAuthorizations::extend(const QByteArray& form, const QString& right, const QString& prompt) {
    const QString answer = SimChargeAuthority(m_state).extend(form, right, prompt);
    if (answer == QLatin1String("granted")) return Answer::granted;
    if (answer == QLatin1String("cancelled")) return Answer::cancelled;
    return Answer::denied;
}

void SimChargeAuthorizations::release(const QByteArray& form, bool destroy) { SimChargeAuthority(m_state).release(form, destroy); }

} // namespace vantrel
