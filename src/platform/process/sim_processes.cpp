#include "platform/process/sim_processes.h"

#include "kit/base/json.h"

#include <QStringList>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace vantrel {

namespace {

bool versionAtLeast(const QString& version, int major, int minor) {
    const QStringList parts = version.split(QLatin1Char('.'));
    const int a = parts.value(0).toInt();
    const int b = parts.value(1).toInt();
    return a > major || (a == major && b >= minor);
}

void readAudio(const nlohmann::json& entry, SimProcesses::Process& p) {
    const auto audio = entry.find("audio");
    if (audio == entry.end() || !audio->is_object()) return;
    bool on = false;
    p.audioOutput = json::read(*audio, "output", on) && on;
    p.audioInput = json::read(*audio, "input", on) && on;
}

} // namespace

SimProcesses::SimProcesses(const nlohmann::json& scenario) {
    if (!scenario.is_object()) return;
    if (const auto machine = scenario.find("machine"); machine != scenario.end()) {
        QString version;
        if (json::read(*machine, "osVersion", version)) m_supported = versionAtLeast(version, 14, 4);
    }
    if (auto table = scenario.find("processes"); table != scenario.end() && table->is_array()) m_hasTable = true;
    for (const char* key : {"apps", "processes"}) {
        const auto list = scenario.find(key);
        if (list == scenario.end() || !list->is_array()) continue;
        for (const auto& entry : *list) {
            Process p;
            if (!json::read(entry, "pid", p.pid) || p.pid <= 0) continue;
            json::read(entry, "ppid", p.ppid);
            json::read(entry, "name", p.name);
            json::read(entry, "path", p.path);
            readAudio(entry, p);
            std::uint32_t uid = 0;
            if (json::read(entry, "uid", uid)) p.uid = uid;
            std::vector<QString> args;
            if (json::readList(entry, "args", args)) p.args = QStringList(args.begin(), args.end());
            QString cwd;
            if (json::read(entry, "cwd", cwd)) p.cwd = cwd;
            json::read(entry, "start", p.start);
            json::read(entry, "cpuSeconds", p.cpuSeconds);
            if (auto ports = entry.find("listening"); ports != entry.end() && ports->is_array())
                for (const auto& port : *ports)
                    if (port.is_number_integer() && port.get<int>() > 0 && port.get<int>() < 65536)
                        p.ports.push_back(ListeningPort{port.get<std::uint16_t>(), true});
            m_processes.emplace(p.pid, p);
        }
    }
    if (const auto responsible = scenario.find("responsible"); responsible != scenario.end() && responsible->is_object()) {
        m_lookup = true;
        for (const auto& [key, value] : responsible->items()) {
            bool ok = false;
            const int pid = QString::fromStdString(key).toInt(&ok);
            if (ok && value.is_number_integer()) m_responsible[pid] = value.get<std::int32_t>();
        }
    }
    if (const auto audio = scenario.find("audio"); audio != scenario.end()) json::read(*audio, "listUnreadable", m_listUnreadable);
}

std::optional<std::int32_t> SimProcesses::parentProcessId(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    auto it = m_processes.find(pid);
    if (it == m_processes.end()) return std::nullopt;
    return it->second.ppid;
}

bool SimProcesses::hasResponsibilityLookup() const {
    const std::lock_guard lock(m_mutex);
    return m_lookup;
}

std::int32_t SimProcesses::responsibleProcessId(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    auto it = m_responsible.find(pid);
    return it == m_responsible.end() ? 0 : it->second;
}

bool SimProcesses::supported() const {
    const std::lock_guard lock(m_mutex);
    return m_supported;
}

std::optional<std::vector<AudioProcessObject>> SimProcesses::processObjects() const {
    const std::lock_guard lock(m_mutex);
    if (m_listUnreadable) return std::nullopt;
    std::vector<AudioProcessObject> out;
    for (const auto& [pid, p] : m_processes) {
        if (!p.audioOutput && !p.audioInput) continue;
        out.push_back({pid, p.audioOutput.value_or(false), p.audioInput.value_or(false)});
    }
    return out;
}

void SimProcesses::addProcess(const Process& process) {
    const std::lock_guard lock(m_mutex);
    m_hasTable = true;
    m_processes[process.pid] = process;
}

std::uint32_t SimProcesses::currentUser() const { return ::getuid(); }

std::optional<std::vector<ProcessEntry>> SimProcesses::processes() const {
    const std::lock_guard lock(m_mutex);
    if (!m_hasTable && m_fallback) return m_fallback->processes();
    if (m_processes.empty()) return std::nullopt;
    std::vector<ProcessEntry> out;
    for (const auto& [pid, p] : m_processes) out.push_back({pid, p.ppid, p.uid.value_or(::getuid()), p.start});
    return out;
}

std::optional<QString> SimProcesses::executablePath(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    if (!m_hasTable && m_fallback) return m_fallback->executablePath(pid);
    auto it = m_processes.find(pid);
    if (it == m_processes.end() || it->second.path.isEmpty()) return std::nullopt;
    return it->second.path;
}

std::optional<QStringList> SimProcesses::arguments(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    if (!m_hasTable && m_fallback) return m_fallback->arguments(pid);
    auto it = m_processes.find(pid);
    if (it == m_processes.end() || it->second.args.isEmpty()) return std::nullopt;
    return it->second.args;
}

std::optional<double> SimProcesses::cpuSeconds(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    if (!m_hasTable && m_fallback) return m_fallback->cpuSeconds(pid);
    auto it = m_processes.find(pid);
    if (it == m_processes.end()) return std::nullopt;
    return it->second.cpuSeconds;
}

std::optional<QString> SimProcesses::workingDirectory(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    if (!m_hasTable && m_fallback) return m_fallback->workingDirectory(pid);
    auto it = m_processes.find(pid);
    if (it == m_processes.end()) return std::nullopt;
    return it->second.cwd;
}

std::vector<ListeningPort> SimProcesses::listeningPorts(std::int32_t pid) const {
    const std::lock_guard lock(m_mutex);
    if (!m_hasTable && m_fallback) return m_fallback->listeningPorts(pid);
    auto it = m_processes.find(pid);
    if (it == m_processes.end()) return {};
    return it->second.ports;
}

void SimProcesses::setCpuSeconds(std::int32_t pid, double seconds) {
    const std::lock_guard lock(m_mutex);
    if (auto it = m_processes.find(pid); it != m_processes.end()) it->second.cpuSeconds = seconds;
}

void SimProcesses::removeProcess(std::int32_t pid) {
    const std::lock_guard lock(m_mutex);
    m_processes.erase(pid);
}

void SimProcesses::setAudio(std::int32_t pid, std::optional<bool> output, std::optional<bool> input) {
    const std::lock_guard lock(m_mutex);
    Process& p = m_processes[pid];
    p.pid = pid;
    p.audioOutput = output;
    p.audioInput = input;
}

void SimProcesses::setResponsible(std::int32_t pid, std::int32_t responsible) {
    const std::lock_guard lock(m_mutex);
    m_lookup = true;
    m_responsible[pid] = responsible;
}

void SimProcesses::setResponsibilityLookup(bool available) {
    const std::lock_guard lock(m_mutex);
    m_lookup = available;
}

void SimProcesses::setListUnreadable(bool unreadable) {
    const std::lock_guard lock(m_mutex);
    m_listUnreadable = unreadable;
}

void SimProcesses::setSystemVersion(const QString& version) {
    const std::lock_guard lock(m_mutex);
    m_supported = versionAtLeast(version, 14, 4);
}

bool SimProcesses::sendSignal(std::int32_t pid, int signal) {
    if (pid <= 1) return false;
    std::lock_guard lock(m_mutex);
    m_signals.emplace_back(pid, signal);
    return true;
}

std::vector<std::pair<std::int32_t, int>> SimProcesses::signalsSent() const {
    std::lock_guard lock(m_mutex);
    return m_signals;
}

} // namespace vantrel
