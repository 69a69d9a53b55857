#include "platform/process/proc_process_table.h"

#include <csignal>

#include <QDir>
#include <QFile>
#include <dirent.h>
#include <set>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr qint64 kSmallFileLimit = 1 << 20;
constexpr qint64 kSocketTableLimit = 64 << 20;

QByteArray readAll(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return {};
    QByteArray out;
    while (out.size() < limit) {
        const QByteArray chunk = file.read(std::min<qint64>(64 * 1024, limit - out.size()));
        if (chunk.isEmpty()) break;
        out += chunk;
    }
    return out;
}

std::optional<QByteArray> readLink(const QString& path) {
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    if (length <= 0) return std::nullopt;
    buffer.truncate(int(length));
    return buffer;
}

// Socket inodes of net/tcp or net/tcp6 rows in the listening state (0A),
// with their port and whether the address is the loopback one.
void listeningSockets(const QByteArray& table, bool v6, std::map<quint64, ListeningPort>& out) {
    const QList<QByteArray> lines = table.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        if (f.size() < 10 || f[3] != "0A") continue;
        const QList<QByteArray> local = f[1].split(':');
        if (local.size() != 2) continue;
        bool ok = false;
        const uint port = local[1].toUInt(&ok, 16);
        if (!ok || port == 0 || port > 65535) continue;
        const quint64 inode = f[9].toULongLong(&ok);
        if (!ok || inode == 0) continue;
        const QByteArray& address = local[0];
        bool loopback = false;
        if (!v6) {
            // The kernel prints the address as one host-order word: the first byte is last.
            loopback = address.size() == 8 && address.right(2) == "7F";
        } else {
            loopback = address == "00000000000000000000000001000000";
            // An IPv4 address mapped into IPv6 (::ffff:127.x.x.x).
            if (address.size() == 32 && address.left(16) == "0000000000000000" && address.mid(16, 8) == "FFFF0000")
                loopback = address.right(2) == "7F";
        }
        out[inode] = ListeningPort{std::uint16_t(port), loopback};
    }
}

} // namespace

ProcfsProcessTable::ProcfsProcessTable(ProcFolder folder)
    : m_folder(std::move(folder)), m_ticksPerSecond(double(std::max(1L, ::sysconf(_SC_CLK_TCK)))) {}

std::optional<std::int32_t> ProcfsProcessTable::parentProcessId(std::int32_t pid) const {
    auto parent = m_folder.parentPid(pid);
    if (!parent) return std::nullopt;
    return std::int32_t(*parent);
}

std::uint32_t ProcfsProcessTable::currentUser() const { return ::getuid(); }

std::int64_t ProcfsProcessTable::bootTime() const {
    const QByteArray stat = readAll(m_folder.root() + QStringLiteral("/stat"), kSmallFileLimit);
    for (const QByteArray& line : stat.split('\n'))
        if (line.startsWith("btime ")) return line.mid(6).trimmed().toLongLong();
    return 0;
}

std::optional<std::vector<ProcessEntry>> ProcfsProcessTable::processes() const {
    const std::int64_t boot = bootTime();
    std::vector<ProcessEntry> out;
    for (std::int64_t pid : m_folder.processIds()) {
        const auto stat = m_folder.stat(pid);
        const auto owner = m_folder.owner(pid);
        if (!stat || !owner) continue;
        out.push_back(ProcessEntry{std::int32_t(pid), std::int32_t(stat->parentPid), std::uint32_t(*owner),
                                   boot + std::int64_t(double(stat->startTicks) / m_ticksPerSecond)});
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<QString> ProcfsProcessTable::executablePath(std::int32_t pid) const {
    auto bytes = m_folder.executableBytes(pid);
    if (!bytes || bytes->isEmpty()) return std::nullopt;
    if (bytes->endsWith(" (deleted)")) bytes->chop(10);
    return QString::fromUtf8(*bytes);
}

std::optional<QStringList> ProcfsProcessTable::arguments(std::int32_t pid) const {
    const QByteArrayList args = m_folder.commandLine(pid);
    if (args.isEmpty()) return std::nullopt;
    QStringList out;
    for (const QByteArray& arg : args) out << QString::fromUtf8(arg);
    return out;
}

std::optional<double> ProcfsProcessTable::cpuSeconds(std::int32_t pid) const {
    const auto stat = m_folder.stat(pid);
    if (!stat) return std::nullopt;
    return double(stat->userTicks + stat->systemTicks) / m_ticksPerSecond;
}

std::optional<QString> ProcfsProcessTable::workingDirectory(std::int32_t pid) const {
    if (pid <= 0) return std::nullopt;
    auto bytes = readLink(m_folder.root() + QLatin1Char('/') + QString::number(pid) + QStringLiteral("/cwd"));
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::vector<ListeningPort> ProcfsProcessTable::listeningPorts(std::int32_t pid) const {
    if (pid <= 0) return {};
    const QString base = m_folder.root() + QLatin1Char('/') + QString::number(pid);
    std::set<quint64> inodes;
    DIR* dir = ::opendir(QFile::encodeName(base + QStringLiteral("/fd")).constData());
    if (!dir) return {};
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        auto target = readLink(base + QStringLiteral("/fd/") + QString::fromLatin1(entry->d_name));
        if (!target || !target->startsWith("socket:[")) continue;
        bool ok = false;
        const quint64 inode = target->mid(8, target->size() - 9).toULongLong(&ok);
        if (ok) inodes.insert(inode);
    }
    ::closedir(dir);
    if (inodes.empty()) return {};
    std::map<quint64, ListeningPort> listening;
    listeningSockets(readAll(base + QStringLiteral("/net/tcp"), kSocketTableLimit), false, listening);
    listeningSockets(readAll(base + QStringLiteral("/net/tcp6"), kSocketTableLimit), true, listening);
    std::vector<ListeningPort> out;
    for (quint64 inode : inodes)
        if (auto it = listening.find(inode); it != listening.end()) out.push_back(it->second);
    return out;
}

bool ProcfsProcessTable::sendSignal(std::int32_t pid, int signal) {
    // Never the whole process group or every process: only one real pid.
    if (pid <= 1) return false;
    return ::kill(pid_t(pid), signal) == 0;
}

} // namespace vantrel
