#include "tools/disk_cleanup/scan/file_walk.h"

#include "platform/system/folder_access.h"
#include "tools/disk_cleanup/scan/background.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace vantrel {

namespace {

struct PairHash {
    std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const noexcept {
        return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
};

double seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) / 1e9; }

FileValues valuesOf(const struct stat& st) {
    FileValues v;
    v.isDirectory = S_ISDIR(st.st_mode);
    v.isRegular = S_ISREG(st.st_mode);
    v.isSymlink = S_ISLNK(st.st_mode);
    v.allocated = std::int64_t(st.st_blocks) * 512;
    v.modified = seconds(st.st_mtim);
    v.accessed = seconds(st.st_atim);
    v.device = st.st_dev;
    v.inode = st.st_ino;
    return v;
}

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

// Files with several links seen by one measurement, shared by its threads.
struct LinkedFiles {
    std::mutex mutex;
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> seen;
    bool firstSight(std::uint64_t device, std::uint64_t inode) {
        std::lock_guard lock(mutex);
        return seen.insert({device, inode}).second;
    }
};

// One thread's part of a measurement.
struct Measure {
    dev_t device;
    const WalkLimits& limits;
    LinkedFiles& linked;
    std::int64_t counter = 0;
    std::int64_t sum = 0;
    std::uint64_t entries = 0;
    bool stopped = false;

    // Counts one entry; false once the walk is to stop.
    bool tick() {
        ++entries;
        if (entries % 512 == 0 && limits.cancel && limits.cancel->isCancelled()) stopped = true;
        return !stopped;
    }

    // Reads one folder's entries; its subfolders go to `folders`.
    void read(int dirFd, std::vector<std::string>& folders) {
        const int streamFd = ::dup(dirFd);
        if (streamFd < 0) return;
        DIR* dir = ::fdopendir(streamFd);
        if (!dir) {
            ::close(streamFd);
            return;
        }
        while (dirent* e = ::readdir(dir)) {
            if (isDotOrDotDot(e->d_name)) continue;
            if (!tick()) break;
            if (e->d_type == DT_LNK) continue;
            struct stat st;
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISREG(st.st_mode)) {
                if (st.st_nlink > 1 && !linked.firstSight(std::uint64_t(st.st_dev), std::uint64_t(st.st_ino))) continue;
                sum += std::int64_t(st.st_blocks) * 512;
                ++counter;
            } else if (S_ISDIR(st.st_mode)) {
                if (st.st_dev != device) continue; // a mount point
                if (limits.refused && limits.refused->contains(st.st_dev, st.st_ino)) continue;
                folders.emplace_back(e->d_name);
            }
        }
        ::closedir(dir);
    }

    void walkInto(int parentFd, const std::string& name) {
        if (stopped) return;
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        walk(fd);
        ::close(fd);
    }

    void walk(int dirFd) {
        std::vector<std::string> folders;
        read(dirFd, folders);
        for (const std::string& name : folders) walkInto(dirFd, name);
    }
};

// Folders of the top level are shared out to a few threads when there are
// enough of them to be worth it.
constexpr std::size_t kParallelFolders = 8;
constexpr unsigned kMeasureThreads = 4;

} // namespace

RefusedFolders::RefusedFolders(const QStringList& paths) : m_paths(paths) {
    for (const QString& path : paths) {
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) == 0)
            m_ids.insert({std::uint64_t(st.st_dev), std::uint64_t(st.st_ino)});
    }
}

std::shared_ptr<const RefusedFolders> RefusedFolders::from(const FolderAccess* access) {
    if (!access) return std::make_shared<RefusedFolders>();
    return std::make_shared<RefusedFolders>(access->refusedFolders());
}

bool RefusedFolders::covers(const QString& path) const {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString p = canonical.isEmpty() ? path : canonical;
    for (const QString& folder : m_paths)
        if (p == folder || p.startsWith(folder + QLatin1Char('/'))) return true;
    return false;
}

std::int64_t measureFolder(const QString& folder, std::int64_t& counter, const WalkLimits& limits) {
    if (limits.refused && limits.refused->covers(folder)) return 0;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return 0;
    }
    LinkedFiles linked;
    Measure top{st.st_dev, limits, linked};
    std::vector<std::string> folders;
    top.read(fd, folders);
    std::int64_t sum = top.sum;
    std::int64_t files = top.counter;
    if (folders.size() < kParallelFolders) {
        for (const std::string& name : folders) top.walkInto(fd, name);
        sum = top.sum;
        files = top.counter;
    } else if (!top.stopped) {
        std::atomic<std::size_t> next{0};
        const unsigned threads = std::min<unsigned>(kMeasureThreads, unsigned(folders.size()));
        std::vector<Measure> parts(threads, Measure{st.st_dev, limits, linked});
        {
            std::vector<std::jthread> workers;
            for (unsigned t = 0; t < threads; ++t) {
                workers.emplace_back([&, t] {
                    for (std::size_t i = next++; i < folders.size(); i = next++) parts[t].walkInto(fd, folders[i]);
                });
            }
        }
        for (const Measure& part : parts) {
            sum += part.sum;
            files += part.counter;
        }
    }
    ::close(fd);
    counter += files;
    return sum;
}

std::optional<FileValues> readValues(const QString& path) {
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return valuesOf(st);
}

std::optional<std::vector<Child>> listChildren(const QString& folder, bool includeHidden) {
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    std::vector<Child> out;
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    while (dirent* e = ::readdir(dir)) {
        if (isDotOrDotDot(e->d_name)) continue;
        if (!includeHidden && e->d_name[0] == '.') continue;
        Child c;
        c.name = QFile::decodeName(e->d_name);
        c.path = prefix + c.name;
        struct stat st;
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        c.values = valuesOf(st);
        out.push_back(std::move(c));
    }
    ::closedir(dir);
    return out;
}

bool isDeletableByUser(const QString& path) {
    const QString parent = QFileInfo(path).absolutePath();
    const QByteArray encodedParent = QFile::encodeName(parent);
    if (::access(encodedParent.constData(), W_OK | X_OK) != 0) return false;
    struct stat dirStat;
    if (::stat(encodedParent.constData(), &dirStat) != 0) return false;
    if (!(dirStat.st_mode & S_ISVTX)) return true;
    const uid_t uid = ::geteuid();
    if (uid == 0 || dirStat.st_uid == uid) return true;
    struct stat itemStat;
    if (::lstat(QFile::encodeName(path).constData(), &itemStat) != 0) return false;
    return itemStat.st_uid == uid;
}

namespace {

struct Activity {
    dev_t device;
    const std::optional<QString>& skipping;
    int limit;
    const WalkLimits& limits;
    int counted = 0;
    double latest = 0;
    bool done = false;

    void walk(int dirFd) {
        const int streamFd = ::dup(dirFd);
        if (streamFd < 0) return;
        DIR* dir = ::fdopendir(streamFd);
        if (!dir) {
            ::close(streamFd);
            return;
        }
        const QByteArray skip = skipping ? QFile::encodeName(*skipping) : QByteArray();
        std::vector<std::string> folders;
        while (dirent* e = ::readdir(dir)) {
            if (isDotOrDotDot(e->d_name) || e->d_name[0] == '.') continue;
            if (skipping && skip == e->d_name) continue;
            if (counted >= limit) {
                done = true;
                break;
            }
            ++counted;
            struct stat st;
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            latest = std::max(latest, seconds(st.st_mtim));
            if (S_ISDIR(st.st_mode)) {
                if (st.st_dev != device) continue;
                if (limits.refused && limits.refused->contains(st.st_dev, st.st_ino)) continue;
                folders.emplace_back(e->d_name);
            } else {
                latest = std::max(latest, seconds(st.st_atim));
            }
        }
        ::closedir(dir);
        for (const std::string& name : folders) {
            if (done) return;
            const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) continue;
            walk(fd);
            ::close(fd);
        }
    }
};

} // namespace

double lastActivity(const QString& folder, const std::optional<QString>& skipping, int limit, const WalkLimits& limits) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const auto values = readValues(folder);
        return values ? values->modified : 0;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return 0;
    }
    Activity a{st.st_dev, skipping, limit, limits};
    a.latest = seconds(st.st_mtim);
    a.walk(fd);
    ::close(fd);
    return a.latest;
}

} // namespace vantrel
