#include "helper/root_directory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using Kind = RootDirectory::Failure::Kind;

std::optional<Kind> folderProblem(int fd, const RootDirectory::Trust& trust) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return Kind::notDirectory;
    if (!trust.owners.contains(st.st_uid)) return Kind::wrongOwner;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        if (!(trust.allowsStickyShared && (st.st_mode & S_ISVTX))) return Kind::writableByOthers;
    }
    return std::nullopt;
}

// A full flush of the file to stable storage.
bool flush(int fd) { return ::fsync(fd) == 0; }

} // namespace

bool RootDirectory::isValidName(const QString& name) {
    const QByteArray utf8 = name.toUtf8();
    return !utf8.isEmpty() && utf8 != "." && utf8 != ".." && !utf8.contains('/') && !utf8.contains('\0') && utf8.size() < 256;
}

std::variant<std::unique_ptr<RootDirectory>, RootDirectory::Failure> RootDirectory::open(
    const QString& base, const QStringList& components, const std::map<QString, int>& createModes, const Trust& trust) {
    for (const QString& c : components)
        if (!isValidName(c)) return Failure{Kind::badName, c};
    const QString baseName = base == "/" ? QStringLiteral("/") : base;
    int parent = ::open(base.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return Failure{Kind::missing, baseName};
    if (auto problem = folderProblem(parent, trust)) {
        ::close(parent);
        return Failure{*problem, baseName};
    }
    for (const QString& c : components) {
        const QByteArray name = c.toUtf8();
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int fd = ::openat(parent, name.constData(), flags);
        int error = fd < 0 ? errno : 0;
        const auto mode = createModes.find(c);
        if (fd < 0 && error == ENOENT && mode != createModes.end()) {
            if (::mkdirat(parent, name.constData(), mode_t(mode->second)) == 0 || errno == EEXIST) {
                fd = ::openat(parent, name.constData(), flags);
                error = fd < 0 ? errno : 0;
                if (fd >= 0) (void)::fchmod(fd, mode_t(mode->second)); // exactly the mode, whatever the umask took
            } else {
                error = errno;
            }
        }
        if (fd < 0) {
            struct stat st {};
            const bool isLink = ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
            ::close(parent);
            if (isLink || error == ELOOP) return Failure{Kind::link, c};
            if (error == ENOTDIR) return Failure{Kind::notDirectory, c};
            return Failure{Kind::missing, c};
        }
        ::close(parent);
        if (auto problem = folderProblem(fd, trust)) {
            ::close(fd);
            return Failure{*problem, c};
        }
        parent = fd;
    }
    QString path = base == "/" ? QString() : base;
    for (const QString& c : components) path += "/" + c;
    if (path.isEmpty()) path = "/";
    return std::unique_ptr<RootDirectory>(new RootDirectory(path, trust, parent));
}

RootDirectory::~RootDirectory() { ::close(m_fd); }

bool RootDirectory::contains(const QString& name) const {
    struct stat st {};
    return isValidName(name) && ::fstatat(m_fd, name.toUtf8().constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<QByteArray> RootDirectory::read(const QString& name, qint64 maxBytes) const {
    if (!isValidName(name)) return std::nullopt;
    const int fd = ::openat(m_fd, name.toUtf8().constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    const bool fits = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && m_trust.owners.contains(st.st_uid) && st.st_nlink == 1 &&
                      !(st.st_mode & (S_IWGRP | S_IWOTH)) && st.st_size >= 0 && st.st_size <= maxBytes;
    if (!fits) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray data(qsizetype(st.st_size), '\0');
    const ssize_t got = st.st_size == 0 ? 0 : ::read(fd, data.data(), size_t(st.st_size));
    ::close(fd);
    if (got != st.st_size) return std::nullopt;
    return data;
}

bool RootDirectory::write(const QString& name, const QByteArray& data, int mode) {
    if (!isValidName(name)) return false;
    const QByteArray temp = (name + "." + QString::number(::getpid()) + ".tmp").toUtf8();
    ::unlinkat(m_fd, temp.constData(), 0);
    const int fd = ::openat(m_fd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return false;
    bool ok = true;
    qsizetype at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + at, size_t(data.size() - at));
        if (n < 1) {
            ok = false;
            break;
        }
        at += n;
    }
    ok = ok && flush(fd);
    ::close(fd);
    if (ok && ::renameat(m_fd, temp.constData(), m_fd, name.toUtf8().constData()) == 0) {
        (void)flush(m_fd);
        return true;
    }
    ::unlinkat(m_fd, temp.constData(), 0);
    return false;
}

int RootDirectory::remove(const QString& name) {
    if (!isValidName(name)) return EINVAL;
    return ::unlinkat(m_fd, name.toUtf8().constData(), 0) == 0 ? 0 : errno;
}

} // namespace vantrel
