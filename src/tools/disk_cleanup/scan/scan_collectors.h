#pragma once

// The rules of the eight cleanup categories: each lists what it offers in the
// home folder, largest first, and adds the files it counts to the pass's
// counter. Read-only; runs on the scan's background job.

#include "tools/disk_cleanup/scan/background.h"
#include "tools/disk_cleanup/scan/file_walk.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QDateTime>
#include <QHash>
#include <functional>

namespace vantrel {

class Places;
class SafetyPolicy;

// Where the scan looks on this machine and what it leaves out. Copied into
// the scan's job; everything in it may be read from any thread.
struct ScanSetup {
    QString home;
    // A Mac location ("Library/Caches", ".Trash", "/Applications") mapped to
    // the folder that stands in for it here.
    QHash<QString, QString> locations;
    // Children of the caches folder that are not cache items (the app's own
    // caches, the model stores already counted as AI models).
    QStringList cacheExclusions;
    // The folders the app may not read.
    std::shared_ptr<const RefusedFolders> refused;
    // Whether a node_modules folder may be moved under the standard permission.
    std::function<bool(const QString& path)> mayDelete;

    // Cancels the pass's walks (only when the engine goes away).
    std::optional<CancelToken> cancel;

    QString path(const QString& location) const;
    WalkLimits limits() const { return {cancel ? &*cancel : nullptr, refused}; }

    // Every location the scan names, resolved through `places`.
    static ScanSetup forPlaces(const Places& places, const QString& appCachesFolder);
    static const QStringList& knownLocations();
};

// How many calendar days back; `now` in the user's time zone.
QDateTime daysBefore(const QDateTime& now, int days);

namespace ScanRules {

// Items of the folder's direct children, skipping hidden ones and those the
// user may not delete; `keep` may drop a child.
std::vector<ScanItem> childItems(const ScanSetup& setup, const QString& folder, std::int64_t& counter,
                                 const std::function<bool(const Child&)>& keep = {});
std::vector<ScanItem> installerItems(const ScanSetup& setup, const QString& folder, std::int64_t& counter);
bool isInstallerName(const QString& name);
bool isStaleDownload(const Child& child, const QDateTime& cutoff);
bool isModifiedBefore(const FileValues& values, const QDateTime& cutoff);

struct NodeModules {
    std::vector<ScanItem> items;
    std::int64_t total = 0;
};
NodeModules nodeModulesItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter);
std::vector<ScanItem> dockerItems(const ScanSetup& setup, std::int64_t& counter);
std::vector<ScanItem> aiModelItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter);
std::vector<ScanItem> xcodeItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter);
std::vector<ScanItem> cacheItems(const ScanSetup& setup, std::int64_t& counter);
std::vector<ScanItem> logItems(const ScanSetup& setup, std::int64_t& counter);
std::vector<ScanItem> oldDownloadItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter);

// The four developer categories and the developer and AI-model figures.
struct DeveloperScan {
    std::vector<ScanCategory> categories;
    StorageBreakdown storage;
};
DeveloperScan developerScan(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter);

// The home folder's top-level folders the node_modules search never enters.
const QStringList& skippedHomeFolders();
// Protected folders that exist but cannot be listed, by name.
QStringList unreadableFolders(const ScanSetup& setup);

} // namespace ScanRules

// One whole pass. `wallNow` gives the wall-clock time.
ScanResult performScan(const ScanSetup& setup, const std::function<QDateTime()>& wallNow);

} // namespace vantrel
