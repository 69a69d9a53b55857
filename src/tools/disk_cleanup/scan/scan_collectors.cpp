#include "tools/disk_cleanup/scan/scan_collectors.h"

#include "platform/core/places.h"
#include "tools/disk_cleanup/scan/background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr int kActivityLimit = 5000;
constexpr int kNodeModulesDepth = 6;

double toSeconds(const QDateTime& date) { return date.isValid() ? double(date.toMSecsSinceEpoch()) / 1000.0 : 0; }

QString lowerExtension(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

} // namespace

const QStringList& ScanSetup::knownLocations() {
    static const QStringList list = {
        QStringLiteral("Library"), QStringLiteral("Library/Caches"), QStringLiteral("Library/Logs"),
        QStringLiteral("Library/Developer"), QStringLiteral("Library/Containers/com.docker.docker"),
        QStringLiteral("Library/pnpm"), QStringLiteral("Downloads"), QStringLiteral("Desktop"), QStringLiteral("Documents"),
        QStringLiteral("Pictures"), QStringLiteral("Movies"), QStringLiteral("Music"), QStringLiteral("Public"),
        QStringLiteral("Applications"), QStringLiteral("/Applications"), QStringLiteral(".Trash"), QStringLiteral(".ollama"),
        QStringLiteral(".ollama/models"), QStringLiteral(".lmstudio"), QStringLiteral(".lmstudio/models"),
        QStringLiteral(".cache"), QStringLiteral(".cache/lm-studio"), QStringLiteral(".cache/lm-studio/models"),
        QStringLiteral(".cache/huggingface"), QStringLiteral(".npm"), QStringLiteral(".pnpm-store"),
        QStringLiteral(".yarn/berry/cache"), QStringLiteral(".bun/install/cache"),
    };
    return list;
}

QString ScanSetup::path(const QString& location) const {
    if (auto it = locations.find(location); it != locations.end()) return *it;
    if (location.startsWith(QLatin1Char('/'))) return location;
    return home + QLatin1Char('/') + location;
}

ScanSetup ScanSetup::forPlaces(const Places& places, const QString& appCachesFolder) {
    ScanSetup setup;
    setup.home = QDir::cleanPath(places.path(Place::home));
    for (const QString& location : knownLocations()) {
        const QString mac = location.startsWith(QLatin1Char('/')) ? location : QStringLiteral("~/") + location;
        setup.locations.insert(location, QDir::cleanPath(places.resolveMacPath(mac)));
    }
    setup.locations.insert(QStringLiteral("Movies"), QDir::cleanPath(places.path(Place::movies)));
    setup.locations.insert(QStringLiteral(".Trash"), QDir::cleanPath(places.path(Place::trash)));
    if (!appCachesFolder.isEmpty()) setup.cacheExclusions << QDir::cleanPath(appCachesFolder);
    setup.cacheExclusions << setup.path(QStringLiteral(".cache/huggingface")) << setup.path(QStringLiteral(".cache/lm-studio"));
    setup.refused = std::make_shared<RefusedFolders>();
    return setup;
}

QDateTime daysBefore(const QDateTime& now, int days) {
    const QDateTime local = now.toLocalTime();
    const QDateTime back = local.addDays(-days);
    return back.isValid() ? back : QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}

namespace ScanRules {

std::vector<ScanItem> childItems(const ScanSetup& setup, const QString& folder, std::int64_t& counter,
                                 const std::function<bool(const Child&)>& keep) {
    std::vector<ScanItem> items;
    if (setup.refused && setup.refused->covers(folder)) return items;
    const auto children = listChildren(folder, false);
    if (!children) return items;
    for (const Child& child : *children) {
        if (keep && !keep(child)) continue;
        if (!isDeletableByUser(child.path)) continue;
        std::int64_t bytes = 0;
        if (child.values.isDirectory) {
            bytes = measureFolder(child.path, counter, setup.limits());
        } else if (child.values.isSymlink) {
            continue;
        } else {
            ++counter;
            bytes = child.values.allocated;
        }
        if (bytes > 0) items.push_back({QUrl::fromLocalFile(child.path), bytes});
    }
    sortLargestFirst(items);
    return items;
}

bool isInstallerName(const QString& name) {
    const QString ext = lowerExtension(name);
    return ext == QLatin1String("dmg") || ext == QLatin1String("pkg");
}

std::vector<ScanItem> installerItems(const ScanSetup& setup, const QString& folder, std::int64_t& counter) {
    return childItems(setup, folder, counter, [](const Child& c) { return isInstallerName(c.name); });
}

bool isStaleDownload(const Child& child, const QDateTime& cutoff) {
    if (isInstallerName(child.name)) return false;
    // No "date added" on this system: the modification date stands in.
    return child.values.modified > 0 && child.values.modified < toSeconds(cutoff);
}

bool isModifiedBefore(const FileValues& values, const QDateTime& cutoff) {
    return values.modified > 0 && values.modified < toSeconds(cutoff);
}

const QStringList& skippedHomeFolders() {
    static const QStringList names = {QStringLiteral("Library"), QStringLiteral("Pictures"), QStringLiteral("Movies"),
                                      QStringLiteral("Music"), QStringLiteral("Applications"), QStringLiteral("Public")};
    return names;
}

namespace {

struct NodeModulesWalk {
    const ScanSetup& setup;
    double cutoff;
    std::int64_t& counter;
    dev_t device;
    ScanRules::NodeModules out;

    void walk(int dirFd, const QString& path, int level) {
        const int streamFd = ::dup(dirFd);
        if (streamFd < 0) return;
        DIR* dir = ::fdopendir(streamFd);
        if (!dir) {
            ::close(streamFd);
            return;
        }
        std::vector<std::string> folders;
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue; // hidden, "." and ".."
            if (e->d_type != DT_DIR && e->d_type != DT_UNKNOWN) continue;
            struct stat st;
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
            if (st.st_dev != device) continue; // another file system
            if (setup.refused && setup.refused->contains(st.st_dev, st.st_ino)) continue;
            const QString name = QFile::decodeName(e->d_name);
            const QString child = path + QLatin1Char('/') + name;
            if (name == QLatin1String("node_modules")) {
                found(child, path);
                continue;
            }
            if (level >= kNodeModulesDepth) continue;
            if (isPackageFolder(child)) continue;
            folders.emplace_back(e->d_name);
        }
        ::closedir(dir);
        for (const std::string& name : folders) {
            const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            walk(fd, path + QLatin1Char('/') + QFile::decodeName(name.c_str()), level + 1);
            ::close(fd);
        }
    }

    void found(const QString& folder, const QString& project) {
        const std::int64_t bytes = measureFolder(folder, counter, setup.limits());
        out.total += bytes;
        if (bytes <= 0) return;
        if (setup.mayDelete && !setup.mayDelete(folder)) return;
        if (!isDeletableByUser(folder)) return;
        if (lastActivity(project, QStringLiteral("node_modules"), kActivityLimit, setup.limits()) < cutoff)
            out.items.push_back({QUrl::fromLocalFile(folder), bytes});
    }
};

} // namespace

NodeModules nodeModulesItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter) {
    const auto children = listChildren(setup.home, false);
    if (!children) return {};
    struct stat homeStat;
    if (::stat(QFile::encodeName(setup.home).constData(), &homeStat) != 0) return {};
    QStringList skipped = skippedHomeFolders();
    for (const QString& location : skippedHomeFolders()) {
        const QFileInfo mapped(setup.path(location));
        if (mapped.absolutePath() == setup.home) skipped << mapped.fileName();
    }
    NodeModulesWalk walk{setup, toSeconds(daysBefore(now, 60)), counter, homeStat.st_dev, {}};
    for (const Child& child : *children) {
        if (skipped.contains(child.name)) continue;
        if (!child.values.isDirectory || child.values.device != homeStat.st_dev) continue;
        if (setup.refused && setup.refused->contains(child.values.device, child.values.inode)) continue;
        if (child.name == QLatin1String("node_modules")) {
            walk.found(child.path, setup.home);
            continue;
        }
        const int fd = ::open(QFile::encodeName(child.path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        walk.walk(fd, child.path, 1);
        ::close(fd);
    }
    sortLargestFirst(walk.out.items);
    return std::move(walk.out);
}

std::vector<ScanItem> dockerItems(const ScanSetup& setup, std::int64_t& counter) {
    const QString image = setup.path(QStringLiteral("Library/Containers/com.docker.docker")) +
                          QStringLiteral("/Data/vms/0/data/Docker.raw");
    if (setup.refused && setup.refused->covers(image)) return {};
    const auto values = readValues(image);
    if (!values || values->allocated <= 0) return {};
    ++counter;
    return {{QUrl::fromLocalFile(image), values->allocated}};
}

std::vector<ScanItem> aiModelItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter) {
    const double cutoff = toSeconds(daysBefore(now, 30));
    std::vector<ScanItem> items;
    const QString ollama = setup.path(QStringLiteral(".ollama/models"));
    const std::int64_t ollamaBytes = measureFolder(ollama, counter, setup.limits());
    if (ollamaBytes >= 1 && lastActivity(ollama, std::nullopt, kActivityLimit, setup.limits()) < cutoff)
        items.push_back({QUrl::fromLocalFile(ollama), ollamaBytes});
    for (const QString& location : {QStringLiteral(".lmstudio/models"), QStringLiteral(".cache/lm-studio/models")}) {
        const auto publishers = listChildren(setup.path(location), false);
        if (!publishers) continue;
        for (const Child& publisher : *publishers) {
            if (!publisher.values.isDirectory) continue;
            const auto models = listChildren(publisher.path, false);
            if (!models) continue;
            for (const Child& model : *models) {
                const std::int64_t bytes = model.values.isDirectory ? measureFolder(model.path, counter, setup.limits()) : 0;
                if (bytes > 0 && lastActivity(model.path, std::nullopt, kActivityLimit, setup.limits()) < cutoff)
                    items.push_back({QUrl::fromLocalFile(model.path), bytes});
            }
        }
    }
    sortLargestFirst(items);
    return items;
}

std::vector<ScanItem> xcodeItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter) {
    const QString developer = setup.path(QStringLiteral("Library/Developer"));
    std::vector<ScanItem> items = childItems(setup, developer + QStringLiteral("/Xcode/DerivedData"), counter);
    for (ScanItem& item : childItems(setup, developer + QStringLiteral("/CoreSimulator/Caches"), counter))
        items.push_back(std::move(item));
    const QDateTime cutoff = daysBefore(now, 90);
    for (const char* platform : {"iOS", "watchOS", "tvOS", "visionOS"}) {
        const QString folder = developer + QStringLiteral("/Xcode/") + QLatin1String(platform) + QStringLiteral(" DeviceSupport");
        for (ScanItem& item : childItems(setup, folder, counter,
                                         [&](const Child& c) { return isModifiedBefore(c.values, cutoff); }))
            items.push_back(std::move(item));
    }
    sortLargestFirst(items);
    return items;
}

std::vector<ScanItem> cacheItems(const ScanSetup& setup, std::int64_t& counter) {
    const QStringList excluded = setup.cacheExclusions;
    return childItems(setup, setup.path(QStringLiteral("Library/Caches")), counter,
                      [&](const Child& c) { return !excluded.contains(c.path); });
}

std::vector<ScanItem> logItems(const ScanSetup& setup, std::int64_t& counter) {
    // The logs folder here also keeps shell and editor histories: log files only.
    return childItems(setup, setup.path(QStringLiteral("Library/Logs")), counter,
                      [](const Child& c) { return c.name.endsWith(QLatin1String(".log"), Qt::CaseInsensitive); });
}

std::vector<ScanItem> oldDownloadItems(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter) {
    const QDateTime cutoff = daysBefore(now, 90);
    return childItems(setup, setup.path(QStringLiteral("Downloads")), counter,
                      [&](const Child& c) { return isStaleDownload(c, cutoff); });
}

DeveloperScan developerScan(const ScanSetup& setup, const QDateTime& now, std::int64_t& counter) {
    NodeModules node = nodeModulesItems(setup, now, counter);
    std::vector<ScanItem> docker = dockerItems(setup, counter);
    std::vector<ScanItem> models = aiModelItems(setup, now, counter);
    std::vector<ScanItem> xcode = xcodeItems(setup, now, counter);
    DeveloperScan out;
    out.categories.push_back(ScanCategory::make(ScanCategoryID::nodeModules, std::move(node.items)));
    out.categories.push_back(ScanCategory::make(ScanCategoryID::xcode, std::move(xcode)));
    out.categories.push_back(ScanCategory::make(ScanCategoryID::docker, std::move(docker)));
    out.categories.push_back(ScanCategory::make(ScanCategoryID::aiModels, std::move(models)));
    const WalkLimits limits = setup.limits();
    out.storage.developer = measureFolder(setup.path(QStringLiteral("Library/Developer")), counter, limits) + node.total;
    for (const char* cache : {".npm", "Library/pnpm", ".pnpm-store", ".yarn/berry/cache", ".bun/install/cache"})
        out.storage.developer += measureFolder(setup.path(QString::fromLatin1(cache)), counter, limits);
    out.storage.developer += measureFolder(setup.path(QStringLiteral("Library/Containers/com.docker.docker")), counter, limits);
    for (const char* folder : {".ollama", ".lmstudio", ".cache/lm-studio", ".cache/huggingface"})
        out.storage.aiModels += measureFolder(setup.path(QString::fromLatin1(folder)), counter, limits);
    return out;
}

QStringList unreadableFolders(const ScanSetup& setup) {
    QStringList out;
    for (const char* name : {"Downloads", "Desktop", "Documents", "Pictures", "Movies"}) {
        const QString path = setup.path(QString::fromLatin1(name));
        if (!readValues(path)) continue;
        if ((setup.refused && setup.refused->covers(path)) || !listChildren(path, true))
            out << QString::fromLatin1(name);
    }
    return out;
}

} // namespace ScanRules

ScanResult performScan(const ScanSetup& setup, const std::function<QDateTime()>& wallNow) {
    const auto start = std::chrono::steady_clock::now();
    const QDateTime now = wallNow();
    std::int64_t counter = 0;
    using namespace ScanRules;
    std::vector<ScanItem> caches = cacheItems(setup, counter);
    std::vector<ScanItem> logs = logItems(setup, counter);
    DeveloperScan dev = developerScan(setup, now, counter);
    std::vector<ScanItem> installers = installerItems(setup, setup.path(QStringLiteral("Downloads")), counter);
    std::vector<ScanItem> old = oldDownloadItems(setup, now, counter);

    ScanResult result;
    result.storage = dev.storage;
    const WalkLimits limits = setup.limits();
    result.storage.apps = measureFolder(setup.path(QStringLiteral("/Applications")), counter, limits) +
                          measureFolder(setup.path(QStringLiteral("Applications")), counter, limits);
    for (const char* folder : {"Movies", "Music", "Pictures"})
        result.storage.media += measureFolder(setup.path(QString::fromLatin1(folder)), counter, limits);
    result.trashBytes = measureFolder(setup.path(QStringLiteral(".Trash")), counter, limits);
    result.unreadableFolders = unreadableFolders(setup);
    result.date = wallNow();
    result.duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.filesScanned = counter;

    result.categories.push_back(ScanCategory::make(ScanCategoryID::caches, std::move(caches)));
    result.categories.push_back(ScanCategory::make(ScanCategoryID::logs, std::move(logs)));
    for (ScanCategory& c : dev.categories) result.categories.push_back(std::move(c));
    result.categories.push_back(ScanCategory::make(ScanCategoryID::installers, std::move(installers)));
    result.categories.push_back(ScanCategory::make(ScanCategoryID::oldDownloads, std::move(old)));
    return result;
}

} // namespace vantrel
