#pragma once

// One action that took disk space away (a move to the Trash, a Shrink run, a
// package removal), and how "history.json" holds a list of them.

#include "tools/disk_cleanup/basket/trash_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

struct HistoryEntry {
    enum class Kind { cleanup, uninstall, duplicateRemoval, shrink, packageRemoval };
    enum class State { inTrash, undone, emptied, kept };
    struct GroupTotal {
        QString name;
        std::int64_t bytes = 0;
        bool operator==(const GroupTotal&) const = default;
    };
    struct ShrunkFile {
        QUrl original;
        QUrl output;
        std::int64_t beforeBytes = 0;
        std::int64_t afterBytes = 0;
        std::optional<FileIdentity> outputIdentity;
        bool operator==(const ShrunkFile&) const = default;
    };

    QUuid id;
    QDateTime date;
    Kind kind = Kind::cleanup;
    std::int64_t bytes = 0;
    std::vector<TrashedItem> items;
    State state = State::inTrash;
    std::optional<std::int64_t> freedBytes;
    std::optional<std::vector<GroupTotal>> summary;
    std::optional<QStringList> appNames;
    std::optional<std::vector<ShrunkFile>> shrunk;
    std::optional<std::vector<QUuid>> cleanupIDs;
    std::optional<std::int64_t> copyBytes;
    std::optional<QString> reinstall;

    // The entry for items just moved: its kind from their sections, the
    // totals per group, largest first.
    static HistoryEntry fromMoved(const std::vector<TrashedItem>& moved, const QDateTime& now);
    // A Shrink run: kept when none of the originals went to the Trash.
    static HistoryEntry fromShrunk(std::vector<ShrunkFile> shrunk, std::vector<TrashedItem> items, const QDateTime& now);
    void add(const std::vector<ShrunkFile>& moreShrunk, const std::vector<TrashedItem>& moreItems);
    // The summary when recorded (even empty), else the totals of the items left.
    std::vector<GroupTotal> groups() const;
    static std::vector<GroupTotal> groupTotals(const std::vector<TrashedItem>& items);
    // The smaller copies of this run that belong to those items.
    std::vector<std::pair<QUrl, std::optional<FileIdentity>>> copies(const std::vector<TrashedItem>& among) const;
    bool operator==(const HistoryEntry&) const = default;
};

// The kinds in the order the chart stacks and lists them.
inline constexpr HistoryEntry::Kind kChartOrder[] = {HistoryEntry::Kind::cleanup, HistoryEntry::Kind::uninstall,
                                                     HistoryEntry::Kind::duplicateRemoval, HistoryEntry::Kind::packageRemoval,
                                                     HistoryEntry::Kind::shrink};
const char* kindName(HistoryEntry::Kind kind);

// The file's compact JSON array, newest first; empty bytes when it can't be encoded.
QByteArray encodeHistory(const std::vector<HistoryEntry>& entries);

struct DecodedHistory {
    bool wholeArrayRead = false; // every element read
    int elements = 0;            // elements of the array (0 when it is none)
    std::vector<HistoryEntry> entries; // the readable ones, in file order
};
DecodedHistory decodeHistory(const QByteArray& bytes);

} // namespace vantrel
