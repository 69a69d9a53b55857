#include "tools/disk_cleanup/scan/scan_types.h"

#include <algorithm>

namespace vantrel {

namespace {

struct CategoryText {
    ScanCategoryID id;
    const char* raw;
    const char* title;
    const char* detail;
    const char* symbol;
    Safety safety;
    bool isDeveloper;
};

const CategoryText kCategories[] = {
    {ScanCategoryID::caches, "caches", "App caches", "Temporary files apps rebuild on their own", "archivebox", Safety::safe, false},
    {ScanCategoryID::logs, "logs", "Logs", "Crash reports and old log files", "doc.text", Safety::safe, false},
    {ScanCategoryID::nodeModules, "nodeModules", "Old node_modules",
     "From projects not touched in 60+ days. Run npm install to get them back.", "shippingbox", Safety::safe, true},
    {ScanCategoryID::xcode, "xcode", "Xcode build files",
     "DerivedData, simulator caches and device support older than 90 days. Xcode rebuilds these.", "hammer", Safety::safe, true},
    {ScanCategoryID::docker, "docker", "Docker data",
     "Every Docker image, container and volume. Quit Docker first; it starts fresh.", "cube.transparent", Safety::review, true},
    {ScanCategoryID::aiModels, "aiModels", "Unused AI models",
     "Ollama and LM Studio models not used in 30+ days. Download them again any time.", "brain", Safety::review, true},
    {ScanCategoryID::installers, "installers", "Used installers", ".dmg and .pkg files left in Downloads", "arrow.down.doc",
     Safety::safe, false},
    {ScanCategoryID::oldDownloads, "oldDownloads", "Old downloads", "Added to Downloads more than 90 days ago",
     "arrow.down.circle", Safety::review, false},
};

const CategoryText& textOf(ScanCategoryID id) { return kCategories[static_cast<int>(id)]; }

} // namespace

QString rawValue(ScanCategoryID id) { return QString::fromLatin1(textOf(id).raw); }

std::optional<ScanCategoryID> scanCategoryIDFromRaw(const QString& raw) {
    for (const CategoryText& c : kCategories)
        if (raw == QLatin1String(c.raw)) return c.id;
    return std::nullopt;
}

const std::vector<ScanCategoryID>& allScanCategoryIDs() {
    static const std::vector<ScanCategoryID> all = [] {
        std::vector<ScanCategoryID> ids;
        for (const CategoryText& c : kCategories) ids.push_back(c.id);
        return ids;
    }();
    return all;
}

ScanCategory ScanCategory::make(ScanCategoryID id, std::vector<ScanItem> items) {
    const CategoryText& t = textOf(id);
    ScanCategory c;
    c.id = id;
    c.title = QString::fromUtf8(t.title);
    c.detail = QString::fromUtf8(t.detail);
    c.symbol = QString::fromLatin1(t.symbol);
    c.safety = t.safety;
    c.isDeveloper = t.isDeveloper;
    c.items = std::move(items);
    return c;
}

std::int64_t ScanCategory::bytes() const {
    std::int64_t sum = 0;
    for (const ScanItem& item : items) sum += item.bytes;
    return sum;
}

std::vector<BasketItem> ScanCategory::basketItems(const QString& source) const {
    std::vector<BasketItem> out;
    out.reserve(items.size());
    for (const ScanItem& item : items) {
        BasketItem b;
        b.url = item.url;
        b.bytes = item.bytes;
        b.source = source;
        b.group = title;
        b.reason = detail;
        b.permission = SafetyPolicy::Permission::standard;
        b.isFolder = false;
        out.push_back(std::move(b));
    }
    return out;
}

std::int64_t ScanResult::junkBytes() const {
    std::int64_t sum = 0;
    for (ScanCategoryID id : {ScanCategoryID::caches, ScanCategoryID::logs, ScanCategoryID::installers})
        if (const ScanCategory* c = category(id)) sum += c->bytes();
    return sum;
}

ScanResult ScanResult::removing(const QSet<QUrl>& urls) const {
    ScanResult copy = *this;
    for (ScanCategory& c : copy.categories)
        std::erase_if(c.items, [&](const ScanItem& item) { return urls.contains(item.url); });
    return copy;
}

const ScanCategory* ScanResult::category(ScanCategoryID id) const {
    for (const ScanCategory& c : categories)
        if (c.id == id) return &c;
    return nullptr;
}

void sortLargestFirst(std::vector<ScanItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const ScanItem& a, const ScanItem& b) { return a.bytes > b.bytes; });
}

} // namespace vantrel
