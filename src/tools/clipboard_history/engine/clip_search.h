#pragma once

// Filtering, searching and ranking the history, and the cache of each
// clip's folded search texts. Plain values; any thread.

#include "tools/clipboard_history/engine/clip_records.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace vantrel {

struct ClipboardSettings;

class ClipSearchIndex;

namespace ClipSearch {

enum class Filter : std::uint8_t { all, text, links, images, files, pinned };
inline constexpr Filter kAllFilters[] = {Filter::all, Filter::text, Filter::links, Filter::images, Filter::files,
                                         Filter::pinned};
QString rawValue(Filter filter);
std::optional<Filter> filterFromRaw(const QString& raw);
bool admits(Filter filter, const ClipItem& clip);

struct Field {
    QString text;
    int weight = 0;
};
struct Prepared {
    std::vector<Field> fields;
    QString preview;
};

QStringList queryWords(const QString& query);
Prepared prepare(const ClipItem& clip, const std::optional<QString>& foldedBoardName);
std::vector<ClipItem> search(const std::vector<ClipItem>& items, const QString& query, Filter filter,
                             const std::optional<QUuid>& pinboard, const ClipSearchIndex& index);
// The score of one clip for the words and phrase (0: dropped).
int score(const Prepared& prepared, const QStringList& words, const QString& phrase);

} // namespace ClipSearch

class ClipSearchIndex {
public:
    struct Revision {
        std::int64_t textLength = 0;
        std::int64_t fileCount = 0;
        std::optional<QString> ocrText;
        std::optional<QString> boardName;
        bool operator==(const Revision&) const = default;
    };
    struct Entry {
        Revision revision;
        ClipSearch::Prepared prepared;
    };

    static QHash<QUuid, QString> makeBoardNames(const std::vector<Pinboard>& pinboards);
    static Revision currentRevision(const ClipItem& clip, const QHash<QUuid, QString>& boardNames);

    ClipSearch::Prepared lookup(const ClipItem& clip) const;
    void update(const std::vector<ClipItem>& clips, const std::vector<Pinboard>& pinboards);
    std::int64_t pendingTextLength(const std::vector<ClipItem>& clips, const std::vector<Pinboard>& pinboards) const;

    const QHash<QUuid, Entry>& entries() const { return m_entries; }
    const QHash<QUuid, QString>& boardNames() const { return m_boardNames; }

private:
    QHash<QUuid, Entry> m_entries;
    QHash<QUuid, QString> m_boardNames;
};

namespace ClipRetention {
// The ids the age, count and image-space limits remove; pinned clips never.
QSet<QUuid> idsToRemove(const std::vector<ClipItem>& clips, const ClipboardSettings& settings, const QDateTime& now);
} // namespace ClipRetention

} // namespace vantrel
