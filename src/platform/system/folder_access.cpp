#include "platform/system/folder_access.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <dirent.h>

#include "kit/base/json.h"
#include "platform/core/places.h"

namespace vantrel {

namespace {

QString cleanAbsolute(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isInsideOrEqual(const QString& path, const QString& folder) {
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() &&
                              (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/')));
}

} // namespace

FullDiskAccessState FullDiskAccessState::fromScenario(const nlohmann::json& section) {
    FullDiskAccessState state;
    json::read(section, "granted", state.granted);
    for (const QString& path : json::lenientList<QString>(section.is_object() && section.contains("protectedPaths")
                                                              ? section.at("protectedPaths")
                                                              : json::Json())) {
        state.protectedPaths << path;
    }
    return state;
}

SimFolderAccess::SimFolderAccess(FullDiskAccessState state, const Places* places) : m_state(std::move(state)) {
    for (const QString& path : m_state.protectedPaths) {
        if (path.isEmpty()) continue;
        if (places && (path.startsWith(QLatin1Char('~')) || path.startsWith(QLatin1Char('/')))) {
            m_protected << cleanAbsolute(places->resolveMacPath(path));
        }
        if (QDir::isAbsolutePath(path)) m_protected << cleanAbsolute(path);
    }
}

FolderListing SimFolderAccess::listFolder(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists()) return FolderListing::noSuchFolder;
    if (!m_state.granted) {
        const QString resolved = cleanAbsolute(path);
        for (const QString& folder : m_protected) {
            if (isInsideOrEqual(resolved, folder)) return FolderListing::denied;
        }
    }
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return errno == ENOENT ? FolderListing::noSuchFolder : FolderListing::denied;
    errno = 0;
    while (::readdir(dir) != nullptr) {
    }
    const int readError = errno;
    ::closedir(dir);
    return readError == 0 ? FolderListing::listed : FolderListing::denied;
}

} // namespace vantrel
