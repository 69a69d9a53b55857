#include "automation/installer/command_installer.h"

#include "platform/process/proc_folder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

QString describe(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::optional<QString> readLink(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    QByteArray buffer(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(encoded.constData(), buffer.data(), size_t(buffer.size()));
    if (n < 0 || n >= buffer.size()) return std::nullopt;
    return QFile::decodeName(buffer.left(n));
}

// Makes the folder and its missing parents, new ones with mode 0755.
int makeFolders(const QString& folder) {
    QString path;
    for (const QString& part : folder.split('/', Qt::SkipEmptyParts)) {
        path += '/' + part;
        const QByteArray encoded = QFile::encodeName(path);
        if (::mkdir(encoded.constData(), 0755) == 0) {
            ::chmod(encoded.constData(), 0755); // not narrowed by the umask
            continue;
        }
        if (errno != EEXIST) return errno;
        struct stat st {};
        if (::stat(encoded.constData(), &st) != 0) return errno;
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    }
    return 0;
}

} // namespace

CommandInstaller::CommandInstaller(QString home, QString executablePath, QString systemLink)
    : m_home(std::move(home)), m_executable(std::move(executablePath)), m_systemLink(std::move(systemLink)) {}

QString CommandInstaller::ownExecutablePath() { return readLink(selfExecutableLink()).value_or(QString()); }

CommandInstaller CommandInstaller::forThisProcess() { return CommandInstaller(QDir::homePath(), ownExecutablePath()); }

QString CommandInstaller::linkPath() const { return m_home + QStringLiteral("/.local/bin/vantrel"); }

bool CommandInstaller::pointsHere(const QString& path) const {
    if (m_executable.isEmpty()) return false;
    const std::optional<QString> destination = readLink(path);
    return destination && *destination == m_executable;
}

bool CommandInstaller::isInstalled() const { return pointsHere(linkPath()) || pointsHere(m_systemLink); }

std::optional<QString> CommandInstaller::install() const {
    if (m_executable.isEmpty()) return QStringLiteral("Vantrel couldn't find itself.");
    if (const int error = makeFolders(m_home + QStringLiteral("/.local/bin")))
        return QStringLiteral("Vantrel couldn't make ~/.local/bin: ") + describe(error);
    const QByteArray link = QFile::encodeName(linkPath());
    struct stat st {};
    if (::lstat(link.constData(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            return QStringLiteral("There's already a file called vantrel in ~/.local/bin. Move it away, then try again.");
        if (::unlink(link.constData()) != 0)
            return QStringLiteral("Vantrel couldn't replace the old link: ") + describe(errno);
    }
    if (::symlink(QFile::encodeName(m_executable).constData(), link.constData()) != 0)
        return QStringLiteral("Vantrel couldn't add the command: ") + describe(errno);
    if (!isInstalled()) return QStringLiteral("It wasn't installed.");
    return std::nullopt;
}

} // namespace vantrel
