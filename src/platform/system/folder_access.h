#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>

namespace vantrel {

class Places;

enum class FolderListing {
    listed,
    noSuchFolder,
    denied, // no permission, or any other failure
};

// Lists folders as the app is allowed to: the system refuses some folders to
// apps without Full Disk Access.
class FolderAccess {
public:
    virtual ~FolderAccess() = default;
    virtual FolderListing listFolder(const QString& path) const = 0;
    // Folders refused at the moment whatever the file permissions say (the
    // walks leave them out without asking for each folder).
    virtual QStringList refusedFolders() const { return {}; }
};

// The simulated Mac's Full Disk Access: whether the app was granted it and
// which folders (Mac paths such as "~/Library/Mail") it opens.
struct FullDiskAccessState {
    bool granted = false;
    QStringList protectedPaths;

    // From the scenario section {"granted": bool, "protectedPaths": [...]};
    // missing or wrong-typed fields keep their defaults.
    static FullDiskAccessState fromScenario(const nlohmann::json& section);
};

// Real listings of real folders, with the protected folders (and everything
// inside them) refused while access is not granted. Running as root, chmod
// cannot make a folder unreadable, so the refusal is simulated.
class SimFolderAccess final : public FolderAccess {
public:
    // `places` maps the scenario's Mac paths to folders here; when absent the
    // paths are taken as they are.
    explicit SimFolderAccess(FullDiskAccessState state, const Places* places = nullptr);

    FolderListing listFolder(const QString& path) const override;
    QStringList refusedFolders() const override { return m_state.granted ? QStringList() : m_protected; }

    void setGranted(bool granted) { m_state.granted = granted; }

private:
    FullDiskAccessState m_state;
    QStringList m_protected;
};

} // namespace vantrel
