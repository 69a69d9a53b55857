#pragma once

#include <QStringList>
#include <QUrl>
#include <functional>

namespace vantrel {

class FolderAccess;
class Places;

// Whether the user granted the app Full Disk Access. The system doesn't say
// directly, so the probe tries to list folders only that access opens.
// hasAccess() touches only the file system and may run on any thread.
class FullDiskAccessProbe {
public:
    using OpenURL = std::function<void(const QUrl&)>;

    // `openURL` is the workspace's open-URL call, used by openSettings().
    FullDiskAccessProbe(const Places& places, const FolderAccess& access, OpenURL openURL = {});

    // Tried in this order, relative to the home folder.
    static const QStringList& probeFolders();

    // The first probe folder that exists decides: listed gives true, refused
    // false. With none of them present (a new account) the answer is true.
    bool hasAccess() const;

    // System Settings at Privacy & Security, Full Disk Access.
    static QUrl settingsURL();
    void openSettings() const;

private:
    const Places& m_places;
    const FolderAccess& m_access;
    OpenURL m_openURL;
};

} // namespace vantrel
