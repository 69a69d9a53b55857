#include "platform/process/proc_folder.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace vantrel {

namespace {

// /proc files are small; a longer read means something else sits there.
constexpr qint64 kMaxProcFile = 1 << 20;

std::optional<QByteArray> readSmall(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        const qint64 n = file.read(chunk, sizeof chunk);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        bytes.append(chunk, qsizetype(n));
        if (bytes.size() > kMaxProcFile) return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> readLink(const QString& path) {
    QByteArray buffer(4096, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer.data(), size_t(buffer.size()));
    if (length <= 0 || length >= buffer.size()) return std::nullopt;
    buffer.truncate(qsizetype(length));
    return buffer;
}

std::int64_t field(const QByteArrayList& fields, int index, bool* ok) {
    if (index >= fields.size()) {
        *ok = false;
        return 0;
    }
    bool good = false;
    const std::int64_t value = fields.at(index).toLongLong(&good);
    *ok = *ok && good;
    return value;
}

} // namespace

ProcFolder::ProcFolder(QString root) : m_root(std::move(root)) {}

QString ProcFolder::entry(std::int64_t pid, const char* name) const {
    return m_root + '/' + QString::number(pid) + '/' + QLatin1String(name);
}

std::vector<std::int64_t> ProcFolder::processIds() const {
    std::vector<std::int64_t> ids;
    DIR* dir = ::opendir(QFile::encodeName(m_root).constData());
    if (!dir) return ids;
    while (const dirent* item = ::readdir(dir)) {
        char* end = nullptr;
        const long long pid = std::strtoll(item->d_name, &end, 10);
        if (end != item->d_name && *end == '\0' && pid > 0) ids.push_back(pid);
    }
    ::closedir(dir);
    return ids;
}

std::optional<QByteArrayList> ProcFolder::statFields(std::int64_t pid) const {
    if (pid <= 0) return std::nullopt;
    const std::optional<QByteArray> line = readSmall(entry(pid, "stat"));
    if (!line) return std::nullopt;
    // The name in parentheses may hold spaces and parentheses; the fields follow the last ')'.
    const qsizetype close = line->lastIndexOf(')');
    if (close < 0 || close + 2 > line->size()) return std::nullopt;
    return line->mid(close + 2).trimmed().split(' ');
}

std::optional<ProcStat> ProcFolder::stat(std::int64_t pid) const {
    const std::optional<QByteArrayList> fields = statFields(pid);
    if (!fields || fields->isEmpty() || fields->first().isEmpty()) return std::nullopt;
    // After the name: state(0) ppid(1) pgrp(2) session(3) tty_nr(4) … utime(11) stime(12) … starttime(19).
    bool ok = true;
    ProcStat out;
    out.state = fields->first().at(0);
    out.parentPid = field(*fields, 1, &ok);
    out.processGroup = field(*fields, 2, &ok);
    out.session = field(*fields, 3, &ok);
    out.terminal = field(*fields, 4, &ok);
    out.userTicks = field(*fields, 11, &ok);
    out.systemTicks = field(*fields, 12, &ok);
    out.startTicks = field(*fields, 19, &ok);
    if (!ok) return std::nullopt;
    return out;
}

std::optional<std::int64_t> ProcFolder::parentPid(std::int64_t pid) const {
    const std::optional<QByteArrayList> fields = statFields(pid);
    if (!fields || fields->size() < 2) return std::nullopt;
    bool ok = false;
    const long long parent = fields->at(1).toLongLong(&ok);
    return ok ? std::optional<std::int64_t>(parent) : std::nullopt;
}

QString ProcFolder::name(std::int64_t pid) const {
    if (pid <= 0) return {};
    return QString::fromUtf8(readSmall(entry(pid, "comm")).value_or(QByteArray())).trimmed();
}

QByteArrayList ProcFolder::commandLine(std::int64_t pid) const {
    if (pid <= 0) return {};
    QByteArray bytes = readSmall(entry(pid, "cmdline")).value_or(QByteArray());
    if (bytes.isEmpty()) return {};
    if (bytes.endsWith('\0')) bytes.chop(1);
    return bytes.split('\0');
}

std::optional<QByteArray> ProcFolder::executableBytes(std::int64_t pid) const {
    if (pid <= 0) return std::nullopt;
    return readLink(entry(pid, "exe"));
}

QString ProcFolder::executableLink(std::int64_t pid) const { return entry(pid, "exe"); }

std::optional<uid_t> ProcFolder::owner(std::int64_t pid) const {
    struct stat info {};
    if (pid <= 0 || ::stat(QFile::encodeName(m_root + '/' + QString::number(pid)).constData(), &info) != 0)
        return std::nullopt;
    return info.st_uid;
}

QString selfExecutable() {
    const QString link = selfExecutableLink();
    const QString canonical = QFileInfo(link).canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    return QFile::decodeName(readLink(link).value_or(QByteArray()));
}

QString selfExecutableLink() { return QStringLiteral("/proc/self/exe"); }

bool startDetached(const QString& executable) {
    const QByteArray path = QFile::encodeName(executable);
    if (path.isEmpty()) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so it outlives the caller and its terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return rc == 0;
}

} // namespace vantrel
