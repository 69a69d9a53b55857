#include "platform/metadata/file_metadata_index.h"

#include "kit/base/text_folding.h"
#include "platform/metadata/uniform_types.h"

#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

std::int64_t modifiedNs(const struct stat& st) {
    return std::int64_t(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

QString extensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QString() : c;
}

int folderType() {
    static const int t = UniformTypes::typeNumber(QStringLiteral("public.folder"));
    return t;
}
int packageType(const QString& name) {
    static const int app = UniformTypes::typeNumber(QStringLiteral("com.apple.application-bundle"));
    static const int package = UniformTypes::typeNumber(QStringLiteral("com.apple.package"));
    return extensionOf(name).compare(QLatin1String("app"), Qt::CaseInsensitive) == 0 ? app : package;
}

QDateTime dateOf(std::int64_t ns) { return QDateTime::fromMSecsSinceEpoch(ns / 1000000, QTimeZone::utc()); }

} // namespace

struct FileMetadataIndex::WalkResult {
    struct Local {
        std::int32_t id;
        std::int32_t parent; // -1: the folder the walk started in
        Node node;
    };
    std::vector<Local> nodes;
    std::vector<std::pair<std::int32_t, QString>> dirs; // local id, path
    std::vector<std::pair<int, std::int32_t>> watches;  // watch, local id (-1: start folder)
    int startWatch = -1;
};

namespace {

FileMetadataIndex::Item itemFrom(const QString& path, const QString& name, int type, std::int64_t ns, qint64 size,
                                 bool dir) {
    return {path, name, UniformTypes::typeName(type), dateOf(ns), size, dir};
}

} // namespace

FileMetadataIndex::FileMetadataIndex(int walkThreads)
    : m_walkThreads(walkThreads > 0 ? walkThreads : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u))) {
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_inotify >= 0 && m_wake >= 0) m_watcher = std::thread([this] { watcherLoop(); });
}

FileMetadataIndex::~FileMetadataIndex() {
    if (m_watcher.joinable()) {
        const std::uint64_t one = 1;
        (void)!::write(m_wake, &one, sizeof one);
        m_watcher.join();
    }
    if (m_inotify >= 0) ::close(m_inotify);
    if (m_wake >= 0) ::close(m_wake);
}

void FileMetadataIndex::watcherLoop() {
    pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) applyEvents();
    }
}

namespace {

// Walks one folder tree, several folders at a time. Items are numbered in
// the order they are met; the caller attaches them to its own tree.
class TreeWalker {
public:
    TreeWalker(int inotify, int threads) : m_inotify(inotify), m_threads(std::max(1, threads)) {}

    template <class Result, class NodeT>
    void run(const QString& start, Result& out) {
        if (m_inotify >= 0) out.startWatch = inotify_add_watch(m_inotify, start.toUtf8().constData(), kWatchMask);
        m_queue.push_back({-1, start.toUtf8()});
        std::vector<Result> parts{std::size_t(m_threads)};
        std::vector<std::thread> threads;
        for (int i = 1; i < m_threads; ++i) threads.emplace_back([this, &parts, i] { work<Result, NodeT>(parts[i]); });
        work<Result, NodeT>(parts[0]);
        for (auto& t : threads) t.join();
        std::size_t total = 0;
        for (auto& p : parts) total += p.nodes.size();
        out.nodes.resize(total);
        for (auto& p : parts) {
            for (auto& local : p.nodes) out.nodes[std::size_t(local.id)] = std::move(local);
            out.dirs.insert(out.dirs.end(), std::make_move_iterator(p.dirs.begin()), std::make_move_iterator(p.dirs.end()));
            out.watches.insert(out.watches.end(), p.watches.begin(), p.watches.end());
        }
    }

private:
    struct Job {
        std::int32_t id;
        QByteArray path;
    };

    template <class Result, class NodeT>
    void work(Result& out) {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_cv.wait(lock, [this] { return !m_queue.empty() || m_active == 0; });
                if (m_queue.empty()) {
                    m_cv.notify_all();
                    return;
                }
                job = std::move(m_queue.front());
                m_queue.pop_front();
                ++m_active;
            }
            std::vector<Job> found;
            list<Result, NodeT>(job, out, found);
            {
                std::lock_guard lock(m_mutex);
                for (auto& f : found) m_queue.push_back(std::move(f));
                --m_active;
            }
            m_cv.notify_all();
        }
    }

    template <class Result, class NodeT>
    void list(const Job& job, Result& out, std::vector<Job>& found) {
        const int fd = ::open(job.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return;
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            ::close(fd);
            return;
        }
        while (dirent* entry = ::readdir(dir)) {
            const char* raw = entry->d_name;
            if (raw[0] == '.') continue; // hidden items, "." and ".."
            if (entry->d_type == DT_LNK) continue;
            struct stat st;
            if (::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            const bool isDir = S_ISDIR(st.st_mode);
            if (!isDir && !S_ISREG(st.st_mode)) continue;
            NodeT node;
            node.name = QString::fromUtf8(raw);
            node.folded = foldForSearch(node.name);
            node.modifiedNs = modifiedNs(st);
            node.size = isDir ? 0 : std::int64_t(st.st_size);
            node.isDirectory = isDir;
            node.isPackage = isDir && UniformTypes::isPackageExtension(extensionOf(node.name));
            node.type = isDir ? (node.isPackage ? packageType(node.name) : folderType())
                              : UniformTypes::typeNumberForFileName(node.name);
            const std::int32_t id = m_next.fetch_add(1);
            if (isDir && !node.isPackage) {
                QByteArray path = job.path;
                path.append('/').append(raw);
                if (m_inotify >= 0) {
                    const int wd = inotify_add_watch(m_inotify, path.constData(), kWatchMask);
                    if (wd >= 0) out.watches.emplace_back(wd, id);
                }
                out.dirs.emplace_back(id, QString::fromUtf8(path));
                found.push_back({id, std::move(path)});
            }
            out.nodes.push_back({id, job.id, std::move(node)});
        }
        ::closedir(dir);
    }

    int m_inotify;
    int m_threads;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_queue;
    int m_active = 0;
    std::atomic<std::int32_t> m_next{0};
};

} // namespace

bool FileMetadataIndex::addRoot(const QString& folder) {
    const QString root = canonical(folder);
    if (root.isEmpty() || !QFileInfo(root).isDir()) return false;
    std::lock_guard rootGuard(m_rootMutex);
    if (covers(root)) return true;
    // Events wait in the kernel until the new tree is in place.
    std::lock_guard events(m_eventMutex);
    {
        // A new root that holds older roots takes their place.
        std::unique_lock lock(m_lock);
        for (std::int32_t old : std::vector<std::int32_t>(m_roots)) {
            if (pathOfLocked(old).startsWith(root + QLatin1Char('/'))) removeSubtreeLocked(old);
        }
    }
    WalkResult result;
    TreeWalker(m_inotify, m_walkThreads).run<WalkResult, Node>(root, result);

    std::unique_lock lock(m_lock);
    Node start;
    start.name = root;
    start.folded = foldForSearch(QFileInfo(root).fileName());
    start.isDirectory = true;
    start.type = folderType();
    struct stat st;
    if (::stat(root.toUtf8().constData(), &st) == 0) start.modifiedNs = modifiedNs(st);
    const std::int32_t startId = std::int32_t(m_nodes.size());
    m_nodes.push_back(std::move(start));
    ++m_alive;
    m_roots.push_back(startId);
    m_dirByPath.insert(root, startId);
    attachLocked(result, startId);
    return true;
}

bool FileMetadataIndex::covers(const QString& path) const {
    const QString c = canonical(path);
    if (c.isEmpty()) return false;
    std::shared_lock lock(m_lock);
    for (std::int32_t root : m_roots) {
        const QString r = m_nodes[std::size_t(root)].name;
        if (c == r || c.startsWith(r + QLatin1Char('/'))) return true;
    }
    return false;
}

QStringList FileMetadataIndex::roots() const {
    std::shared_lock lock(m_lock);
    QStringList out;
    for (std::int32_t root : m_roots) out.append(m_nodes[std::size_t(root)].name);
    return out;
}

std::size_t FileMetadataIndex::itemCount() const {
    std::shared_lock lock(m_lock);
    return m_alive - m_roots.size();
}

QString FileMetadataIndex::pathOfLocked(std::int32_t id) const {
    QStringList parts;
    while (id >= 0) {
        parts.prepend(m_nodes[std::size_t(id)].name);
        id = m_nodes[std::size_t(id)].parent;
    }
    QString path = parts.join(QLatin1Char('/'));
    if (path.startsWith(QLatin1String("//"))) path.remove(0, 1); // the root folder "/" itself
    return path;
}

void FileMetadataIndex::ensureChildMapsLocked() {
    if (m_childMapsBuilt) return;
    for (std::size_t id = 0; id < m_nodes.size(); ++id) {
        const Node& n = m_nodes[id];
        if (n.alive && n.parent >= 0) m_children[n.parent].insert(n.name, std::int32_t(id));
    }
    m_childMapsBuilt = true;
}

std::int32_t FileMetadataIndex::childLocked(std::int32_t dir, const QString& name) const {
    auto it = m_children.find(dir);
    if (it == m_children.end()) return -1;
    return it->second.value(name, -1);
}

std::int32_t FileMetadataIndex::findLocked(const QString& path) const {
    if (auto it = m_dirByPath.constFind(path); it != m_dirByPath.constEnd()) return *it;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0) return -1;
    auto dir = m_dirByPath.constFind(path.left(slash));
    if (dir == m_dirByPath.constEnd()) return -1;
    return childLocked(*dir, path.mid(slash + 1));
}

void FileMetadataIndex::removeSubtreeLocked(std::int32_t id) {
    ensureChildMapsLocked();
    Node& n = m_nodes[std::size_t(id)];
    if (!n.alive) return;
    if (n.isDirectory) {
        if (auto it = m_children.find(id); it != m_children.end()) {
            const QList<std::int32_t> kids = it->second.values();
            for (std::int32_t kid : kids) removeSubtreeLocked(kid);
            m_children.erase(id);
        }
        if (auto wd = m_watchByDir.constFind(id); wd != m_watchByDir.constEnd()) {
            if (m_inotify >= 0) inotify_rm_watch(m_inotify, *wd);
            m_dirByWatch.erase(*wd);
            m_watchByDir.erase(wd);
        }
        m_dirByPath.remove(pathOfLocked(id));
    }
    if (n.parent >= 0) {
        if (auto it = m_children.find(n.parent); it != m_children.end()) it->second.remove(n.name);
    }
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), id), m_roots.end());
    n.alive = false;
    --m_alive;
    std::lock_guard order(m_orderMutex);
    m_orderDirty = true;
}

void FileMetadataIndex::sync() { applyEvents(); }

void FileMetadataIndex::applyEvents() {
    std::lock_guard events(m_eventMutex);
    if (m_inotify < 0) return;
    struct Event {
        int wd;
        std::uint32_t mask;
        QString name;
    };
    std::vector<Event> batch;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(m_inotify, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            batch.push_back({e->wd, e->mask, e->len ? QString::fromUtf8(e->name) : QString()});
            at += ssize_t(sizeof(inotify_event)) + e->len;
        }
    }
    if (batch.empty()) return;

    QStringList rescan;
    {
        std::unique_lock lock(m_lock);
        ensureChildMapsLocked();
        for (const Event& e : batch) {
            if (e.mask & IN_Q_OVERFLOW) {
                for (std::int32_t root : m_roots) rescan.append(m_nodes[std::size_t(root)].name);
                continue;
            }
            auto dirIt = m_dirByWatch.find(e.wd);
            if (dirIt == m_dirByWatch.end()) continue;
            const std::int32_t dir = dirIt->second;
            if (e.mask & IN_IGNORED) {
                m_dirByWatch.erase(dirIt);
                m_watchByDir.remove(dir);
                continue;
            }
            if (!m_nodes[std::size_t(dir)].alive) continue;
            if (e.name.isEmpty()) {
                if ((e.mask & IN_DELETE_SELF) && m_nodes[std::size_t(dir)].parent < 0) removeSubtreeLocked(dir);
                continue;
            }
            if (e.name.startsWith(QLatin1Char('.'))) continue;
            const std::int32_t child = childLocked(dir, e.name);
            if (e.mask & (IN_DELETE | IN_MOVED_FROM)) {
                if (child >= 0) removeSubtreeLocked(child);
                continue;
            }
            const QString path = pathOfLocked(dir) + QLatin1Char('/') + e.name;
            struct stat st;
            const bool exists = ::lstat(path.toUtf8().constData(), &st) == 0;
            const bool usable = exists && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
            if (child >= 0) {
                Node& n = m_nodes[std::size_t(child)];
                if (usable && n.isDirectory == S_ISDIR(st.st_mode)) {
                    n.modifiedNs = modifiedNs(st);
                    if (!n.isDirectory) n.size = std::int64_t(st.st_size);
                    std::lock_guard order(m_orderMutex);
                    m_orderDirty = true;
                    continue;
                }
                removeSubtreeLocked(child);
            }
            if (!usable) continue;
            const std::int32_t added = addNodeLocked(dir, e.name, st);
            const Node& n = m_nodes[std::size_t(added)];
            if (n.isDirectory && !n.isPackage) {
                m_dirByPath.insert(path, added);
                m_children[added];
                // Whatever the new folder already holds.
                WalkResult result;
                TreeWalker(m_inotify, 1).run<WalkResult, Node>(path, result);
                attachLocked(result, added);
            }
        }
    }
    for (const QString& root : rescan) {
        {
            std::unique_lock lock(m_lock);
            auto it = m_dirByPath.constFind(root);
            if (it != m_dirByPath.constEnd()) removeSubtreeLocked(*it);
        }
        m_eventMutex.unlock();
        addRoot(root);
        m_eventMutex.lock();
    }
}

std::int32_t FileMetadataIndex::attachLocked(WalkResult& result, std::int32_t parent) {
    if (result.startWatch >= 0) {
        m_dirByWatch[result.startWatch] = parent;
        m_watchByDir.insert(parent, result.startWatch);
    }
    const std::int32_t base = std::int32_t(m_nodes.size());
    m_nodes.reserve(m_nodes.size() + result.nodes.size());
    for (auto& local : result.nodes) {
        local.node.parent = local.parent < 0 ? parent : base + local.parent;
        m_nodes.push_back(std::move(local.node));
    }
    m_alive += result.nodes.size();
    for (auto& [id, path] : result.dirs) m_dirByPath.insert(path, base + id);
    for (auto [wd, id] : result.watches) {
        m_dirByWatch[wd] = base + id;
        m_watchByDir.insert(base + id, wd);
    }
    if (m_childMapsBuilt) {
        for (std::int32_t id = base; id < std::int32_t(m_nodes.size()); ++id)
            m_children[m_nodes[std::size_t(id)].parent].insert(m_nodes[std::size_t(id)].name, id);
    }
    std::lock_guard order(m_orderMutex);
    m_orderDirty = true;
    return base;
}

std::int32_t FileMetadataIndex::addNodeLocked(std::int32_t parent, const QString& name, const struct stat& st) {
    Node node;
    node.name = name;
    node.folded = foldForSearch(name);
    node.modifiedNs = modifiedNs(st);
    node.isDirectory = S_ISDIR(st.st_mode);
    node.size = node.isDirectory ? 0 : std::int64_t(st.st_size);
    node.isPackage = node.isDirectory && UniformTypes::isPackageExtension(extensionOf(name));
    node.type = node.isDirectory ? (node.isPackage ? packageType(name) : folderType())
                                 : UniformTypes::typeNumberForFileName(name);
    node.parent = parent;
    const std::int32_t id = std::int32_t(m_nodes.size());
    m_nodes.push_back(std::move(node));
    m_children[parent].insert(name, id);
    ++m_alive;
    std::lock_guard order(m_orderMutex);
    m_orderDirty = true;
    return id;
}

bool FileMetadataIndex::reindex(const QString& path) {
    const QString c = canonical(path);
    if (c.isEmpty()) return false;
    if (!covers(c)) {
        const QFileInfo info(c);
        return addRoot(info.isDir() ? c : info.absolutePath());
    }
    std::lock_guard events(m_eventMutex);
    std::unique_lock lock(m_lock);
    ensureChildMapsLocked();
    const qsizetype slash = c.lastIndexOf(QLatin1Char('/'));
    auto dir = m_dirByPath.constFind(c.left(slash));
    if (dir == m_dirByPath.constEnd()) return false;
    const std::int32_t parent = *dir;
    const QString name = c.mid(slash + 1);
    if (std::int32_t child = childLocked(parent, name); child >= 0) {
        struct stat st;
        if (::lstat(c.toUtf8().constData(), &st) != 0) return false;
        Node& n = m_nodes[std::size_t(child)];
        n.modifiedNs = modifiedNs(st);
        if (!n.isDirectory) n.size = std::int64_t(st.st_size);
        std::lock_guard order(m_orderMutex);
        m_orderDirty = true;
        return true;
    }
    struct stat st;
    if (::lstat(c.toUtf8().constData(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) return false;
    addNodeLocked(parent, name, st);
    return true;
}

const std::vector<std::int32_t>& FileMetadataIndex::dateOrder() const {
    std::lock_guard order(m_orderMutex);
    if (m_orderDirty) {
        m_byDate.clear();
        m_byDate.reserve(m_alive);
        for (std::size_t id = 0; id < m_nodes.size(); ++id)
            if (m_nodes[id].alive && m_nodes[id].parent >= 0) m_byDate.push_back(std::int32_t(id));
        std::stable_sort(m_byDate.begin(), m_byDate.end(), [this](std::int32_t a, std::int32_t b) {
            return m_nodes[std::size_t(a)].modifiedNs > m_nodes[std::size_t(b)].modifiedNs;
        });
        m_orderDirty = false;
    }
    return m_byDate;
}

bool FileMetadataIndex::underScope(std::int32_t id, const std::vector<std::int32_t>& scopes) const {
    for (std::int32_t p = m_nodes[std::size_t(id)].parent; p >= 0; p = m_nodes[std::size_t(p)].parent) {
        if (std::find(scopes.begin(), scopes.end(), p) != scopes.end()) return true;
    }
    return false;
}

namespace {

bool usesText(const MetadataPredicate& p) {
    if (p.key == MetadataAttribute::textContent) return true;
    for (const auto& c : p.children)
        if (usesText(c)) return true;
    return false;
}

void foldValues(MetadataPredicate& p) {
    if (p.op == MetadataPredicate::Op::contains) p.value = foldForSearch(p.value.toString());
    for (auto& c : p.children) foldValues(c);
}

bool isScreenCapture(const QString& path, const QString& name) {
    if (::getxattr(path.toUtf8().constData(), "user.com.apple.metadata:kMDItemIsScreenCapture", nullptr, 0) >= 0)
        return true;
    return name.startsWith(QLatin1String("Screenshot"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("Screen Shot"), Qt::CaseInsensitive);
}

int compareValues(const QVariant& a, const QVariant& b) {
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime) {
        const qint64 x = a.toDateTime().toMSecsSinceEpoch(), y = b.toDateTime().toMSecsSinceEpoch();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

bool FileMetadataIndex::matches(const MetadataPredicate& p, std::int32_t id, QString& pathCache, QString& textCache,
                                bool& textRead) const {
    const Node& n = m_nodes[std::size_t(id)];
    auto path = [&]() -> const QString& {
        if (pathCache.isEmpty()) pathCache = pathOfLocked(id);
        return pathCache;
    };
    using Op = MetadataPredicate::Op;
    switch (p.op) {
    case Op::all: {
        // Cheap conditions first: file contents are read only when all else holds.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& c : p.children)
                if (usesText(c) == (pass == 1) && !matches(c, id, pathCache, textCache, textRead)) return false;
        return true;
    }
    case Op::any: {
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& c : p.children)
                if (usesText(c) == (pass == 1) && matches(c, id, pathCache, textCache, textRead)) return true;
        return false;
    }
    case Op::contains: {
        const QString value = p.value.toString();
        if (p.key == MetadataAttribute::fsName) return n.folded.contains(value);
        if (p.key == MetadataAttribute::path) return foldForSearch(path()).contains(value);
        if (p.key == MetadataAttribute::textContent) {
            if (!textRead) {
                textRead = true;
                if (!n.isDirectory && n.size > 0 && n.size <= kTextContentLimit &&
                    UniformTypes::conforms(UniformTypes::typeName(n.type), QStringLiteral("public.text"))) {
                    QFile file(path());
                    if (file.open(QIODevice::ReadOnly)) textCache = foldForSearch(QString::fromUtf8(file.read(kTextContentLimit)));
                }
            }
            return !textCache.isEmpty() && textCache.contains(value);
        }
        return false;
    }
    case Op::equals: {
        if (p.key == MetadataAttribute::contentTypeTree)
            return UniformTypes::conforms(UniformTypes::typeName(n.type), p.value.toString());
        if (p.key == MetadataAttribute::contentType) return UniformTypes::typeName(n.type) == p.value.toString();
        if (p.key == MetadataAttribute::fsName) return n.name == p.value.toString();
        if (p.key == MetadataAttribute::path) return path() == p.value.toString();
        if (p.key == MetadataAttribute::isScreenCapture) {
            const bool capture =
                UniformTypes::conforms(UniformTypes::typeName(n.type), QStringLiteral("public.image")) &&
                isScreenCapture(path(), n.name);
            return capture == (p.value.toInt() != 0);
        }
        if (p.key == MetadataAttribute::fsSize) return n.size == p.value.toLongLong();
        return false;
    }
    case Op::greaterOrEqual:
    case Op::less: {
        QVariant mine;
        if (p.key == MetadataAttribute::fsContentChangeDate) mine = dateOf(n.modifiedNs);
        else if (p.key == MetadataAttribute::fsSize) mine = qint64(n.size);
        else return false;
        const int c = compareValues(mine, p.value);
        return p.op == Op::greaterOrEqual ? c >= 0 : c < 0;
    }
    }
    return false;
}

std::vector<FileMetadataIndex::Item> FileMetadataIndex::evaluate(const MetadataPredicate& predicate,
                                                                 const QStringList& scopes,
                                                                 const std::vector<MetadataSort>& sort, int limit,
                                                                 const std::atomic<bool>* stop) const {
    MetadataPredicate folded = predicate;
    foldValues(folded);
    std::vector<Item> out;
    std::shared_lock lock(m_lock);
    std::vector<std::int32_t> scopeIds;
    for (const QString& scope : scopes) {
        auto it = m_dirByPath.constFind(canonical(scope));
        if (it != m_dirByPath.constEnd()) scopeIds.push_back(*it);
    }
    if (scopeIds.empty()) return out;

    const bool byDate = sort.empty() || sort.front().key == MetadataAttribute::fsContentChangeDate;
    const bool ascending = !sort.empty() && sort.front().ascending;
    const auto& order = dateOrder();
    const int cap = byDate ? limit : 0;
    auto visit = [&](std::int32_t id) -> bool {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        if (!underScope(id, scopeIds)) return true;
        QString path, text;
        bool textRead = false;
        if (!matches(folded, id, path, text, textRead)) return true;
        if (path.isEmpty()) path = pathOfLocked(id);
        const Node& n = m_nodes[std::size_t(id)];
        out.push_back(itemFrom(path, n.name, n.type, n.modifiedNs, n.size, n.isDirectory));
        return cap <= 0 || int(out.size()) < cap;
    };
    if (ascending) {
        for (auto it = order.rbegin(); it != order.rend(); ++it)
            if (!visit(*it)) break;
    } else {
        for (std::int32_t id : order)
            if (!visit(id)) break;
    }
    if (!byDate) {
        const MetadataSort s = sort.front();
        std::stable_sort(out.begin(), out.end(), [&s](const Item& a, const Item& b) {
            const int c = s.key == MetadataAttribute::fsSize ? (a.size < b.size ? -1 : a.size > b.size)
                          : s.key == MetadataAttribute::path ? a.path.compare(b.path)
                                                              : a.name.compare(b.name, Qt::CaseInsensitive);
            return s.ascending ? c < 0 : c > 0;
        });
        if (limit > 0 && int(out.size()) > limit) out.resize(std::size_t(limit));
    }
    return out;
}

} // namespace vantrel
