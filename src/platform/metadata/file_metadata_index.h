#pragma once

#include "platform/metadata/metadata_query.h"

#include <QDateTime>
#include <sys/stat.h>
#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vantrel {

// The machine's metadata index, kept by the app itself: the names, types,
// sizes and change dates of the files under its roots, walked once and then
// kept fresh from the kernel's file change events (inotify). Hidden items are
// not indexed, packages are single items, symbolic links are not followed.
// Thread-safe: queries read while change events are applied one batch at a time.
class FileMetadataIndex {
public:
    struct Item {
        QString path;
        QString name;
        QString type;
        QDateTime modified;
        qint64 size = 0;
        bool isDirectory = false;
    };

    explicit FileMetadataIndex(int walkThreads = 0);
    ~FileMetadataIndex();
    FileMetadataIndex(const FileMetadataIndex&) = delete;
    FileMetadataIndex& operator=(const FileMetadataIndex&) = delete;

    // Walks and indexes `folder` unless an indexed root already holds it.
    // Blocking; call off the main thread. False when the folder can't be read.
    bool addRoot(const QString& folder);
    bool covers(const QString& path) const;
    QStringList roots() const;

    // Applies the file changes the kernel has reported so far. The watcher
    // thread does this by itself; callers use it to see their own changes now.
    void sync();
    // Reads one file or folder again (the import tool's job).
    bool reindex(const QString& path);

    std::size_t itemCount() const;

    // The items under `scopes` (folders) that satisfy `predicate`, in `sort`
    // order (newest change first by default), at most `limit` (0: all).
    // Stops early, returning what it has, once `stop` becomes true.
    std::vector<Item> evaluate(const MetadataPredicate& predicate, const QStringList& scopes,
                               const std::vector<MetadataSort>& sort = {}, int limit = 0,
                               const std::atomic<bool>* stop = nullptr) const;

    // Longest text read from one file to match its content.
    static constexpr qint64 kTextContentLimit = 1 << 20;

private:
    struct Node {
        QString name;
        QString folded;
        std::int64_t modifiedNs = 0;
        std::int64_t size = 0;
        std::int32_t parent = -1;
        std::int32_t type = 0;
        bool isDirectory = false;
        bool isPackage = false;
        bool alive = true;
    };
    struct WalkResult;

    std::int32_t addNodeLocked(std::int32_t parent, const QString& name, const struct stat& st);
    void removeSubtreeLocked(std::int32_t id);
    QString pathOfLocked(std::int32_t id) const;
    std::int32_t findLocked(const QString& path) const;
    std::int32_t childLocked(std::int32_t dir, const QString& name) const;
    void ensureChildMapsLocked();
    void applyEvents();
    void watcherLoop();
    std::int32_t attachLocked(WalkResult& result, std::int32_t parent);
    bool matches(const MetadataPredicate& p, std::int32_t id, QString& pathCache, QString& textCache,
                 bool& textRead) const;
    bool underScope(std::int32_t id, const std::vector<std::int32_t>& scopes) const;
    const std::vector<std::int32_t>& dateOrder() const;

    int m_walkThreads;
    mutable std::shared_mutex m_lock;
    std::vector<Node> m_nodes;
    std::vector<std::int32_t> m_roots;
    QHash<QString, std::int32_t> m_dirByPath;
    std::unordered_map<int, std::int32_t> m_dirByWatch;
    QHash<std::int32_t, int> m_watchByDir;
    bool m_childMapsBuilt = false;
    std::unordered_map<std::int32_t, QHash<QString, std::int32_t>> m_children;
    std::size_t m_alive = 0;

    mutable std::mutex m_orderMutex;
    mutable std::vector<std::int32_t> m_byDate;
    mutable bool m_orderDirty = true;

    std::mutex m_eventMutex;
    std::mutex m_rootMutex;
    int m_inotify = -1;
    int m_wake = -1;
    std::thread m_watcher;
};

} // namespace vantrel
