#include "automation/server/automation_socket.h"

#include <cmath>

#include <chrono>

#include <poll.h>

#include "kit/services/files/app_folders.h"

#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vantrel::AutomationSocket {

QString path(const std::optional<QString>& bundleID, const QString& supportFolder, const QString& releaseBundleID) {
    if (bundleID && *bundleID == releaseBundleID) return supportFolder + QStringLiteral("/automation.sock");
    const QStringList parts =
        AppFolders::safeName(bundleID.value_or(QStringLiteral("no bundle ID"))).split('.', Qt::SkipEmptyParts);
    const QString last = parts.isEmpty() ? QString() : parts.last();
    // Without a bundle identifier the safe name is the text "no bundle ID" itself.
    const QString name = bundleID ? last : QStringLiteral("no bundle ID");
    return QFileInfo(supportFolder).absolutePath() + QStringLiteral("/automation-") + name + QStringLiteral(".sock");
}

QString path(const AppFolders& folders) {
    return path(folders.bundleID(), folders.applicationSupport(), AppFolders::releaseBundleIdentifier());
}

std::optional<sockaddr_un> address(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    if (bytes.isEmpty() || bytes.size() > kMaxPathBytes) return std::nullopt;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, bytes.constData(), size_t(bytes.size()));
    return addr;
}

int connect(const QString& path) {
    const auto addr = address(path);
    if (!addr) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int rc;
    do {
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof(sockaddr_un));
    } while (rc < 0 && errno == EINTR);
    if (rc < 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool write(const QByteArray& bytes, int fd) {
    QByteArray message = bytes;
    message.append('\n');
    qsizetype done = 0;
    while (done < message.size()) {
        const ssize_t n = ::send(fd, message.constData() + done, size_t(message.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

std::optional<QByteArray> read(int fd, double totalSeconds, const std::function<double()>& now) {
    const auto clock = now ? now : [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
    const double deadline = totalSeconds > 0 ? clock() + totalSeconds : 0;
    QByteArray gathered;
    QByteArray buffer(kReadChunk, Qt::Uninitialized);
    bool any = false;
    for (;;) {
        if (totalSeconds > 0) {
            const double remaining = deadline - clock();
            if (remaining <= 0) return std::nullopt;
            pollfd p{fd, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::ceil(remaining * 1000.0)));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return std::nullopt;
        }
        const ssize_t n = ::recv(fd, buffer.data(), size_t(buffer.size()), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!any) return std::nullopt;
            return gathered;
        }
        any = true;
        const char* start = buffer.constData();
        const void* lf = std::memchr(start, '\n', size_t(n));
        if (lf) {
            gathered.append(start, static_cast<const char*>(lf) - start);
            return gathered;
        }
        gathered.append(start, n);
        if (gathered.size() > kMaxMessage) return std::nullopt;
    }
}

namespace {
void setTimeout(int fd, int option, double seconds) {
    timeval tv{};
    if (seconds > 0) {
        tv.tv_sec = time_t(seconds);
        tv.tv_usec = suseconds_t((seconds - double(tv.tv_sec)) * 1e6);
    }
    ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}
} // namespace

void setReceiveTimeout(int fd, double seconds) { setTimeout(fd, SO_RCVTIMEO, seconds); }
void setSendTimeout(int fd, double seconds) { setTimeout(fd, SO_SNDTIMEO, seconds); }

} // namespace vantrel::AutomationSocket
