#include "tools/disk_cleanup/explore/folder_explanation.h"

#include "tools/disk_cleanup/explore/explore_entry.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

namespace {

const QStringList kPackageCaches = {".npm", "Library/pnpm", ".pnpm-store", ".yarn", ".bun", "Library/Caches/Yarn",
                                    ".gradle/caches", ".cargo/registry", ".m2"};
const QStringList kAIModelFolders = {".ollama", ".lmstudio", ".cache/lm-studio", ".cache/huggingface"};
const QStringList kCodingTools = {".codex", ".claude", ".cursor", ".windsurf", ".vscode", ".codeium", ".gemini"};
const QStringList kFurtherDeveloper = {"Library/Developer", "Library/Containers/com.docker.docker", ".cache", ".nvm", ".u2net"};
const QStringList kOtherLocations = {".Trash", ".ssh", ".gnupg", "Downloads", "Library/Developer/Xcode/DerivedData",
                                     "Library/Developer/Xcode/Archives", "Library/Developer/CoreSimulator", "Library/Caches",
                                     "Library/Logs", "Library/Application Support", "Library/Group Containers",
                                     "Library/Containers", "Library/Mobile Documents", "Library/Keychains", "Library/Mail",
                                     "Library/Messages", "Library", "Desktop", "Documents", "Pictures", "Movies", "Music"};

QString resolvedText(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

bool isAtOrBelow(const QString& path, const QString& folder) {
    if (path == folder) return true;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QString lowerExtension(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
}

QStringList componentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

FolderExplanation make(const char* title, const char* detail, Safety safety, bool developer) {
    return {QString::fromUtf8(title), QString::fromUtf8(detail), safety, developer};
}

} // namespace

FolderExplainer::FolderExplainer(const QString& home, const std::function<QString(const QString&)>& resolve)
    : m_home(resolvedText(home)) {
    for (const QStringList* list : {&kPackageCaches, &kAIModelFolders, &kCodingTools, &kFurtherDeveloper, &kOtherLocations})
        for (const QString& location : *list)
            m_locations.insert(location, resolvedText(resolve ? resolve(location) : home + QLatin1Char('/') + location));
    m_libraryInsideAppSupport = isAtOrBelow(m_locations.value(QStringLiteral("Library")),
                                            m_locations.value(QStringLiteral("Library/Application Support")) + QLatin1Char('/'));
}

const QSet<QString>& FolderExplainer::buildFolderNames() {
    static const QSet<QString> names = {".next", "__pycache__", ".turbo", ".parcel-cache", ".nuxt", ".svelte-kit", "Pods",
                                        ".build", ".gradle"};
    return names;
}

bool FolderExplainer::isInHome(const QString& location, const QString& path) const {
    auto it = m_locations.find(location);
    const QString full = it != m_locations.end() ? *it : m_home + QLatin1Char('/') + location;
    return isAtOrBelow(path, full);
}

bool FolderExplainer::inAny(const QStringList& locations, const QString& path) const {
    for (const QString& location : locations)
        if (isInHome(location, path)) return true;
    return false;
}

FolderExplanation FolderExplainer::explain(const ExploreEntry& entry) const {
    const QString raw = entry.url.toLocalFile();
    const QString p = resolvedText(raw);
    const QStringList c = componentsOf(raw);
    const QString x = lowerExtension(entry.name);
    auto in = [&](const char* location) { return isInHome(QString::fromLatin1(location), p); };
    auto hasComponent = [&](const char* name) { return c.contains(QString::fromLatin1(name)); };

    if (p == m_home) return make("Your home folder", "Everything that belongs to you on this Mac.", Safety::keep, false);
    if (in(".Trash"))
        return make("In the Trash", "Already in the Trash. Empty the Trash to free this space.", Safety::keep, false);
    if (in(".ssh") || in(".gnupg"))
        return make("Security keys", "Keys used to sign in to servers and sign your work.", Safety::keep, false);
    if (entry.isHidden && !entry.isDirectory && resolvedText(QFileInfo(raw).absolutePath()) == m_home)
        return make("Settings file", "Settings for your shell or a command-line tool. Removing it resets them.", Safety::keep, false);
    if (p == m_locations.value(QStringLiteral("Downloads")))
        return make("Downloads", "Where the things you download go.", Safety::keep, false);
    if (x == QLatin1String("app"))
        return make("App", "An app. Remove apps with Apps › Uninstall so their leftovers go too.", Safety::keep, false);
    if (hasComponent("node_modules"))
        return make("JavaScript packages",
                    "Packages for a JavaScript project. Run npm install (or your package manager) to get them back.", Safety::safe, true);
    if (in("Library/Developer/Xcode/DerivedData"))
        return make("Xcode build files", "Xcode rebuilds these the next time you build.", Safety::safe, true);
    if (in("Library/Developer/Xcode/Archives"))
        return make("Xcode archives", "Builds you archived for release. Keep recent ones so you can read crash reports.",
                    Safety::review, true);
    for (const QString& part : c)
        if (part.endsWith(QLatin1String("DeviceSupport")))
            return make("Device support files",
                        "Debug symbols for devices you've connected. Xcode downloads them again when needed.", Safety::safe, true);
    if (in("Library/Developer/CoreSimulator"))
        return make("Simulators",
                    "Simulator devices and their apps. Remove old ones in Xcode › Window › Devices and Simulators.", Safety::review, true);
    if (in("Library/Developer"))
        return make("Developer tools data", "Files used by Xcode and other developer tools.", Safety::review, true);
    if (inAny(kPackageCaches, p))
        return make("Package cache", "Downloaded packages kept so installs are faster. They download again when needed.",
                    Safety::safe, true);
    for (const QString& part : c)
        if (buildFolderNames().contains(part))
            return make("Build output", "Made when you build a project. Building again recreates it.", Safety::safe, true);
    if (hasComponent(".venv") || hasComponent("venv"))
        return make("Python environment", "Packages for a Python project. Recreate it with pip install.", Safety::review, true);
    if (hasComponent(".git"))
        return make("Version history", "A project's Git history. Removing it loses the history.", Safety::keep, true);
    if (in("Library/Containers/com.docker.docker"))
        return make("Docker data",
                    "Docker images, containers and volumes. Clean up from Docker Desktop or with docker system prune.",
                    Safety::review, true);
    if (inAny(kAIModelFolders, p))
        return make("AI models", "Downloaded AI models. You can download them again, but they're large.", Safety::review, false);
    if (in(".nvm"))
        return make("Node.js versions", "Node.js versions installed with nvm. Reinstall any you need with nvm install.",
                    Safety::review, true);
    if (in(".u2net"))
        return make("Background-removal models", "Models downloaded by rembg. They download again the next time they're needed.",
                    Safety::review, true);
    if (in("Library/Caches") || in(".cache"))
        return make("Cache", "Temporary files apps keep to work faster. Apps rebuild these.", Safety::safe, false);
    // The logs folder here also keeps shell and editor histories: log files only.
    if (in("Library/Logs") && entry.name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive))
        return make("Logs", "Records apps write while they run. Safe to clear.", Safety::safe, false);
    if (x == QLatin1String("dmg") || x == QLatin1String("pkg"))
        return make("Installer", "Once the app is installed you don't need this.", Safety::safe, false);
    if (in("Downloads"))
        return make("Download", "Something you downloaded. Check you don't need it before clearing.", Safety::review, false);
    if (x == QLatin1String("photoslibrary"))
        return make("Photos library", "Your Photos library. Manage it in the Photos app.", Safety::keep, false);
    // The simulated Mac keeps its Library inside the data folder that stands
    // in for Application Support: its own Library rules come first there.
    const bool inSimulatedLibrary = m_libraryInsideAppSupport && in("Library");
    if (in("Library/Application Support") && !inSimulatedLibrary)
        return make("App data", "Apps keep settings, documents and databases here. Removing it can reset or break an app.",
                    Safety::keep, false);
    if (in("Library/Group Containers") || in("Library/Containers"))
        return make("App data",
                    "Data apps store and share, like chats and media in messaging apps. Clear it from inside the app.",
                    Safety::keep, false);
    if (in("Library/Mobile Documents")) return make("iCloud Drive", "Files synced with iCloud Drive.", Safety::keep, false);
    if (in("Library/Keychains")) return make("Passwords", "Your keychains: saved passwords and keys.", Safety::keep, false);
    if (in("Library/Mail") || in("Library/Messages"))
        return make("Mail and messages", "Your email and message history.", Safety::keep, false);
    if (in("Library")) return make("Library", "Settings and data for macOS and your apps.", Safety::keep, false);
    if (in("Desktop") || in("Documents")) return make("Your files", "Your own files. Check before clearing.", Safety::review, false);
    if (in("Pictures") || in("Movies") || in("Music")) return make("Media", "Your photos, videos or music.", Safety::review, false);
    if (inAny(kCodingTools, p))
        return make("Developer tool data", "Settings, extensions and history for a coding tool. Removing it resets the tool.",
                    Safety::review, true);
    if (entry.isHidden && entry.isDirectory)
        return make("Hidden folder", "Settings or data for a command-line tool or app. Usually best left alone.", Safety::review, false);
    if (entry.isHidden)
        return make("Hidden file", "Settings or data for a command-line tool or app. Usually best left alone.", Safety::review, false);
    if (entry.isDirectory) return make("Folder", "A folder of your files.", Safety::review, false);
    return make("File", "One of your files.", Safety::review, false);
}

bool FolderExplainer::isDeveloperPath(const QString& path) const {
    const QStringList c = componentsOf(path);
    if (c.contains(QStringLiteral("node_modules")) || c.contains(QStringLiteral(".git"))) return true;
    for (const QString& part : c)
        if (buildFolderNames().contains(part)) return true;
    if (c.contains(QStringLiteral(".venv")) || c.contains(QStringLiteral("venv"))) return true;
    return inAny(kPackageCaches, path) || inAny(kCodingTools, path) || inAny(kFurtherDeveloper, path);
}

SafetyPolicy::Permission FolderExplainer::permission(const QString& path) const {
    const QString p = resolvedText(path);
    return isInHome(QStringLiteral("Desktop"), p) || isInHome(QStringLiteral("Documents"), p)
               ? SafetyPolicy::Permission::userPicked
               : SafetyPolicy::Permission::standard;
}

} // namespace vantrel
