#include "tools/app_hotkeys/core/app_resolver.h"

#include "kit/base/localized_compare.h"
#include "platform/apps/app_bundles.h"
#include "platform/apps/launch_services.h"
#include "platform/core/places.h"
#include "platform/windows/workspace.h"
#include "tools/app_hotkeys/core/app_bookmark.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <set>

namespace vantrel {

ResolverPlaces ResolverPlaces::from(const Places& places, const LaunchServices* launchServices) {
    ResolverPlaces out;
    out.launchServices = launchServices;
    out.searchFolders = {places.resolveMacPath(QStringLiteral("/Applications")),
                         places.resolveMacPath(QStringLiteral("/Applications/Utilities")),
                         places.resolveMacPath(QStringLiteral("/System/Applications")),
                         places.resolveMacPath(QStringLiteral("/System/Applications/Utilities")),
                         places.path(Place::userApplications)};
    out.trash = places.path(Place::trash);
    return out;
}

namespace AppResolver {

bool isInTrash(const QString& path, const ResolverPlaces& places) {
    const QString standard = standardizedPath(path);
    if (standard.contains(QStringLiteral("/.Trash/"))) return true;
    if (places.trash.isEmpty()) return false;
    const QString trash = standardizedPath(places.trash);
    return standard == trash || standard.startsWith(trash + QLatin1Char('/'));
}

bool isUsable(const QString& path, const QString& bundleID, const ResolverPlaces& places) {
    const QString standard = standardizedPath(path);
    if (standard.isEmpty() || !QFileInfo::exists(standard) || isInTrash(standard, places)) return false;
    const auto info = readAppBundle(standard);
    return info && info->bundleIdentifier == bundleID;
}

Resolution resolution(const QStringList& candidates, const AppTarget& target, const ResolverPlaces& places) {
    QStringList kept;
    for (const QString& c : candidates) {
        if (!isUsable(c, target.bundleID, places)) continue;
        const QString standard = standardizedPath(c);
        if (!kept.contains(standard)) kept << standard;
    }
    if (kept.isEmpty()) return Resolution::missing();
    if (kept.size() == 1) return Resolution::found(kept.front());
    std::sort(kept.begin(), kept.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return Resolution::ambiguous(kept);
}

Resolution resolve(const AppTarget& target, const ResolverPlaces& places) {
    if (target.bookmark) {
        if (const auto mark = AppBookmark::parse(*target.bookmark)) {
            if (const auto at = mark->resolve(places.searchFolders); at && isUsable(*at, target.bundleID, places))
                return Resolution::found(standardizedPath(*at));
        }
    }
    if (isUsable(target.path, target.bundleID, places)) return Resolution::found(standardizedPath(target.path));
    const QStringList registered =
        places.launchServices ? places.launchServices->applicationPaths(target.bundleID) : QStringList();
    return resolution(registered, target, places);
}

std::optional<WorkspaceApp> runningApp(const AppTarget& target, const std::optional<QString>& location,
                                       const Workspace& workspace) {
    std::vector<WorkspaceApp> running;
    for (const WorkspaceApp& app : workspace.workspaceApps())
        if (app.bundleIdentifier == target.bundleID && !app.terminated) running.push_back(app);
    if (running.empty()) return std::nullopt;
    if (!location) return running.front();
    const QString wanted = standardizedPath(*location);
    for (const WorkspaceApp& app : running)
        if (!app.bundlePath.isEmpty() && standardizedPath(app.bundlePath) == wanted) return app;
    return running.front();
}

std::vector<InstalledApp> installedApps(const QStringList& searchFolders, const QStringList& adding) {
    QStringList collected;
    const auto filters = QDir::AllEntries | QDir::NoDotAndDotDot; // hidden files skipped
    for (const QString& folder : searchFolders) {
        const auto entries = QDir(folder).entryInfoList(filters, QDir::Name);
        for (const QFileInfo& entry : entries) {
            if (entry.suffix() == QLatin1String("app")) {
                collected << entry.filePath();
            } else if (entry.isDir()) {
                const auto inner = QDir(entry.filePath()).entryInfoList(filters, QDir::Name);
                for (const QFileInfo& nested : inner)
                    if (nested.suffix() == QLatin1String("app")) collected << nested.filePath();
            }
        }
    }
    collected << adding;

    std::vector<InstalledApp> out;
    std::set<QString> seen;
    for (const QString& location : collected) {
        const QString key = QFileInfo(standardizedPath(location)).canonicalFilePath();
        if (key.isEmpty() || !seen.insert(key).second) continue;
        const auto info = readAppBundle(key);
        if (!info) continue;
        out.push_back({appDisplayName(location), info->bundleIdentifier, key});
    }
    std::stable_sort(out.begin(), out.end(), [](const InstalledApp& a, const InstalledApp& b) {
        return compareLocalizedStandard(a.name, b.name) < 0;
    });
    return out;
}

} // namespace AppResolver

} // namespace vantrel
