#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace vantrel {

// A file bookmark: where an item was and which item it was (device and
// file number), kept as bytes inside a target. Resolved by its path while
// that still holds the same item, else by device and file number among the
// given folders (one level deep and one folder below).
struct AppBookmark {
    QString path;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    // Bytes of a bookmark of the item at `path`; none when it can't be read.
    static std::optional<QByteArray> create(const QString& path);
    static std::optional<AppBookmark> parse(const QByteArray& bytes);
    QByteArray bytes() const;

    // Where the item is now; none when it is nowhere to be found.
    std::optional<QString> resolve(const QStringList& searchFolders) const;
};

} // namespace vantrel
