#include "platform/process/responsible_process.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {
constexpr int kMaxSteps = 128;
} // namespace

QString ResponsibleProcess::decodePath(const QByteArray& bytes) { return QString::fromUtf8(bytes); }

ProcResponsibleProcess::ProcResponsibleProcess(OwnsWindow ownsWindow, ProcFolder folder)
    : m_ownsWindow(std::move(ownsWindow)), m_folder(std::move(folder)) {}

bool ProcResponsibleProcess::ownsWindow(pid_t pid) const { return m_ownsWindow && m_ownsWindow(pid); }

std::optional<pid_t> ProcResponsibleProcess::responsiblePID(pid_t pid) const {
    std::int64_t current = pid;
    for (int step = 0; step < kMaxSteps && current > 1; ++step) {
        const std::optional<ProcStat> stat = m_folder.stat(current);
        if (!stat) return std::nullopt;
        if (ownsWindow(pid_t(current))) return pid_t(current);
        if (stat->leadsSession(current) && stat->hasTerminal()) {
            const std::int64_t parent = stat->parentPid;
            return pid_t(parent > 1 && ownsWindow(pid_t(parent)) ? parent : current);
        }
        current = stat->parentPid;
    }
    return std::nullopt;
}

std::optional<QString> ProcResponsibleProcess::executablePath(pid_t pid) const {
    const std::optional<QByteArray> bytes = m_folder.executableBytes(pid);
    if (!bytes) return std::nullopt;
    return decodePath(*bytes);
}

SimResponsibleProcess::SimResponsibleProcess(const nlohmann::json& apps) {
    if (!apps.is_array()) return;
    auto pidOf = [](const nlohmann::json& item) -> pid_t {
        const auto it = item.find("pid");
        return it != item.end() && it->is_number_integer() ? pid_t(it->get<std::int64_t>()) : 0;
    };
    auto textOf = [](const nlohmann::json& item, const char* key) {
        const auto it = item.find(key);
        return it != item.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    for (const nlohmann::json& app : apps) {
        if (!app.is_object()) continue;
        const pid_t pid = pidOf(app);
        if (pid < 1) continue;
        QString executable = textOf(app, "executable");
        if (executable.isEmpty()) {
            const QString name = textOf(app, "name");
            if (!name.isEmpty()) executable = QStringLiteral("/Applications/%1.app/Contents/MacOS/%1").arg(name);
        }
        m_processes[pid] = {pid, executable};
        const auto helpers = app.find("helpers");
        if (helpers == app.end() || !helpers->is_array()) continue;
        for (const nlohmann::json& helper : *helpers) {
            if (!helper.is_object() || pidOf(helper) < 1) continue;
            m_processes[pidOf(helper)] = {pid, textOf(helper, "executable")};
        }
    }
}

std::optional<pid_t> SimResponsibleProcess::responsiblePID(pid_t pid) const {
    const auto it = m_processes.find(pid);
    if (it == m_processes.end()) return std::nullopt;
    return it->second.responsible;
}

std::optional<QString> SimResponsibleProcess::executablePath(pid_t pid) const {
    const auto it = m_processes.find(pid);
    if (it == m_processes.end() || it->second.executable.isEmpty()) return std::nullopt;
    return it->second.executable;
}

} // namespace vantrel
