#pragma once

// The values of one storage scan: the eight cleanup categories with their
// items, the storage figures and the volume's capacity. Sizes are allocated
// bytes (blocks on disk), never logical lengths.

#include "tools/disk_cleanup/disk_cleanup.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// How safe it is to remove something.
enum class Safety : std::uint8_t { safe, review, keep };

enum class ScanCategoryID : std::uint8_t { caches, logs, nodeModules, xcode, docker, aiModels, installers, oldDownloads };

QString rawValue(ScanCategoryID id);
std::optional<ScanCategoryID> scanCategoryIDFromRaw(const QString& raw);
const std::vector<ScanCategoryID>& allScanCategoryIDs();

struct ScanItem {
    QUrl url;
    std::int64_t bytes = 0;
    bool operator==(const ScanItem&) const = default;
};

struct ScanCategory {
    ScanCategoryID id = ScanCategoryID::caches;
    QString title;
    QString detail;
    QString symbol;
    Safety safety = Safety::safe;
    bool isDeveloper = false;
    std::vector<ScanItem> items; // largest first

    // The category with its fixed texts and no items.
    static ScanCategory make(ScanCategoryID id, std::vector<ScanItem> items = {});
    std::int64_t bytes() const;
    // One basket item per scan item, for the given section's basket source.
    std::vector<BasketItem> basketItems(const QString& source) const;
    bool operator==(const ScanCategory&) const = default;
};

struct StorageBreakdown {
    std::int64_t apps = 0;
    std::int64_t media = 0;
    std::int64_t developer = 0;
    std::int64_t aiModels = 0;
    bool operator==(const StorageBreakdown&) const = default;
};

struct ScanResult {
    QDateTime date;
    std::int64_t filesScanned = 0;
    double duration = 0; // seconds on the monotonic clock
    std::vector<ScanCategory> categories;
    StorageBreakdown storage;
    std::int64_t trashBytes = 0;
    QStringList unreadableFolders;

    // Caches, logs and installers together.
    std::int64_t junkBytes() const;
    // A copy without the items at these URLs; figures stay.
    ScanResult removing(const QSet<QUrl>& urls) const;
    const ScanCategory* category(ScanCategoryID id) const;
    bool operator==(const ScanResult&) const = default;
};

struct VolumeInfo {
    QString name;
    std::int64_t total = 0;
    std::int64_t available = 0;
    bool operator==(const VolumeInfo&) const = default;
};

// Items sorted largest first; equal sizes keep their order.
void sortLargestFirst(std::vector<ScanItem>& items);

} // namespace vantrel
