#include "tools/disk_cleanup/explore/explore_model.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/files/path_sets.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace vantrel {

namespace {

QString resolvedText(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

// Trims spaces (the Unicode space separators) and tabs, not line breaks.
QString trimmedQuery(const QString& query) {
    auto isBlank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    int start = 0;
    int end = query.size();
    while (start < end && isBlank(query.at(start))) ++start;
    while (end > start && isBlank(query.at(end - 1))) --end;
    return query.mid(start, end - start);
}

} // namespace

ExploreModel::ExploreModel(MainLoop& loop, BackgroundRunner& runner, const QString& root,
                           std::shared_ptr<const FolderExplainer> explainer, Services services, QObject* parent)
    : QObject(parent), m_loop(loop), m_runner(runner), m_root(QUrl::fromLocalFile(root)), m_explainer(std::move(explainer)),
      m_services(std::move(services)) {}

ExploreModel::~ExploreModel() {
    for (auto& [id, token] : m_loadTasks) token.cancel();
    if (m_searchTask) m_searchTask->cancel();
    if (m_searchTimer) m_loop.cancel(m_searchTimer);
}

WalkLimits ExploreModel::limits() const {
    return {nullptr, m_services.refused ? m_services.refused() : std::make_shared<RefusedFolders>()};
}

void ExploreModel::setSizes(Sizes sizes) {
    if (sizes == m_sizes) return;
    m_sizes = std::move(sizes);
    Q_EMIT changed();
}

std::optional<int> ExploreModel::columnIndex(const QUuid& id) const {
    for (std::size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].id == id) return int(i);
    return std::nullopt;
}

void ExploreModel::sortByName(std::vector<ExploreEntry>& entries) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const ExploreEntry& a, const ExploreEntry& b) { return collator.compare(a.name, b.name) < 0; });
}

void ExploreModel::sortBySize(std::vector<ExploreEntry>& entries, const Sizes& sizes) {
    auto sizeOf = [&](const ExploreEntry& e) -> std::int64_t {
        if (!e.isFolder()) return e.fileBytes;
        const std::int64_t s = sizes.value(e.id, 0);
        return s > 0 ? s : 0;
    };
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const ExploreEntry& a, const ExploreEntry& b) { return sizeOf(a) > sizeOf(b); });
}

void ExploreModel::recomputeTotal(int index) {
    Column& c = m_columns[std::size_t(index)];
    std::int64_t total = 0;
    for (const ExploreEntry& e : c.entries) {
        if (!e.isFolder()) {
            total += std::max<std::int64_t>(0, e.fileBytes);
        } else if (auto it = m_sizes.find(e.id); it != m_sizes.end()) {
            total += std::max<std::int64_t>(0, *it);
        }
    }
    c.total = total;
}

void ExploreModel::openColumn(const QUrl& folder) {
    Column c;
    c.id = QUuid::createUuid();
    c.url = folder;
    m_columns.push_back(c);
    Q_EMIT changed();
    startLoad(c.id);
}

void ExploreModel::startLoad(const QUuid& id) {
    const auto index = columnIndex(id);
    if (!index) return;
    if (auto it = m_loadTasks.find(id); it != m_loadTasks.end()) it->second.cancel();
    CancelToken token;
    m_loadTasks[id] = token;
    const QString folder = m_columns[std::size_t(*index)].url.toLocalFile();
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    const WalkLimits walkLimits = limits();
    m_runner.run(
        [folder, token, alive, loop, id, walkLimits, this] {
            // A folder the app is refused lists as unreadable.
            auto list = walkLimits.refused && walkLimits.refused->covers(folder) ? std::nullopt : ExploreEntry::list(folder);
            if (list) sortByName(*list);
            std::optional<std::uint64_t> device;
            if (const auto values = readValues(folder)) device = values->device;
            loop->post([=, this, list = std::move(list)]() mutable {
                if (!alive.expired()) listed(id, token, std::move(list), device);
            });
        },
        WorkPriority::userInitiated);
}

void ExploreModel::listed(const QUuid& id, const CancelToken& token, std::optional<std::vector<ExploreEntry>> list,
                          std::optional<std::uint64_t> device) {
    const auto index = columnIndex(id);
    if (token.isCancelled() || !index) return;
    Column& c = m_columns[std::size_t(*index)];
    c.isListing = false;
    c.isUnreadable = !list;
    c.entries = list ? std::move(*list) : std::vector<ExploreEntry>();
    recomputeTotal(*index);
    std::vector<QString> folders;
    for (const ExploreEntry& e : c.entries)
        if (e.isFolder() && !m_sizes.contains(e.id)) folders.push_back(e.id);
    Q_EMIT changed();
    if (folders.empty()) {
        measured(id, token);
        return;
    }
    c.isMeasuring = true;
    Q_EMIT changed();

    struct Pending {
        Sizes sizes;
        double lastFlush = 0;
    };
    auto pending = std::make_shared<Pending>();
    pending->lastFlush = m_loop.clock().uptime();
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    const WalkLimits walkLimits = limits();
    auto flush = [this, pending, id] {
        for (auto it = pending->sizes.begin(); it != pending->sizes.end(); ++it) m_sizes.insert(it.key(), it.value());
        pending->sizes.clear();
        pending->lastFlush = m_loop.clock().uptime();
        if (const auto at = columnIndex(id)) recomputeTotal(*at);
        Q_EMIT changed();
    };
    concurrentMapStream<QString, std::pair<QString, std::int64_t>>(
        m_runner, WorkPriority::utility, std::move(folders), kMeasureLimit, token,
        [walkLimits, device](const QString& folder, const CancelToken& cancel) {
            return ExploreEntry::measure(folder, cancel, walkLimits, device);
        },
        [alive, loop, pending, flush, this](std::pair<QString, std::int64_t> result) {
            loop->post([=, this] {
                if (alive.expired()) return;
                pending->sizes.insert(result.first, result.second);
                if (m_loop.clock().uptime() - pending->lastFlush > kFlushInterval) flush();
            });
        },
        [alive, loop, pending, flush, id, token, this] {
            loop->post([=, this] {
                if (alive.expired()) return;
                if (!pending->sizes.isEmpty()) flush();
                measured(id, token);
            });
        });
}

void ExploreModel::measured(const QUuid& id, const CancelToken& token) {
    const auto index = columnIndex(id);
    if (token.isCancelled() || !index) return;
    std::vector<ExploreEntry> entries = m_columns[std::size_t(*index)].entries;
    Sizes sizes = m_sizes;
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    m_runner.run(
        [=, this, entries = std::move(entries), sizes = std::move(sizes)]() mutable {
            sortBySize(entries, sizes);
            loop->post([=, this, entries = std::move(entries)]() mutable {
                if (alive.expired()) return;
                const auto at = columnIndex(id);
                if (token.isCancelled() || !at) return;
                Column& c = m_columns[std::size_t(*at)];
                c.isMeasuring = false;
                c.entries = std::move(entries);
                recomputeTotal(*at);
                m_loadTasks.erase(id);
                Q_EMIT changed();
            });
        },
        WorkPriority::userInitiated);
}

void ExploreModel::closeColumns(int after) {
    if (after + 1 >= int(m_columns.size())) return;
    for (std::size_t i = std::size_t(after + 1); i < m_columns.size(); ++i) {
        if (auto it = m_loadTasks.find(m_columns[i].id); it != m_loadTasks.end()) {
            it->second.cancel();
            m_loadTasks.erase(it);
        }
    }
    m_columns.erase(m_columns.begin() + (after + 1), m_columns.end());
    Q_EMIT changed();
}

void ExploreModel::select(const std::optional<QString>& entryID, const QUuid& column) {
    const auto index = columnIndex(column);
    if (!index) return;
    if (m_columns[std::size_t(*index)].selection == entryID) return;
    m_columns[std::size_t(*index)].selection = entryID;
    closeColumns(*index);
    std::optional<ExploreEntry> entry;
    if (entryID) {
        for (const ExploreEntry& e : m_columns[std::size_t(*index)].entries)
            if (e.id == *entryID) {
                entry = e;
                break;
            }
    }
    m_selectedEntry = entry;
    Q_EMIT changed();
    if (entry && entry->isDirectory && !entry->isPackage && !entry->isSymlink) openColumn(entry->url);
}

std::optional<std::int64_t> ExploreModel::bytes(const ExploreEntry& entry) const {
    if (!entry.isFolder()) return entry.fileBytes;
    auto it = m_sizes.find(entry.id);
    if (it == m_sizes.end() || *it == -1) return std::nullopt;
    return *it;
}

bool ExploreModel::isUnreadable(const ExploreEntry& entry) const { return entry.isFolder() && m_sizes.value(entry.id, 0) == -1; }

void ExploreModel::measureIfNeeded(const ExploreEntry& entry) {
    if (!entry.isFolder() || m_sizes.contains(entry.id) || m_singleMeasures.contains(entry.id)) return;
    m_singleMeasures.insert(entry.id);
    Q_EMIT changed();
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    const WalkLimits walkLimits = limits();
    const QString id = entry.id;
    concurrentMapStream<QString, std::pair<QString, std::int64_t>>(
        m_runner, WorkPriority::utility, {id}, kMeasureLimit, CancelToken(),
        [walkLimits](const QString& folder, const CancelToken& cancel) { return ExploreEntry::measure(folder, cancel, walkLimits); },
        [alive, loop, this](std::pair<QString, std::int64_t> result) {
            loop->post([=, this] {
                if (alive.expired()) return;
                m_sizes.insert(result.first, result.second);
                Q_EMIT changed();
            });
        },
        [alive, loop, id, this] {
            loop->post([=, this] {
                if (alive.expired()) return;
                m_singleMeasures.remove(id);
                Q_EMIT changed();
            });
        });
}

void ExploreModel::adopt(const ScanResult& result) {
    bool any = false;
    for (const ScanCategory& c : result.categories)
        for (const ScanItem& item : c.items) {
            const QString path = item.url.toLocalFile();
            if (!m_sizes.contains(path)) {
                m_sizes.insert(path, item.bytes);
                any = true;
            }
        }
    if (any) Q_EMIT changed();
}

void ExploreModel::search(const QString& query) {
    if (m_searchTask) m_searchTask->cancel();
    if (m_searchTimer) {
        m_loop.cancel(m_searchTimer);
        m_searchTimer = 0;
    }
    m_searchResults.clear();
    m_currentQuery = trimmedQuery(query);
    if (m_currentQuery.isEmpty()) {
        m_isSearching = false;
        Q_EMIT changed();
        return;
    }
    m_isSearching = true;
    CancelToken token;
    m_searchTask = token;
    Q_EMIT changed();
    const QString trimmed = m_currentQuery;
    m_searchTimer = m_loop.after(kSearchDelay, [this, trimmed, token] {
        m_searchTimer = 0;
        if (!token.isCancelled()) runSearch(trimmed, token);
    });
}

void ExploreModel::runSearch(const QString& query, const CancelToken& token) {
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    const QString root = m_root.toLocalFile();
    const WalkLimits walkLimits = limits();
    m_runner.run(
        [=, this] {
            ExploreEntry::search(root, query, kSearchLimit, token, walkLimits, [=, this](std::vector<ExploreEntry> batch) {
                loop->post([=, this, batch = std::move(batch)] {
                    if (alive.expired() || token.isCancelled()) return;
                    m_searchResults.insert(m_searchResults.end(), batch.begin(), batch.end());
                    Q_EMIT changed();
                });
            });
            loop->post([=, this] {
                if (alive.expired() || token.isCancelled()) return;
                m_isSearching = false;
                Q_EMIT changed();
            });
        },
        WorkPriority::userInitiated);
}

void ExploreModel::selectSearchResult(const std::optional<QString>& entryID) {
    m_selectedEntry.reset();
    if (entryID) {
        for (const ExploreEntry& e : m_searchResults)
            if (e.id == *entryID) {
                m_selectedEntry = e;
                break;
            }
    }
    Q_EMIT changed();
    if (m_selectedEntry) measureIfNeeded(*m_selectedEntry);
}

void ExploreModel::reveal(const ExploreEntry& entry) {
    const QString rootPath = resolvedText(m_root.toLocalFile());
    const QString entryPath = resolvedText(entry.url.toLocalFile());
    if (rootPath == entryPath) return;
    const QString prefix = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    if (!entryPath.startsWith(prefix)) return;
    closeColumns(-1);
    openColumn(m_root);
    const QStringList pieces = entryPath.mid(rootPath.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = m_root.toLocalFile();
    for (int i = 0; i < pieces.size(); ++i) {
        const QString child = (current.endsWith(QLatin1Char('/')) ? current : current + QLatin1Char('/')) + pieces[i];
        m_columns.back().selection = child;
        if (i + 1 < pieces.size()) openColumn(QUrl::fromLocalFile(child));
        current = child;
    }
    m_selectedEntry = entry;
    Q_EMIT changed();
    measureIfNeeded(entry);
}

void ExploreModel::refresh() {
    m_singleMeasures.clear();
    m_explanations.clear();
    for (std::size_t i = 1; i < m_columns.size(); ++i) {
        if (!QFileInfo::exists(m_columns[i].url.toLocalFile())) {
            closeColumns(int(i) - 1);
            m_columns[i - 1].selection.reset();
            break;
        }
    }
    if (!m_currentQuery.isEmpty()) search(m_currentQuery);
    if (m_selectedEntry) {
        QFileInfo info(m_selectedEntry->id);
        if (info.exists() || info.isSymLink())
            measureIfNeeded(*m_selectedEntry);
        else
            m_selectedEntry.reset();
    }
    std::vector<QUuid> ids;
    for (const Column& c : m_columns) ids.push_back(c.id);
    for (const QUuid& id : ids) startLoad(id);
    Q_EMIT changed();
}

FolderExplanation ExploreModel::explanation(const ExploreEntry& entry) {
    if (auto it = m_explanations.find(entry.id); it != m_explanations.end()) return *it;
    FolderExplanation e = m_explainer->explain(entry);
    e.isDeveloper = e.isDeveloper || m_explainer->isDeveloperPath(entry.id);
    if (e.safety != Safety::keep && m_services.mayDelete &&
        !m_services.mayDelete(entry.id, m_explainer->permission(entry.id))) {
        e.detail += QStringLiteral(" Vantrel never removes things in this location.");
        e.safety = Safety::keep;
    }
    m_explanations.insert(entry.id, e);
    return e;
}

bool ExploreModel::keepsMeasuredSize(const QString& path, const QSet<QString>& exact, const QSet<QString>& folders) {
    if (exact.contains(path)) return false;
    return !containsPathOrParent(path, folders);
}

void ExploreModel::forgetRemoved(const QSet<QString>& removedPaths) {
    if (removedPaths.isEmpty()) return;
    // The outermost of the removed paths cover everything inside them.
    QSet<QString> outermost;
    for (const QString& p : removedPaths) {
        bool inner = false;
        for (const QString& q : removedPaths)
            if (q != p && p.startsWith(q + QLatin1Char('/'))) inner = true;
        if (!inner) outermost.insert(p);
    }
    // The folders that held them changed size too.
    PathSet holders;
    for (const QString& p : removedPaths) holders.insert(QFileInfo(p).absolutePath());
    holders = withParentFolders(holders);
    Sizes kept;
    for (auto it = m_sizes.begin(); it != m_sizes.end(); ++it)
        if (keepsMeasuredSize(it.key(), removedPaths, outermost) && !holders.contains(it.key())) kept.insert(it.key(), it.value());
    m_sizes = std::move(kept);
    refresh();
}

} // namespace vantrel
