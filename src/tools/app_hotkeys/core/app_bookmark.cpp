#include "tools/app_hotkeys/core/app_bookmark.h"

#include "kit/base/json.h"

#include <QDir>
#include <QFileInfo>
#include <sys/stat.h>

namespace vantrel {

namespace {

std::optional<std::pair<std::uint64_t, std::uint64_t>> identity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return std::pair{std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)};
}

} // namespace

std::optional<QByteArray> AppBookmark::create(const QString& path) {
    const auto id = identity(path);
    if (!id) return std::nullopt;
    return AppBookmark{path, id->first, id->second}.bytes();
}

QByteArray AppBookmark::bytes() const {
    const json::Json j{{"path", path.toStdString()}, {"device", device}, {"inode", inode}};
    return QByteArray::fromStdString(j.dump());
}

std::optional<AppBookmark> AppBookmark::parse(const QByteArray& bytes) {
    const auto j = json::Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    AppBookmark b;
    if (j.is_discarded() || !json::read(j, "path", b.path) || !json::read(j, "device", b.device) ||
        !json::read(j, "inode", b.inode))
        return std::nullopt;
    return b;
}

std::optional<QString> AppBookmark::resolve(const QStringList& searchFolders) const {
    if (const auto id = identity(path); id && id->first == device && id->second == inode) return path;
    const auto matches = [this](const QString& candidate) {
        const auto id = identity(candidate);
        return id && id->first == device && id->second == inode;
    };
    for (const QString& folder : searchFolders) {
        const auto entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (matches(entry.filePath())) return entry.filePath();
            if (!entry.isDir() || entry.suffix() == QLatin1String("app")) continue;
            const auto inner = QDir(entry.filePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo& nested : inner)
                if (matches(nested.filePath())) return nested.filePath();
        }
    }
    return std::nullopt;
}

} // namespace vantrel
