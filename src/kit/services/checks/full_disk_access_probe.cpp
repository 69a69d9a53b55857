#include "kit/services/checks/full_disk_access_probe.h"

#include "platform/core/places.h"
#include "platform/system/folder_access.h"

namespace vantrel {

FullDiskAccessProbe::FullDiskAccessProbe(const Places& places, const FolderAccess& access, OpenURL openURL)
    : m_places(places), m_access(access), m_openURL(std::move(openURL)) {}

const QStringList& FullDiskAccessProbe::probeFolders() {
    static const QStringList folders = {"Library/Safari", "Library/Mail", "Library/Messages"};
    return folders;
}

bool FullDiskAccessProbe::hasAccess() const {
    for (const QString& folder : probeFolders()) {
        switch (m_access.listFolder(m_places.resolveMacPath(QStringLiteral("~/") + folder))) {
        case FolderListing::listed: return true;
        case FolderListing::noSuchFolder: continue;
        case FolderListing::denied: return false;
        }
    }
    return true;
}

QUrl FullDiskAccessProbe::settingsURL() {
    return QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"));
}

void FullDiskAccessProbe::openSettings() const {
    const QUrl url = settingsURL();
    if (!url.isValid() || !m_openURL) return;
    m_openURL(url);
}

} // namespace vantrel
