#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// Attribute names of metadata items.
namespace MetadataAttribute {
inline const QString fsName = QStringLiteral("kMDItemFSName");
inline const QString path = QStringLiteral("kMDItemPath");
inline const QString textContent = QStringLiteral("kMDItemTextContent");
inline const QString contentType = QStringLiteral("kMDItemContentType");
inline const QString contentTypeTree = QStringLiteral("kMDItemContentTypeTree");
inline const QString fsContentChangeDate = QStringLiteral("kMDItemFSContentChangeDate");
inline const QString fsSize = QStringLiteral("kMDItemFSSize");
inline const QString isScreenCapture = QStringLiteral("kMDItemIsScreenCapture");
inline const QString bundleIdentifier = QStringLiteral("kMDItemCFBundleIdentifier");
} // namespace MetadataAttribute

// A condition on metadata items, built as a tree (never parsed from outside text).
struct MetadataPredicate {
    enum class Op {
        contains,       // text attribute contains the value, ignoring case and diacritics
        equals,         // attribute (or any value of a list attribute) equals the value
        greaterOrEqual, // attribute >= value (dates, numbers)
        less,           // attribute < value
        all,            // every child holds
        any,            // some child holds
    };
    Op op = Op::all;
    QString key;
    QVariant value;
    std::vector<MetadataPredicate> children;

    static MetadataPredicate contains(QString key, QString value) { return {Op::contains, std::move(key), value, {}}; }
    static MetadataPredicate equals(QString key, QVariant value) { return {Op::equals, std::move(key), std::move(value), {}}; }
    static MetadataPredicate greaterOrEqual(QString key, QVariant value) {
        return {Op::greaterOrEqual, std::move(key), std::move(value), {}};
    }
    static MetadataPredicate less(QString key, QVariant value) { return {Op::less, std::move(key), std::move(value), {}}; }
    static MetadataPredicate allOf(std::vector<MetadataPredicate> c) { return {Op::all, {}, {}, std::move(c)}; }
    static MetadataPredicate anyOf(std::vector<MetadataPredicate> c) { return {Op::any, {}, {}, std::move(c)}; }

    // Readable form in the query language's notation, for logs and tests.
    QString format() const;
    bool operator==(const MetadataPredicate& other) const;
};

struct MetadataSort {
    QString key;
    bool ascending = true;
};

// One running metadata query. Main thread only.
class MetadataQuery {
public:
    virtual ~MetadataQuery() = default;
    // Begins gathering; false when the query refuses to start.
    virtual bool start() = 0;
    // Ends the query: no more results, no more notifications.
    virtual void stop() = 0;
    // Freezes the result list as it is now.
    virtual void disableUpdates() = 0;
    virtual int resultCount() const = 0;
    // The attributes of the result at `index` (path, name, dates, types), or
    // nothing when the result there is not a metadata item.
    virtual std::optional<QVariantMap> result(int index) const = 0;
    // Called on the main loop once the first gathering has finished. An empty
    // function removes the observation.
    virtual void setFinishedGatheringHandler(std::function<void()> handler) = 0;
};

// Makes metadata queries over the machine's metadata index.
class MetadataService {
public:
    virtual ~MetadataService() = default;
    virtual std::unique_ptr<MetadataQuery> makeQuery(const MetadataPredicate& predicate, const QStringList& scopes,
                                                     const std::vector<MetadataSort>& sort) = 0;
};

} // namespace vantrel
