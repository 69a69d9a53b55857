#pragma once

// The one collection of candidates for removal that the Disk Cleanup
// sections fill. An item comes in only when the safety policy allows it and
// neither it nor a folder above it is already in; a folder that comes in
// replaces the entries inside it. Its identity is recorded as it comes in.
// Memory only; main thread only.

#include "tools/disk_cleanup/disk_cleanup.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <memory>
#include <vector>

namespace vantrel {

class CleanupBasket final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMemoLimit = 100000;

    explicit CleanupBasket(std::shared_ptr<const SafetyPolicy> policy, QObject* parent = nullptr);

    const std::vector<BasketItem>& items() const { return m_items; }
    const QSet<QString>& paths() const { return m_paths; }
    std::int64_t totalBytes() const;

    // The path made standard with its links resolved, memoised by URL.
    QString canonicalPath(const QUrl& url);
    // The path or a folder above it is in the basket.
    bool covers(const QString& canonicalPath) const;
    bool add(const BasketItem& item);
    int add(const std::vector<BasketItem>& items);
    // Entries whose canonical path is exactly one of these URLs'.
    void remove(const std::vector<QUrl>& urls);
    // Entries at or inside these paths.
    void removeUnder(const QSet<QString>& paths);
    void removeAll();

    // The canonical path computed afresh.
    static QString resolve(const QUrl& url);

Q_SIGNALS:
    void changed();

private:
    bool insert(BasketItem item, const QString& path);
    void drop(const QSet<QString>& paths);

    std::shared_ptr<const SafetyPolicy> m_policy;
    std::vector<BasketItem> m_items;
    QSet<QString> m_paths;
    QHash<QUrl, QString> m_pathOfItem;
    QHash<QUrl, QString> m_resolved;
};

} // namespace vantrel
