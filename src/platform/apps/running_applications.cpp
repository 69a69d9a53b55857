#include "platform/apps/running_applications.h"

#include "kit/base/safe_name.h"

#include "kit/base/clock.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vantrel {

namespace {

// A connected client socket, closed on scope exit.
struct Client {
    int fd = -1;
    int error = 0;
    ~Client() {
        if (fd >= 0) ::close(fd);
    }
};

// Connects without blocking. A full backlog (EAGAIN) still means someone listens.
void connectTo(const QString& path, Client& client) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path) {
        client.error = ENAMETOOLONG;
        return;
    }
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    client.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (client.fd < 0) {
        client.error = errno;
        return;
    }
    if (::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        client.error = errno;
        ::close(client.fd);
        client.fd = -1;
    }
}

// The listening end must belong to the same user as this process.
bool serverIsSameUser(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && cred.uid == ::geteuid();
}

bool processGone(qint64 pid) { return pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH); }

bool sendLine(int fd, const QByteArray& line) {
    qsizetype sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.constData() + sent, size_t(line.size() - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false; // a full buffer on a one-line request means the peer is not reading
        }
        sent += n;
    }
    return true;
}

} // namespace

bool ensurePrivateFolder(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        if (errno != ENOENT || !QDir().mkpath(folder)) return false;
        ::chmod(path.constData(), 0700);
    }
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) return false;
    return true;
}

RunningApplications::RunningApplications(QString runtimeFolder, qint64 ownProcessId)
    : m_runtime(QDir::cleanPath(runtimeFolder)), m_ownPid(ownProcessId > 0 ? ownProcessId : qint64(::getpid())) {}

QString RunningApplications::safeName(const QString& bundleIdentifier) { return vantrel::safeName(bundleIdentifier); }

QString RunningApplications::presenceFolder(const QString& bundleIdentifier) const {
    return m_runtime + "/vantrel/" + safeName(bundleIdentifier);
}

std::vector<RunningCopy> RunningApplications::others(const QString& bundleIdentifier) const {
    std::vector<RunningCopy> copies;
    const QString folder = presenceFolder(bundleIdentifier);
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.sock")}, QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool ok = false;
        const qint64 pid = name.chopped(5).toLongLong(&ok);
        if (!ok || pid <= 0 || pid == m_ownPid) continue;
        const QString path = folder + '/' + name;
        if (processGone(pid)) {
            QFile::remove(path); // left behind by a copy that crashed
            continue;
        }
        Client client;
        connectTo(path, client);
        if (client.fd < 0 && client.error != EAGAIN) continue; // not listening: not a live copy
        if (client.fd >= 0 && !serverIsSameUser(client.fd)) continue;
        copies.push_back({pid, path});
    }
    std::sort(copies.begin(), copies.end(), [](const RunningCopy& a, const RunningCopy& b) { return a.processId < b.processId; });
    return copies;
}

bool RunningApplications::requestTerminate(const RunningCopy& copy) const {
    Client client;
    connectTo(copy.socketPath, client);
    if (client.fd < 0 || !serverIsSameUser(client.fd)) return false;
    return sendLine(client.fd, "terminate\n");
}

bool RunningApplications::isTerminated(const RunningCopy& copy) const {
    if (processGone(copy.processId)) return true;
    Client client;
    connectTo(copy.socketPath, client);
    return client.fd < 0 && (client.error == ECONNREFUSED || client.error == ENOENT);
}

std::optional<QString> RunningApplications::request(const RunningCopy& copy, const QString& line, double timeoutSeconds) const {
    Client client;
    connectTo(copy.socketPath, client);
    if (client.fd < 0 || !serverIsSameUser(client.fd)) return std::nullopt;
    if (!sendLine(client.fd, line.toUtf8() + '\n')) return std::nullopt;
    const SystemClock clock;
    const double deadline = clock.uptime() + timeoutSeconds;
    QByteArray reply;
    for (;;) {
        const qsizetype end = reply.indexOf('\n');
        if (end >= 0) return QString::fromUtf8(reply.left(end));
        const double remaining = deadline - clock.uptime();
        if (remaining <= 0 || reply.size() > 4096) return std::nullopt;
        pollfd p{client.fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(remaining * 1000) + 1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char buffer[512];
        const ssize_t n = ::recv(client.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.append(buffer, n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return std::nullopt;
        }
    }
}

} // namespace vantrel
