#include "kit/services/files/safety_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "kit/base/json.h"
#include "kit/services/files/app_folders.h"
#include "platform/core/places.h"

namespace vantrel {

namespace {

bool isInsideOrEqual(const QString& path, const QString& folder) {
    if (folder.isEmpty()) return false;
    if (path == folder) return true;
    if (folder == QLatin1String("/")) return path.startsWith(folder);
    return path.size() > folder.size() && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

bool isInsideOrEqualAny(const QString& path, const QStringList& folders) {
    for (const QString& folder : folders) {
        if (isInsideOrEqual(path, folder)) return true;
    }
    return false;
}

QString childPath(const QString& parent, const QString& name) {
    if (parent == QLatin1String("/")) return QString(QLatin1Char('/') + name);
    return QString(parent + QLatin1Char('/') + name);
}

QString joinHome(const QString& home, const QString& relative) {
    return relative.isEmpty() ? home : home + QLatin1Char('/') + relative;
}

// Resolves links in each folder once and drops duplicates and blanks.
QStringList resolvedFolders(const QStringList& folders) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString resolved = resolvedPath(folder);
        if (!seen.contains(resolved)) {
            seen.insert(resolved);
            out << resolved;
        }
    }
    return out;
}

// Extensions of the folder types the Mac shows as single files.
const QSet<QString>& packageExtensions() {
    static const QSet<QString> extensions = {
        "app", "appex", "bundle", "component", "framework", "kext", "plugin", "prefpane", "qlgenerator",
        "mdimporter", "saver", "xpc", "dsym", "pkg", "mpkg", "rtfd", "pages", "numbers", "key",
        "photoslibrary", "photolibrary", "fcpbundle", "logicx", "band", "xcodeproj", "xcworkspace",
        "playground", "scptd", "wdgt", "theater", "imovielibrary", "tvlibrary", "musiclibrary", "sparsebundle",
    };
    return extensions;
}

} // namespace

QString resolvedPath(const QString& path) {
    QString clean = QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    if (clean == QLatin1String("/")) return clean;
    const QString canonical = QFileInfo(clean).canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // Missing items (or a dangling link): resolve the folders that exist and
    // keep the rest as written.
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash <= 0 ? QStringLiteral("/") : clean.left(slash);
    const QString resolvedParent = resolvedPath(parent);
    const QString name = clean.mid(slash + 1);

    return childPath(resolvedParent, name);
}

bool isPackageFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && packageExtensions().contains(info.suffix().toLower());
}

const QStringList& SafetyPolicy::fixedSystemRoots() {
    static const QStringList list = {"/System", "/Library", "/usr", "/bin", "/sbin", "/private",
                                     "/var",    "/tmp",     "/etc", "/cores", "/opt"};
    return list;
}

const QStringList& SafetyPolicy::protectedHomeFolders() {
    static const QStringList list = {"",
                                     "Library",
                                     "Library/Caches",
                                     "Library/Logs",
                                     "Library/Application Support",
                                     "Library/Containers",
                                     "Library/Group Containers",
                                     "Library/Preferences",
                                     "Library/Developer",
                                     "Downloads",
                                     "Pictures",
                                     "Movies",
                                     "Music",
                                     "Applications",
                                     "Desktop",
                                     "Documents"};
    return list;
}

const QStringList& SafetyPolicy::neverTouchHomeFolders() {
    static const QStringList list = {"Library/Keychains", "Library/Mobile Documents", ".Trash"};
    return list;
}

const QStringList& SafetyPolicy::userPickedHomeFolders() {
    static const QStringList list = {"Documents", "Desktop"};
    return list;
}

const QStringList& SafetyPolicy::appleTeamIDs() {
    static const QStringList list = {"59GAB85EFG", "9JA89QQLNQ"};
    return list;
}

SafetyPolicy::Options SafetyPolicy::Options::forHome(const QString& home) {
    Options options;
    options.home = home;
    options.systemRoots = fixedSystemRoots();
    options.applicationsFolders = {QStringLiteral("/Applications")};
    for (const QString& entry : protectedHomeFolders()) options.protectedFolders << joinHome(home, entry);
    for (const QString& entry : neverTouchHomeFolders()) options.neverTouchFolders << joinHome(home, entry);
    for (const QString& entry : userPickedHomeFolders()) options.userPickedFolders << joinHome(home, entry);
    return options;
}

SafetyPolicy::Options SafetyPolicy::standardOptions(const Places& places, const QString& ownBundleID,
                                                    const CodeSignatures* signatures) {
    const QString home = places.path(Place::home);
    Options options = Options::forHome(home);
    options.ownBundleID = ownBundleID;
    if (signatures) {
        options.signingInformation = [signatures](const QString& path) { return signatures->signingInformation(path); };
    }
    const auto mac = [&](const QString& macPath) { return places.resolveMacPath(macPath); };

    // Linux's own system folders, and the stand-ins of the Mac's.
    options.systemRoots << QStringList{"/boot", "/dev", "/lib", "/lib32", "/lib64", "/libx32", "/proc",
                                       "/run",  "/srv", "/sys", "/snap"};
    options.systemRoots << mac("/System") << mac("/Library") << places.path(Place::systemLibrary);
    options.applicationsFolders << mac("/Applications") << places.path(Place::applications);

    for (const QString& entry : protectedHomeFolders()) {
        if (!entry.isEmpty()) options.protectedFolders << mac(QStringLiteral("~/") + entry);
    }
    for (Place place : {Place::applicationSupport, Place::caches, Place::logs, Place::preferences, Place::userLibrary,
                        Place::userApplications, Place::desktop, Place::documents, Place::downloads, Place::pictures,
                        Place::movies, Place::music}) {
        const QString folder = places.path(place);
        options.protectedFolders << folder;
        // The XDG folders' own parents inside the home (~/.local) too.
        const QString parent = QFileInfo(folder).path();
        if (isInsideOrEqual(parent, home) && parent != home) options.protectedFolders << parent;
    }

    for (const QString& entry : neverTouchHomeFolders()) options.neverTouchFolders << mac(QStringLiteral("~/") + entry);
    // The freedesktop Trash (its files and its records) and where Linux keeps
    // keys and keyrings.
    const QString trash = places.path(Place::trash);
    options.neverTouchFolders << trash;
    if (QFileInfo(trash).fileName() == QLatin1String("files")) options.neverTouchFolders << QFileInfo(trash).path();
    options.neverTouchFolders << places.path(Place::applicationSupport) + QStringLiteral("/keyrings")
                              << joinHome(home, QStringLiteral(".ssh")) << joinHome(home, QStringLiteral(".gnupg"));

    for (const QString& entry : userPickedHomeFolders()) options.userPickedFolders << mac(QStringLiteral("~/") + entry);
    options.userPickedFolders << places.path(Place::documents) << places.path(Place::desktop);
    return options;
}

SafetyPolicy::SafetyPolicy(Options options) : m_options(std::move(options)) {
    QString home = m_options.home.isEmpty() ? QString() : resolvedPath(m_options.home);
    // A home of "/" would put every path inside it: treat it as no home.
    if (home == QLatin1String("/")) home.clear();
    m_options.home = home;
    m_options.systemRoots = resolvedFolders(m_options.systemRoots);
    m_options.applicationsFolders = resolvedFolders(m_options.applicationsFolders);
    m_options.protectedFolders = resolvedFolders(m_options.protectedFolders);
    m_options.neverTouchFolders = resolvedFolders(m_options.neverTouchFolders);
    m_options.userPickedFolders = resolvedFolders(m_options.userPickedFolders);
    if (!m_options.bundleIdentifier) m_options.bundleIdentifier = bundleIdentifierOfBundle;
    if (!m_options.signingInformation) {
        m_options.signingInformation = [](const QString&) { return std::optional<SigningInformation>(); };
    }
    if (!m_options.packageProbe) m_options.packageProbe = isPackageFolder;
}

bool SafetyPolicy::mayDelete(const QString& path, Permission permission, const std::optional<QString>& resolved) const {
    if (path.isEmpty()) return false;
    const QString given =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    const QString target = resolved ? *resolved : resolvedPath(given);

    // Application bundles, judged by the path as given.
    bool countsAsApplication = false;
    const QFileInfo givenInfo(given);
    if (givenInfo.suffix().toLower() == QLatin1String("app")) {
        bool nested = false;
        const QStringList folders = givenInfo.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& component : folders) {
            if (component.toLower().endsWith(QLatin1String(".app"))) nested = true;
        }
        if (target == QLatin1String("/")) return false;
        if (!nested) {
            if (isProtectedApp(given)) return false;
            countsAsApplication = true;
        }
    }

    if (!judge(target, permission, countsAsApplication)) return false;

    // A link is judged where it stands as well as by its target, so a link
    // inside a protected folder is refused even when its target is harmless.
    // A caller's resolved path equal to the given one has no link to check.
    if (resolved && *resolved == given) return true;
    const QString parent = givenInfo.path();
    const QString resolvedParent = resolvedPath(parent);
    const QString standing = given == QLatin1String("/") ? given : childPath(resolvedParent, givenInfo.fileName());
    if (standing == target) return true;
    return judge(standing, permission, countsAsApplication);
}

bool SafetyPolicy::judge(const QString& path, Permission permission, bool countsAsApplication) const {
    const bool mayRemoveApplication = permission == Permission::appUninstall && countsAsApplication;
    if (path.isEmpty() || path == QLatin1String("/")) return false;
    if (isInsideOrEqualAny(path, m_options.systemRoots)) return false;
    if (isInsidePackage(path)) return false;
    if (isInsideOrEqualAny(path, m_options.applicationsFolders)) return mayRemoveApplication;
    if (m_options.home.isEmpty() || !isInsideOrEqual(path, m_options.home)) return mayRemoveApplication;
    if (m_options.protectedFolders.contains(path)) return false;
    if (isInsideOrEqualAny(path, m_options.neverTouchFolders)) return false;
    if (isInsideOrEqualAny(path, m_options.userPickedFolders)) return permission == Permission::userPicked;
    return true;
}

bool SafetyPolicy::isProtectedApp(const QString& bundlePath) const {
    const QString identifier = m_options.bundleIdentifier(bundlePath).value_or(QString());
    if (!identifier.isEmpty() && identifier == m_options.ownBundleID) return true;
    const QStringList pieces = identifier.toLower().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.mid(0, 2).contains(QLatin1String("apple"))) return true;
    return isSignedByApple(bundlePath);
}

bool SafetyPolicy::isSignedByApple(const QString& path) const {
    const auto info = m_options.signingInformation(path);
    if (!info) return false;
    if (info->platformIdentifier && *info->platformIdentifier != 0) return true;
    if (info->teamIdentifier) return appleTeamIDs().contains(*info->teamIdentifier);
    return false;
}

bool SafetyPolicy::isInsidePackage(const QString& path) const {
    qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString current = slash < 0 ? QString() : (slash == 0 ? QStringLiteral("/") : path.left(slash));
    while (current.size() > 1) {
        if (isPackage(current)) return true;
        slash = current.lastIndexOf(QLatin1Char('/'));
        current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
    }
    return false;
}

bool SafetyPolicy::isPackage(const QString& folder) const {
    {
        std::lock_guard lock(m_cacheMutex);
        const auto it = m_packageCache.constFind(folder);
        if (it != m_packageCache.constEnd()) return it.value();
    }
    // The file system is asked outside the lock.
    const bool answer = m_options.packageProbe(folder);
    std::lock_guard lock(m_cacheMutex);
    if (m_packageCache.size() > kPackageCacheLimit) m_packageCache.clear();
    m_packageCache.insert(folder, answer);
    return answer;
}

QString toString(SafetyPolicy::Permission permission) {
    switch (permission) {
    case SafetyPolicy::Permission::standard: return QStringLiteral("standard");
    case SafetyPolicy::Permission::appUninstall: return QStringLiteral("appUninstall");
    case SafetyPolicy::Permission::userPicked: return QStringLiteral("userPicked");
    }
    return QStringLiteral("standard");
}

std::optional<SafetyPolicy::Permission> permissionFromString(const QString& text) {
    for (auto permission : {SafetyPolicy::Permission::standard, SafetyPolicy::Permission::appUninstall,
                            SafetyPolicy::Permission::userPicked}) {
        if (toString(permission) == text) return permission;
    }
    return std::nullopt;
}

void to_json(nlohmann::json& j, const SafetyPolicy::Permission& permission) { j = toString(permission); }

void from_json(const nlohmann::json& j, SafetyPolicy::Permission& permission) {
    const auto parsed = j.is_string() ? permissionFromString(QString::fromStdString(j.get<std::string>())) : std::nullopt;
    if (!parsed) throw nlohmann::json::type_error::create(302, "unknown deletion permission", &j);
    permission = *parsed;
}

} // namespace vantrel
