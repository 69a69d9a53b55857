#pragma once

// One item the explorer shows (file, folder, package or link) and the three
// services behind the explorer: listing a folder, measuring one, and the
// name search over the home folder.

#include "tools/disk_cleanup/scan/file_walk.h"

#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace vantrel {

class CancelToken;

struct ExploreEntry {
    QUrl url;
    QString name;
    bool isDirectory = false;
    bool isPackage = false;
    bool isSymlink = false;
    bool isHidden = false;
    std::int64_t fileBytes = 0; // the item's own blocks; not a folder's contents
    QString id;                 // the path

    // From a path and its values (absent when they could not be read).
    static ExploreEntry make(const QString& path, const std::optional<FileValues>& values);
    // A folder in the explorer's sense: a directory, packages included, not a link.
    bool isFolder() const { return isDirectory && !isSymlink; }

    // The folder's direct contents, hidden items included, in the order the
    // file system gives them; none when it cannot be listed.
    static std::optional<std::vector<ExploreEntry>> list(const QString& folder);
    // (path, bytes); bytes -1 when the folder cannot be read. None when the
    // job was cancelled, so a partial sum is never delivered. A folder on
    // another file system than `parentDevice` (a mount point inside the
    // folder being listed) measures 0 without being entered.
    static std::optional<std::pair<QString, std::int64_t>> measure(const QString& folder, const CancelToken& cancel,
                                                                   const WalkLimits& limits,
                                                                   std::optional<std::uint64_t> parentDevice = {});
    // Walks `root` (not into packages, not onto other file systems) for names
    // containing `query` (case and accents ignored), handing batches of up to
    // 25 to `send`, at most about every 0.25 s, and at most `limit` in all.
    static void search(const QString& root, const QString& query, int limit, const CancelToken& cancel,
                       const WalkLimits& limits, const std::function<void(std::vector<ExploreEntry>)>& send);

    bool operator==(const ExploreEntry&) const = default;
};

} // namespace vantrel
