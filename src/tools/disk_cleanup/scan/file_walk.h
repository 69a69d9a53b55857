#pragma once

// The file-system walks of the disk tools. Every walk stays on the file
// system it starts on (a mount point met inside adds nothing and is not
// entered), never follows a symbolic link, skips the folders the app may not
// read, and counts an allocated size (blocks × 512) once per file even when
// the file has several hard links.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vantrel {

class CancelToken;
class FolderAccess;

// Folders the app is refused, found by device and file number so a walk
// recognises them without building paths.
class RefusedFolders {
public:
    RefusedFolders() = default;
    explicit RefusedFolders(const QStringList& paths);
    // The folders `access` refuses at the moment; empty without one.
    static std::shared_ptr<const RefusedFolders> from(const FolderAccess* access);
    bool contains(std::uint64_t device, std::uint64_t inode) const { return m_ids.count({device, inode}) != 0; }
    // The folder itself or a folder above it is refused.
    bool covers(const QString& path) const;
    bool isEmpty() const { return m_ids.empty(); }

private:
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_ids;
    QStringList m_paths;
};

struct WalkLimits {
    const CancelToken* cancel = nullptr;
    std::shared_ptr<const RefusedFolders> refused;
};

// The allocated bytes of every regular file below `folder` (hidden ones and
// the insides of packages included). Adds one to `counter` per file counted.
// A missing, refused or unreadable folder measures 0. A cancelled walk stops
// at the next multiple of 512 entries and returns what it has.
std::int64_t measureFolder(const QString& folder, std::int64_t& counter, const WalkLimits& limits = {});

// What the walks read of one item (the item itself, links not followed).
struct FileValues {
    bool isDirectory = false;
    bool isRegular = false;
    bool isSymlink = false;
    std::int64_t allocated = 0;
    double modified = 0; // seconds since 1970
    double accessed = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};
std::optional<FileValues> readValues(const QString& path);

struct Child {
    QString name;
    QString path;
    FileValues values;
};
// The folder's direct children; none when it cannot be listed.
std::optional<std::vector<Child>> listChildren(const QString& folder, bool includeHidden);

// Whether the user may move the item away: write and search rights on the
// folder holding it and, in a sticky folder, owning the item or the folder.
bool isDeletableByUser(const QString& path);

// The latest modification date of the folder and of the folders below it,
// and the latest modification or access date of the files below it, looking
// at no more than `limit` entries (hidden ones left out, `skipping` not
// entered). Listing a folder refreshes its access date, so folders count by
// modification only. Seconds since 1970; 0 when nothing can be read.
double lastActivity(const QString& folder, const std::optional<QString>& skipping, int limit,
                    const WalkLimits& limits = {});

} // namespace vantrel
