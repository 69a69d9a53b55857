#include "kit/base/checked_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

Failure<OutsideFileError> refuse(OutsideFileProblem problem) {
    switch (problem) {
    case OutsideFileProblem::missing: return fail(OutsideFileError{problem, QStringLiteral("it doesn't exist")});
    case OutsideFileProblem::isFolder: return fail(OutsideFileError{problem, QStringLiteral("it is a folder, not a file")});
    case OutsideFileProblem::notRegular: return fail(OutsideFileError{problem, QStringLiteral("it isn't a regular file")});
    case OutsideFileProblem::tooLarge: return fail(OutsideFileError{problem, QStringLiteral("it is too large")});
    case OutsideFileProblem::unreadable: break;
    }
    return fail(OutsideFileError{OutsideFileProblem::unreadable, QStringLiteral("it can't be read")});
}

OutsideFileProblem problemOf(mode_t mode) {
    return S_ISDIR(mode) ? OutsideFileProblem::isFolder : OutsideFileProblem::notRegular;
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

namespace {

// Opens a regular file without blocking or following a link (unless asked):
// the descriptor, or the problem.
Result<int, OutsideFileError> openOutsideFile(const char* path, FollowLinks follow) {
    if (!path || !*path) return refuse(OutsideFileProblem::missing);
    if (follow == FollowLinks::yes) {
        struct stat target {};
        if (::stat(path, &target) != 0) {
            return refuse(errno == ENOENT || errno == ENOTDIR ? OutsideFileProblem::missing : OutsideFileProblem::unreadable);
        }
        if (!S_ISREG(target.st_mode)) return refuse(problemOf(target.st_mode));
    }
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (follow == FollowLinks::no) flags |= O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return refuse(OutsideFileProblem::missing);
        if (errno == ELOOP || errno == ENXIO) return refuse(OutsideFileProblem::notRegular);
        if (errno == EISDIR) return refuse(OutsideFileProblem::isFolder);
        return refuse(OutsideFileProblem::unreadable);
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const OutsideFileProblem problem = ::fstat(fd, &info) != 0 ? OutsideFileProblem::unreadable : problemOf(info.st_mode);
        ::close(fd);
        return refuse(problem);
    }
    return fd;
}

} // namespace

Result<QByteArray, OutsideFileError> readOutsideFileTail(const QString& path, qint64 tail, FollowLinks follow) {
    auto opened = openOutsideFile(QFile::encodeName(path).constData(), follow);
    if (!opened) return fail(opened.error());
    Descriptor file;
    file.fd = opened.value();
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return refuse(OutsideFileProblem::unreadable);
    const qint64 start = info.st_size > tail ? info.st_size - tail : 0;
    QByteArray bytes;
    bytes.resize(qsizetype(std::max<qint64>(0, std::min<qint64>(tail, info.st_size - start))));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::pread(file.fd, bytes.data() + filled, size_t(bytes.size() - filled), off_t(start + filled));
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(OutsideFileProblem::unreadable);
        }
        if (n == 0) break;
        filled += n;
    }
    bytes.truncate(filled);
    return bytes;
}

Result<QByteArray, OutsideFileError> readOutsideFile(const char* path, qint64 limit, FollowLinks follow) {
    if (!path || !*path) return refuse(OutsideFileProblem::missing);
    // A followed link is looked at before it is opened: opening a device can
    // have effects of its own (a terminal, a tape), so it is never opened.
    if (follow == FollowLinks::yes) {
        struct stat target {};
        if (::stat(path, &target) != 0) {
            return refuse(errno == ENOENT || errno == ENOTDIR ? OutsideFileProblem::missing : OutsideFileProblem::unreadable);
        }
        if (!S_ISREG(target.st_mode)) return refuse(problemOf(target.st_mode));
    }
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (follow == FollowLinks::no) flags |= O_NOFOLLOW;
    Descriptor file;
    do {
        file.fd = ::open(path, flags);
    } while (file.fd < 0 && errno == EINTR);
    if (file.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return refuse(OutsideFileProblem::missing);
        if (errno == ELOOP) return refuse(OutsideFileProblem::notRegular); // a link where none is allowed
        if (errno == ENXIO) return refuse(OutsideFileProblem::notRegular); // a socket
        if (errno == EISDIR) return refuse(OutsideFileProblem::isFolder);
        return refuse(OutsideFileProblem::unreadable);
    }
    // What was opened counts, not what the path showed a moment before.
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) return refuse(OutsideFileProblem::unreadable);
    if (!S_ISREG(info.st_mode)) return refuse(problemOf(info.st_mode));
    if (limit < 0 || info.st_size > limit) return refuse(OutsideFileProblem::tooLarge);

    // Read at most one byte past the limit: a file that grew meanwhile is still refused.
    QByteArray bytes;
    bytes.resize(qsizetype(info.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit) return refuse(OutsideFileProblem::tooLarge);
            bytes.resize(qsizetype(std::min<qint64>(limit + 1, qint64(filled) * 2 + 4096)));
        }
        const ssize_t n = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(OutsideFileProblem::unreadable);
        }
        if (n == 0) break;
        filled += n;
    }
    if (filled > limit) return refuse(OutsideFileProblem::tooLarge);
    bytes.truncate(filled);
    return bytes;
}

Result<QByteArray, OutsideFileError> readOutsideFile(const QString& path, qint64 limit, FollowLinks follow) {
    return readOutsideFile(QFile::encodeName(path).constData(), limit, follow);
}

QString unreadableCopyPath(const QString& path, const QDateTime& when, const QString& fallbackSuffix) {
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? fallbackSuffix : info.suffix();
    const QString base = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".unreadable-") +
                         when.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss"));
    QString candidate = base + QLatin1Char('.') + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n) candidate = base + QLatin1Char('-') + QString::number(n) + QLatin1Char('.') + suffix;
    return candidate;
}

} // namespace vantrel
