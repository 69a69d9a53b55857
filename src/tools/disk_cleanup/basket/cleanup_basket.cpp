#include "tools/disk_cleanup/basket/cleanup_basket.h"

#include "kit/services/files/path_sets.h"

#include <QDir>
#include <QFileInfo>

namespace vantrel {

CleanupBasket::CleanupBasket(std::shared_ptr<const SafetyPolicy> policy, QObject* parent)
    : QObject(parent), m_policy(std::move(policy)) {}

std::int64_t CleanupBasket::totalBytes() const {
    std::int64_t sum = 0;
    for (const BasketItem& item : m_items) sum += item.bytes;
    return sum;
}

QString CleanupBasket::resolve(const QUrl& url) { return resolvedPath(QDir::cleanPath(url.toLocalFile())); }

QString CleanupBasket::canonicalPath(const QUrl& url) {
    if (auto it = m_resolved.find(url); it != m_resolved.end()) return *it;
    if (m_resolved.size() > kMemoLimit) m_resolved.clear();
    const QString path = resolve(url);
    m_resolved.insert(url, path);
    return path;
}

bool CleanupBasket::covers(const QString& canonicalPath) const {
    QString candidate = canonicalPath;
    while (!candidate.isEmpty()) {
        if (m_paths.contains(candidate)) return true;
        const int slash = candidate.lastIndexOf(QLatin1Char('/'));
        if (slash < 0) return false;
        candidate.truncate(slash);
    }
    return false;
}

bool CleanupBasket::add(const BasketItem& item) {
    const QString path = resolve(item.url);
    if (!m_policy || !m_policy->mayDelete(item.url.toLocalFile(), item.permission, path)) return false;
    BasketItem refreshed = item;
    const QString local = item.url.toLocalFile();
    refreshed.identity = FileIdentity::read(local);
    const QFileInfo info(local);
    refreshed.isFolder = info.isDir() && !info.isSymLink();
    refreshed.dependsOnIdentity = item.dependsOn ? FileIdentity::read(item.dependsOn->toLocalFile()) : std::nullopt;
    return insert(std::move(refreshed), path);
}

int CleanupBasket::add(const std::vector<BasketItem>& items) {
    int accepted = 0;
    for (const BasketItem& item : items) accepted += add(item) ? 1 : 0;
    return accepted;
}

bool CleanupBasket::insert(BasketItem item, const QString& path) {
    if (covers(path)) return false;
    if (item.isFolder) {
        const QString prefix = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        QSet<QString> inside;
        for (const QString& p : m_paths)
            if (p == path || p.startsWith(prefix)) inside.insert(p);
        if (!inside.isEmpty()) {
            std::erase_if(m_items, [&](const BasketItem& each) {
                auto it = m_pathOfItem.find(each.url);
                return it != m_pathOfItem.end() && inside.contains(*it);
            });
            m_paths.subtract(inside);
        }
    }
    m_pathOfItem.insert(item.url, path);
    m_resolved.insert(item.url, path);
    m_paths.insert(path);
    m_items.push_back(std::move(item));
    Q_EMIT changed();
    return true;
}

void CleanupBasket::drop(const QSet<QString>& paths) {
    if (paths.isEmpty()) return;
    std::erase_if(m_items, [&](const BasketItem& each) {
        auto it = m_pathOfItem.find(each.url);
        return it != m_pathOfItem.end() && paths.contains(*it);
    });
    m_paths.subtract(paths);
    for (auto it = m_pathOfItem.begin(); it != m_pathOfItem.end();)
        it = paths.contains(*it) ? m_pathOfItem.erase(it) : std::next(it);
    Q_EMIT changed();
}

void CleanupBasket::remove(const std::vector<QUrl>& urls) {
    QSet<QString> matched;
    for (const QUrl& url : urls) {
        const QString path = canonicalPath(url);
        if (m_paths.contains(path)) matched.insert(path);
    }
    drop(matched);
}

void CleanupBasket::removeUnder(const QSet<QString>& paths) {
    QSet<QString> matched;
    for (const QString& p : m_paths)
        if (containsPathOrParent(p, paths)) matched.insert(p);
    drop(matched);
}

void CleanupBasket::removeAll() {
    if (m_items.empty()) return;
    m_items.clear();
    m_paths.clear();
    m_pathOfItem.clear();
    Q_EMIT changed();
}

} // namespace vantrel
