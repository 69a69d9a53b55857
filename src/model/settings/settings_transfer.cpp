#include "model/settings/settings_transfer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/base/checked_file.h"
#include "kit/base/main_loop.h"
#include "platform/core/property_list.h"
#include "platform/core/user_defaults.h"

namespace vantrel {
namespace {

// Set when a staged file was applied but could not be deleted: holds the
// file's digest so the same file is not applied again at every start.
const QString kAppliedPendingKey = QStringLiteral("settingsTransfer.appliedPending");

QString digest(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<QString> askWithDialog(QWidget* window, const QString& suggestedName, const QString& message) {
    QFileDialog dialog(window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Property List (*.plist)"));
    dialog.setDefaultSuffix(QStringLiteral("plist"));
    dialog.selectFile(suggestedName);
    dialog.setWindowTitle(message);
    dialog.setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
    return files.first();
}

Status<TransferError> writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return fail(TransferError{file.errorString()});
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return fail(TransferError{error});
    }
    if (!file.commit()) return fail(TransferError{file.errorString()});
    return done();
}

// Sums the regular files below an open folder; takes ownership of `fd`.
// Entries are examined without following links, and sub-folders are opened
// with O_NOFOLLOW, so a link can never lead the walk elsewhere.
qint64 sumFolder(int fd) {
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return 0;
    }
    qint64 total = 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        struct stat st {};
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode)) {
            total += qint64(st.st_blocks) * 512;
        } else if (S_ISDIR(st.st_mode)) {
            const int child = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) total += sumFolder(child);
        }
    }
    ::closedir(dir);
    return total;
}

} // namespace

SettingsTransfer::SettingsTransfer(UserDefaults& defaults, QString applicationSupport, QString shortVersion)
    : m_defaults(defaults),
      m_applicationSupport(std::move(applicationSupport)),
      m_shortVersion(std::move(shortVersion)),
      m_askForSavePath(askWithDialog),
      m_background([](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }),
      m_removeFile([](const QString& path) { return QFile::remove(path); }) {}

SettingsTransfer::~SettingsTransfer() { m_measuring.close(); }

QString SettingsTransfer::pendingFilePath() const {
    return QDir(m_applicationSupport).filePath(kPendingFileName);
}

std::optional<QByteArray> SettingsTransfer::exportData(const QDateTime& now) const {
    std::optional<QVariantMap> domain = m_defaults.persistentDomain();
    if (!domain) return std::nullopt;
    domain->remove(kAppliedPendingKey);
    domain->insert(kExportKey, QVariantMap{
                                   {QStringLiteral("version"), qint64(1)},
                                   {QStringLiteral("date"), now},
                                   {QStringLiteral("app"), m_shortVersion.isEmpty() ? QStringLiteral("1.0")
                                                                                     : m_shortVersion},
                               });
    QByteArray bytes = plist::toBinary(*domain);
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

QString SettingsTransfer::suggestedFileName(const QDateTime& now) {
    return QStringLiteral("Vantrel Settings ") + now.toUTC().date().toString(Qt::ISODate) +
           QStringLiteral(".plist");
}

std::optional<QString> SettingsTransfer::exportTo(QWidget* window, const QDateTime& now) const {
    if (!m_askForSavePath) return std::nullopt;
    const std::optional<QString> path = m_askForSavePath(window, suggestedFileName(now), kSavePanelMessage);
    if (!path || path->isEmpty()) return std::nullopt;
    const std::optional<QByteArray> bytes = exportData(now);
    if (!bytes) return kNothingToExportMessage;
    if (auto written = writeAtomically(*path, *bytes); !written) return written.error().message;
    return std::nullopt;
}

Result<QVariantMap, TransferError> SettingsTransfer::readImport(const QString& path) const {
    // The user picked the file, so a link is followed; a FIFO or a device
    // never is, and a file far past any settings size is not read whole.
    const auto read = readOutsideFile(path, kImportFileLimit, FollowLinks::yes);
    const QString name = QFileInfo(path).fileName();
    if (!read) {
        switch (read.error().problem) {
        case OutsideFileProblem::missing:
            return fail(TransferError{QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because there is no "
                                                     "such file.").arg(name)});
        case OutsideFileProblem::unreadable:
            return fail(TransferError{QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because you "
                                                     "don\u2019t have permission to view it.").arg(name)});
        default:
            break; // a folder, a device or a huge file: not in the right format
        }
    }
    const std::optional<QVariant> parsed = read ? plist::parse(read.value()) : std::nullopt;
    if (!parsed)
        return fail(TransferError{QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it "
                                                 "isn\u2019t in the correct format.")
                                      .arg(name)});
    if (parsed->typeId() != QMetaType::QVariantMap) return fail(TransferError{kNotSettingsMessage});
    QVariantMap dictionary = parsed->toMap();
    if (dictionary.isEmpty() || !dictionary.contains(kExportKey)) return fail(TransferError{kNotSettingsMessage});
    return dictionary;
}

Status<TransferError> SettingsTransfer::stage(const QVariantMap& dictionary) const {
    if (!QDir().mkpath(m_applicationSupport))
        return fail(TransferError{QStringLiteral("The folder \u201C%1\u201D couldn\u2019t be created.")
                                      .arg(m_applicationSupport)});
    const QByteArray bytes = plist::toBinary(dictionary);
    if (bytes.isEmpty())
        return fail(TransferError{QStringLiteral("The settings couldn\u2019t be saved in a file.")});
    auto written = writeAtomically(pendingFilePath(), bytes);
    if (!written) return written;
    // A new staged file is always applied, even if it matches one whose delete failed.
    if (m_defaults.contains(kAppliedPendingKey)) {
        m_defaults.remove(kAppliedPendingKey);
        m_defaults.synchronize();
    }
    return done();
}

void SettingsTransfer::applyPending() const {
    const QString path = pendingFilePath();
    // The app stages this file itself: a link, a FIFO, a device or a huge
    // file there is no staged import, and is left alone like an unreadable one.
    const auto read = readOutsideFile(path, kPendingFileLimit);
    if (!read) return;
    const QByteArray& bytes = read.value();
    const std::optional<QVariant> parsed = plist::parse(bytes);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return;

    const QString fileDigest = digest(bytes);
    if (m_defaults.string(kAppliedPendingKey) == fileDigest) {
        // Already in place at an earlier start; only the delete is still owed.
        if (m_removeFile(path)) {
            m_defaults.remove(kAppliedPendingKey);
            m_defaults.synchronize();
        }
        return;
    }

    QVariantMap domain = parsed->toMap();
    if (domain.contains(kResetKey)) domain.clear();
    domain.remove(kAppliedPendingKey);
    // The new domain reaches the disk before the staged file goes, so a crash
    // in between loses nothing.
    m_defaults.removePersistentDomain();
    m_defaults.setPersistentDomain(domain);
    m_defaults.synchronize();
    if (!m_removeFile(path)) {
        m_defaults.setValue(kAppliedPendingKey, fileDigest);
        m_defaults.synchronize();
    }
}

qint64 SettingsTransfer::measureDataSize(const QString& folder) {
    const QByteArray native = QFile::encodeName(folder);
    if (native.isEmpty()) return 0;
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    return sumFolder(fd);
}

void SettingsTransfer::dataSize(MainLoop& loop, std::function<void(qint64)> done) const {
    m_background(m_measuring.guard([&loop, folder = m_applicationSupport, done = std::move(done)]() mutable {
        const qint64 size = measureDataSize(folder);
        loop.post([done = std::move(done), size] { done(size); });
    }));
}

} // namespace vantrel
