#include "tools/clipboard_history/engine/clip_storage.h"

#include "kit/base/checked_file.h"

#include "tools/clipboard_history/engine/clip_content.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr qint64 kIndexReadLimit = 512LL << 20;

bool makeFolder(const QString& path) {
    QFileInfo info(path);
    if (info.exists()) return true;
    // Private from the first moment, parents included.
    QDir parent = info.absoluteDir();
    if (!parent.exists() && !makeFolder(parent.absolutePath())) return false;
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0 || QFileInfo(path).isDir();
}

// Atomic write of a private file: the temporary file is created 0600.
bool writePrivate(const QString& path, const QByteArray& bytes) {
    const mode_t old = ::umask(0077);
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    ::umask(old);
    if (!ok) return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> readLimited(const QString& path, qint64 limit) {
    // Any same-user program can put a FIFO or a device here: the kit's checked reader never hangs on one.
    auto bytes = readOutsideFile(path, limit, FollowLinks::no);
    if (!bytes) return std::nullopt;
    return std::move(bytes.value());
}

const QRegularExpression& uuidPattern() {
    static const QRegularExpression re(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    return re;
}

} // namespace

QString ClipStorage::itemFolder(const QUuid& id) const { return m_root + QStringLiteral("/items/") + uuidName(id); }

bool ClipStorage::ensureFolders() const { return makeFolder(m_root) && makeFolder(m_root + QStringLiteral("/items")); }

bool ClipStorage::writeIndex(const QByteArray& encoded) const {
    if (!ensureFolders() || encoded.isEmpty()) return false;
    writePrivate(indexPath(), encoded);
    return QFile::setPermissions(indexPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<ClipStorage::Written> ClipStorage::writeItem(const CapturedClip& clip, const QUuid& id) const {
    if (!ensureFolders()) return std::nullopt;
    const QString folder = itemFolder(id);
    if (!makeFolder(folder)) return std::nullopt;
    Written written;
    int n = 0;
    for (const auto& [type, bytes] : clip.representations) {
        const QString name = QString::number(n++) + QStringLiteral(".data");
        if (!writePrivate(folder + u'/' + name, bytes)) return std::nullopt;
        written.representations.push_back({type, name, bytes.size()});
        written.storedBytes += bytes.size();
    }
    if (clip.kind == ClipItem::Kind::image && !clip.representations.empty()) {
        if (auto thumb = ClipContent::pngThumbnail(clip.representations.front().second, 320)) {
            writePrivate(folder + QStringLiteral("/thumb.png"), *thumb);
            written.storedBytes += thumb->size();
        }
    }
    return written;
}

void ClipStorage::removeItems(const QList<QUuid>& ids) const {
    for (const QUuid& id : ids) QDir(itemFolder(id)).removeRecursively();
}

QSet<QUuid> ClipStorage::idsInSetAsideCopies() const {
    QSet<QUuid> ids;
    const QStringList copies =
        QDir(m_root).entryList({QStringLiteral("history.unreadable-*.json")}, QDir::Files | QDir::Hidden);
    for (const QString& name : copies) {
        auto bytes = readLimited(m_root + u'/' + name, kIndexReadLimit);
        if (!bytes) continue;
        const QString text = QString::fromLatin1(*bytes);
        auto it = uuidPattern().globalMatch(text);
        while (it.hasNext()) ids.insert(QUuid::fromString(it.next().captured(0)));
    }
    return ids;
}

void ClipStorage::removeOrphans(const QSet<QUuid>& keep) const {
    const QSet<QUuid> protectedIds = idsInSetAsideCopies();
    QDir items(m_root + QStringLiteral("/items"));
    if (!items.exists()) return;
    for (const QFileInfo& entry :
         items.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QUuid id = QUuid::fromString(entry.fileName());
        if (!id.isNull() && entry.fileName().size() == 36 && (keep.contains(id) || protectedIds.contains(id))) continue;
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.absoluteFilePath()).removeRecursively();
        else QFile::remove(entry.absoluteFilePath());
    }
}

std::optional<QByteArray> ClipStorage::readRepresentation(const QUuid& id, const QString& file) const {
    // The name comes from a file others can edit: only our own "<n>.data" names are read.
    static const QRegularExpression name(QStringLiteral("^[0-9]{1,9}\\.data$"));
    if (!name.match(file).hasMatch()) return std::nullopt;
    return readLimited(itemFolder(id) + u'/' + file, 8LL << 40);
}

ClipStorage::Loaded ClipStorage::loadIndex(const QDateTime& now) const {
    Loaded loaded;
    const QString path = indexPath();
    if (!QFileInfo::exists(path)) return loaded;
    auto bytes = readLimited(path, kIndexReadLimit);
    ClipIndexReading reading;
    if (bytes) reading = decodeClipIndex(*bytes);
    if (!bytes || reading.state != ClipIndexReading::State::intact) {
        const QString copy = m_root + QStringLiteral("/history.unreadable-") +
                             now.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".json");
        QFile::remove(copy);
        if (QFile::copy(path, copy)) {
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            loaded.setAside = copy;
        }
    }
    loaded.read = bytes && reading.state != ClipIndexReading::State::unreadable;
    loaded.index = std::move(reading.index);
    return loaded;
}

} // namespace vantrel
