#include "platform/files/trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantrel {

namespace {

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

int renameNoReplace(const QByteArray& from, const QByteArray& to) {
    return int(::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
}

bool lstatOf(const QString& path, struct stat& st) { return ::lstat(QFile::encodeName(path).constData(), &st) == 0; }

// The top of the file system holding `path`: the last folder on the way up
// that is still on the same device.
QString mountTop(const QString& path) {
    struct stat st;
    if (!lstatOf(path, st)) return {};
    const dev_t device = st.st_dev;
    QString top = QFileInfo(path).absolutePath();
    for (;;) {
        const QString parent = QFileInfo(top).absolutePath();
        struct stat pst;
        if (parent == top || !lstatOf(parent, pst) || pst.st_dev != device) return top;
        top = parent;
    }
}

bool makePrivateFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0) return true;
    struct stat st;
    return errno == EEXIST && lstatOf(path, st) && S_ISDIR(st.st_mode);
}

// Percent-encodes a path for a record, keeping "/".
QByteArray encodedPath(const QString& path) { return QUrl::toPercentEncoding(path, "/"); }

// Removes an item, a folder with everything inside it; never follows a link
// and never enters another file system.
int removeTree(int parentFd, const char* name, dev_t device) {
    struct stat st;
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ::unlinkat(parentFd, name, 0) == 0 ? 0 : errno;
    if (st.st_dev != device) return EXDEV;
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    DIR* dir = ::fdopendir(::dup(fd));
    int failure = 0;
    if (dir) {
        std::vector<std::string> names;
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            names.emplace_back(e->d_name);
        }
        ::closedir(dir);
        for (const std::string& child : names)
            if (const int rc = removeTree(fd, child.c_str(), device); rc && !failure) failure = rc;
    }
    ::close(fd);
    if (failure) return failure;
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

} // namespace

Trash::Trash(QString homeTrash) : m_home(QDir::cleanPath(std::move(homeTrash))) {}

QString Trash::volumeHasNoTrash() { return QStringLiteral("Its volume has no Trash Vantrel can use."); }

Result<QString> Trash::trashFolderFor(const QString& path) const {
    struct stat item, home;
    if (!lstatOf(path, item)) return fail(errorText(errno));
    const QString homeParent = QFileInfo(m_home).absolutePath();
    QDir().mkpath(homeParent);
    if (lstatOf(homeParent, home) && home.st_dev == item.st_dev) {
        QDir().mkpath(m_home);
        if (!makePrivateFolder(m_home + "/files") || !makePrivateFolder(m_home + "/info")) return fail(errorText(errno));
        return m_home;
    }
    const QString top = mountTop(path);
    if (top.isEmpty()) return fail(volumeHasNoTrash());
    const QString uid = QString::number(::getuid());
    struct stat shared;
    // A shared .Trash counts only when it is a real folder with the sticky bit.
    if (lstatOf(top + "/.Trash", shared) && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const QString own = top + "/.Trash/" + uid;
        if (makePrivateFolder(own) && makePrivateFolder(own + "/files") && makePrivateFolder(own + "/info")) return own;
    }
    const QString own = top + "/.Trash-" + uid;
    if (makePrivateFolder(own) && makePrivateFolder(own + "/files") && makePrivateFolder(own + "/info")) return own;
    return fail(volumeHasNoTrash());
}

Result<QString> Trash::moveToTrash(const QString& path) const {
    const QString item = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    auto folder = trashFolderFor(item);
    if (!folder) return fail(folder.error());
    const QString trash = folder.value();
    const bool home = trash == m_home;
    // Paths in a volume's own Trash are written relative to the volume's top.
    QString recorded = item;
    if (!home) {
        const QString top = QFileInfo(trash).fileName() == QString::number(::getuid()) ? QFileInfo(QFileInfo(trash).path()).path()
                                                                                       : QFileInfo(trash).path();
        if (item.startsWith(top + "/")) recorded = item.mid(top.size() + 1);
    }
    const QString base = QFileInfo(item).fileName();
    const QByteArray record = "[Trash Info]\nPath=" + encodedPath(recorded) + "\nDeletionDate=" +
                              QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8() + "\n";
    for (int attempt = 1; attempt < 10000; ++attempt) {
        QString name = attempt == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(attempt);
        // Names too long for a record get a shorter one.
        if (QFile::encodeName(name + ".trashinfo").size() > 255)
            name = QStringLiteral("trashed-%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(attempt);
        const QString info = trash + "/info/" + name + ".trashinfo";
        const int fd = ::open(QFile::encodeName(info).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errorText(errno));
        }
        const bool written = ::write(fd, record.constData(), size_t(record.size())) == record.size();
        ::close(fd);
        if (!written) {
            QFile::remove(info);
            return fail(errorText(EIO));
        }
        const QString target = trash + "/files/" + name;
        if (beforeMove) beforeMove(item);
        if (renameNoReplace(QFile::encodeName(item), QFile::encodeName(target)) == 0) return target;
        const int error = errno;
        QFile::remove(info);
        if (error == EEXIST) continue; // an orphan in files/ holds the name
        return fail(errorText(error));
    }
    return fail(errorText(EEXIST));
}

Status<> Trash::putBack(const QString& trashedPath, const QString& original) const {
    if (!QDir().mkpath(QFileInfo(original).absolutePath())) return fail(errorText(errno ? errno : EACCES));
    if (renameNoReplace(QFile::encodeName(trashedPath), QFile::encodeName(original)) != 0) return fail(errorText(errno));
    const QFileInfo trashed(trashedPath);
    QFile::remove(QFileInfo(trashed.path()).path() + "/info/" + trashed.fileName() + ".trashinfo");
    return done();
}

Status<> Trash::remove(const QString& trashedPath) const {
    const QFileInfo trashed(trashedPath);
    const QByteArray item = QFile::encodeName(trashed.absoluteFilePath());
    struct stat st;
    if (::fstatat(AT_FDCWD, item.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(errorText(errno));
    if (!S_ISDIR(st.st_mode)) {
        // A file or a link goes alone; only a folder needs the bounded walk.
        if (::unlinkat(AT_FDCWD, item.constData(), 0) != 0) return fail(errorText(errno));
    } else {
        struct stat parent;
        // The item's own file system bounds the walk: that of the files/ folder.
        if (::stat(QFile::encodeName(trashed.path()).constData(), &parent) != 0) return fail(errorText(errno));
        if (const int rc = removeTree(AT_FDCWD, item.constData(), parent.st_dev)) return fail(errorText(rc));
    }
    const QByteArray record = QFile::encodeName(QFileInfo(trashed.path()).path() + "/info/" + trashed.fileName() + ".trashinfo");
    ::unlink(record.constData());
    return done();
}

bool Trash::isTrashedItem(const QString& path) const {
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    const QString files = info.path();
    if (QFileInfo(files).fileName() != QLatin1String("files")) return false;
    const QString trash = QFileInfo(files).path();
    if (trash == m_home) return true;
    const QString uid = QString::number(::getuid());
    const QString name = QFileInfo(trash).fileName();
    QString top;
    if (name == QStringLiteral(".Trash-") + uid) {
        top = QFileInfo(trash).path();
    } else if (name == uid && QFileInfo(QFileInfo(trash).path()).fileName() == QLatin1String(".Trash")) {
        top = QFileInfo(QFileInfo(trash).path()).path();
    } else {
        return false;
    }
    return mountTop(clean) == top || mountTop(trash) == top;
}

} // namespace vantrel
