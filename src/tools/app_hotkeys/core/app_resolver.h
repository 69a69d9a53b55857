#pragma once

// Finding a binding's app on disk again: by bookmark, by path, then among
// every registered copy. Stateless; safe on any thread.

#include "tools/app_hotkeys/core/app_binding.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vantrel {

class LaunchServices;
class Places;
class Workspace;
struct WorkspaceApp;

struct Resolution {
    enum class Kind { found, ambiguous, missing };
    Kind kind = Kind::missing;
    QStringList paths; // found: one; ambiguous: two or more, in plain path order

    static Resolution found(QString path) { return {Kind::found, {std::move(path)}}; }
    static Resolution ambiguous(QStringList paths) { return {Kind::ambiguous, std::move(paths)}; }
    static Resolution missing() { return {}; }
    bool operator==(const Resolution&) const = default;
};

struct InstalledApp {
    QString name;
    QString bundleID;
    QString path; // standardized, symbolic links resolved
    bool operator==(const InstalledApp&) const = default;
};

// What the resolver reads: the register of apps, the Applications folders
// and the Trash.
struct ResolverPlaces {
    const LaunchServices* launchServices = nullptr;
    // The five Applications folders, in search order.
    QStringList searchFolders;
    // The platform's Trash; copies below it, or below any ".Trash" folder, never count.
    QString trash;

    static ResolverPlaces from(const Places& places, const LaunchServices* launchServices);
};

namespace AppResolver {

bool isInTrash(const QString& path, const ResolverPlaces& places);
bool isUsable(const QString& path, const QString& bundleID, const ResolverPlaces& places);
Resolution resolution(const QStringList& candidates, const AppTarget& target, const ResolverPlaces& places);
Resolution resolve(const AppTarget& target, const ResolverPlaces& places);
// The running copy to act on: the one at `location`, else the first that runs.
std::optional<WorkspaceApp> runningApp(const AppTarget& target, const std::optional<QString>& location,
                                       const Workspace& workspace);
// Every app of the search folders (one level, and one folder below) and the
// extra locations, each once, in the Finder's name order.
std::vector<InstalledApp> installedApps(const QStringList& searchFolders, const QStringList& adding = {});

} // namespace AppResolver

} // namespace vantrel
