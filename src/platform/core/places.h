#pragma once

#include <QString>

namespace vantrel {

// The Mac's well-known folders, as the app's code names them.
enum class Place {
    home,
    applicationSupport, // ~/Library/Application Support  -> $XDG_DATA_HOME
    caches,             // ~/Library/Caches               -> $XDG_CACHE_HOME
    logs,               // ~/Library/Logs                 -> $XDG_STATE_HOME
    preferences,        // ~/Library/Preferences          -> $XDG_CONFIG_HOME
    trash,              // ~/.Trash                       -> freedesktop Trash (files/)
    userLibrary,        // ~/Library                      -> simulated Mac tree
    applications,       // /Applications                  -> simulated Mac tree
    userApplications,   // ~/Applications                 -> simulated Mac tree
    systemLibrary,      // /Library                       -> simulated Mac tree
    desktop,
    documents,
    downloads,
    pictures,
    movies,
    music,
    runtime,            // per-user runtime folder ($XDG_RUNTIME_DIR)
};

// Resolves the Mac places the app names to folders on this machine.
// Folders are computed, never created here.
class Places {
public:
    virtual ~Places() = default;
    virtual QString path(Place place) const = 0;
    // Maps an absolute Mac path ("/Applications/Mail.app", "~/Library/Caches/x")
    // to the folder that stands in for it here.
    virtual QString resolveMacPath(const QString& macPath) const = 0;
    // The root of the simulated Mac's folder tree (places with no Linux counterpart).
    virtual QString simulatedRoot() const = 0;
};

} // namespace vantrel
