#pragma once

#include <QString>
#include <optional>

namespace vantrel {

// What an app bundle's Contents/Info.plist says of it.
struct AppBundleInfo {
    QString bundleIdentifier; // never empty
    QString name;             // CFBundleName; may be empty
};

// Reads the bundle at `path` (a folder with Contents/Info.plist, binary or
// XML). Nothing when there is no such folder, the list can't be read or it
// carries no identifier. The list is read with a size limit: others put
// these files in place.
std::optional<AppBundleInfo> readAppBundle(const QString& path);

// The path with "." and ".." components and doubled separators resolved,
// without touching the disk.
QString standardizedPath(const QString& path);

} // namespace vantrel
