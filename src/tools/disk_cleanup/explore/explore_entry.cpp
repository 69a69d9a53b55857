#include "tools/disk_cleanup/explore/explore_entry.h"

#include "kit/base/text_folding.h"
#include "kit/services/files/safety_policy.h"
#include "tools/disk_cleanup/scan/background.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

ExploreEntry ExploreEntry::make(const QString& path, const std::optional<FileValues>& values) {
    ExploreEntry e;
    e.url = QUrl::fromLocalFile(path);
    e.id = path;
    e.name = QFileInfo(path).fileName();
    if (values) {
        e.isDirectory = values->isDirectory;
        e.isSymlink = values->isSymlink;
        e.fileBytes = values->allocated;
        e.isPackage = values->isDirectory && isPackageFolder(path);
    }
    // No hidden flag here: a leading dot is what hides a name.
    e.isHidden = e.name.startsWith(QLatin1Char('.'));
    return e;
}

std::optional<std::vector<ExploreEntry>> ExploreEntry::list(const QString& folder) {
    const auto children = listChildren(folder, true);
    if (!children) return std::nullopt;
    std::vector<ExploreEntry> out;
    out.reserve(children->size());
    for (const Child& c : *children) out.push_back(make(c.path, c.values));
    return out;
}

std::optional<std::pair<QString, std::int64_t>> ExploreEntry::measure(const QString& folder, const CancelToken& cancel,
                                                                      const WalkLimits& limits,
                                                                      std::optional<std::uint64_t> parentDevice) {
    if ((limits.refused && limits.refused->covers(folder)) || !listChildren(folder, true)) return std::pair{folder, std::int64_t(-1)};
    if (parentDevice) {
        const auto values = readValues(folder);
        if (values && values->device != *parentDevice) return std::pair{folder, std::int64_t(0)};
    }
    std::int64_t counter = 0;
    WalkLimits own = limits;
    own.cancel = &cancel;
    const std::int64_t bytes = measureFolder(folder, counter, own);
    if (cancel.isCancelled()) return std::nullopt;
    return std::pair{folder, bytes};
}

namespace {

struct SearchWalk {
    QString query;
    int limit;
    const CancelToken& cancel;
    const WalkLimits& limits;
    const std::function<void(std::vector<ExploreEntry>)>& send;
    dev_t device;
    std::vector<ExploreEntry> batch;
    int matches = 0;
    std::uint64_t visited = 0;
    std::chrono::steady_clock::time_point lastSend = std::chrono::steady_clock::now();
    bool stop = false;
    bool cancelled = false;

    void flush() {
        if (batch.empty()) return;
        send(std::move(batch));
        batch.clear();
        lastSend = std::chrono::steady_clock::now();
    }

    void walk(int dirFd, const QString& path) {
        const int streamFd = ::dup(dirFd);
        if (streamFd < 0) return;
        DIR* dir = ::fdopendir(streamFd);
        if (!dir) {
            ::close(streamFd);
            return;
        }
        std::vector<std::pair<std::string, QString>> folders;
        while (dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
            if ((visited + 1) % 1000 == 0) {
                if (cancel.isCancelled()) {
                    stop = cancelled = true;
                    break;
                }
                if (!batch.empty() && std::chrono::steady_clock::now() - lastSend > std::chrono::milliseconds(250)) flush();
            }
            const QString name = QFile::decodeName(e->d_name);
            const QString child = path + QLatin1Char('/') + name;
            const bool maybeFolder = e->d_type == DT_DIR || e->d_type == DT_UNKNOWN;
            std::optional<FileValues> values;
            if (maybeFolder) values = readValues(child);
            if (foldForSearch(name).contains(query)) {
                if (!values) values = readValues(child);
                batch.push_back(ExploreEntry::make(child, values));
                ++matches;
                if (batch.size() == 25) flush();
                if (matches >= limit) {
                    stop = true;
                    break;
                }
            }
            ++visited;
            if (values && values->isDirectory && values->device == device && !isPackageFolder(child) &&
                !(limits.refused && limits.refused->contains(values->device, values->inode)))
                folders.emplace_back(e->d_name, child);
        }
        ::closedir(dir);
        for (const auto& [raw, child] : folders) {
            if (stop) return;
            const int fd = ::openat(dirFd, raw.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            walk(fd, child);
            ::close(fd);
        }
    }
};

} // namespace

void ExploreEntry::search(const QString& root, const QString& query, int limit, const CancelToken& cancel,
                          const WalkLimits& limits, const std::function<void(std::vector<ExploreEntry>)>& send) {
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    SearchWalk w{foldForSearch(query), limit, cancel, limits, send, st.st_dev};
    w.walk(fd, root.endsWith(QLatin1Char('/')) && root.size() > 1 ? root.chopped(1) : root);
    ::close(fd);
    if (!w.cancelled) w.flush();
}

} // namespace vantrel
