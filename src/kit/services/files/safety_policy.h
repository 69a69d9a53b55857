#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "platform/system/code_signatures.h"

namespace vantrel {

class Places;

// The one rule book the disk tools consult before anything is moved to the
// Trash. It answers whether a path may be deleted under a permission, and errs
// towards "no": system folders, the home folder's top-level folders,
// keychains, cloud documents, the Trash, anything inside an application or
// other package, the app itself and Apple's applications are never allowed.
// Safe to call from any thread.
class SafetyPolicy {
public:
    enum class Permission {
        standard,     // ordinary cleanup inside the home folder
        appUninstall, // removing an application bundle, also outside the home folder
        userPicked,   // a file the user chose explicitly, also inside Documents and Desktop
    };

    using SigningInformation = CodeSignature;

    // Where the rules apply on this machine. All folders are absolute; the
    // policy resolves links in them once, at construction.
    struct Options {
        QString home;
        QStringList systemRoots;         // refused, with everything inside
        QStringList applicationsFolders; // only applications, only under appUninstall
        QStringList protectedFolders;    // the folders themselves are refused
        QStringList neverTouchFolders;   // refused, with everything inside
        QStringList userPickedFolders;   // contents need userPicked
        QString ownBundleID;             // the app itself is never removed
        // The identifier of the bundle at a path; defaults to its Info.plist.
        std::function<std::optional<QString>(const QString& bundlePath)> bundleIdentifier;
        // The code signature of an item; defaults to "not signed".
        std::function<std::optional<SigningInformation>(const QString& path)> signingInformation;
        // Whether a folder is shown as a single file; defaults to isPackageFolder.
        std::function<bool(const QString& folder)> packageProbe;

        // The fixed lists joined to `home`, the fixed system roots and
        // "/Applications".
        static Options forHome(const QString& home);
    };

    // The rules for this machine: the fixed lists, plus the places that stand
    // in for the Mac's folders here (the XDG folders, the freedesktop Trash,
    // the simulated Mac's /Applications and /Library) and Linux's own system
    // folders. Signatures come from `signatures` when given.
    static Options standardOptions(const Places& places, const QString& ownBundleID,
                                   const CodeSignatures* signatures = nullptr);

    explicit SafetyPolicy(Options options);

    // Whether the item at `path` may be deleted under `permission`. Callers
    // that already resolved links in the path pass it as `resolved`. An item
    // reached through a symbolic link is judged both where the link stands
    // and where it points; both must be allowed.
    bool mayDelete(const QString& path, Permission permission,
                   const std::optional<QString>& resolved = std::nullopt) const;

    // The app itself, an Apple application by identifier or by signature.
    bool isProtectedApp(const QString& bundlePath) const;
    bool isSignedByApple(const QString& path) const;
    // Whether one of the path's folders (not the path itself) is a package.
    bool isInsidePackage(const QString& path) const;
    bool isPackage(const QString& folder) const;

    const QString& homePath() const { return m_options.home; }

    // The fixed lists of the rule book.
    static const QStringList& fixedSystemRoots();
    static const QStringList& protectedHomeFolders();
    static const QStringList& neverTouchHomeFolders();
    static const QStringList& userPickedHomeFolders();
    static const QStringList& appleTeamIDs();

    static constexpr int kPackageCacheLimit = 50000;

private:
    bool judge(const QString& path, Permission permission, bool countsAsApplication) const;

    Options m_options;
    mutable std::mutex m_cacheMutex;
    mutable QHash<QString, bool> m_packageCache;
};

// A folder the Mac shows as a single file: one whose extension names a
// package type (applications, bundles, document packages).
bool isPackageFolder(const QString& folder);

// `path` made absolute and clean, with every symbolic link in it resolved as
// far as the items exist.
QString resolvedPath(const QString& path);

QString toString(SafetyPolicy::Permission permission);
std::optional<SafetyPolicy::Permission> permissionFromString(const QString& text);

// Stored as the raw string; any other string fails to decode.
void to_json(nlohmann::json& j, const SafetyPolicy::Permission& permission);
void from_json(const nlohmann::json& j, SafetyPolicy::Permission& permission);

} // namespace vantrel
