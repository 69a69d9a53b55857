#pragma once

// One opening of the clipboard picker: the query, filter chip and pinboard,
// the rows on show, the selection and marks, and its status message; plus
// the small values it is built from (result list, deliveries, empty state).

#include "tools/clipboard_history/engine/clip_records.h"
#include "tools/clipboard_history/engine/clip_search.h"
#include "tools/clipboard_history/engine/paste_target.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class ClipWorkQueue;
class FileAvailability;

// What a session reads of the history.
class ClipPickerSource {
public:
    virtual ~ClipPickerSource() = default;
    virtual const std::vector<ClipItem>& items() const = 0;
    virtual const std::vector<Pinboard>& pinboards() const = 0;
    virtual bool showsNumbers() const = 0;
};

// The result of the last search: its order, the clips it saw, quick numbers.
struct ClipPickerList {
    std::vector<QUuid> order;
    QSet<QUuid> known;
    QHash<QUuid, int> numbers;

    ClipPickerList() = default;
    ClipPickerList(std::vector<QUuid> ids, QSet<QUuid> seen, bool numbered);
    std::vector<ClipItem> unseenItems(const std::vector<ClipItem>& clips) const;
    std::vector<ClipItem> visibleItems(const std::vector<ClipItem>& clips, const std::vector<ClipItem>& fresh) const;
    std::optional<ClipItem> item(int number, const std::vector<ClipItem>& shown) const;
};

// Which delivery is still the one the user wants.
class PickerDeliveries {
public:
    std::int64_t begin() {
        pending = ++generation;
        return generation;
    }
    void cancel() {
        ++generation;
        pending.reset();
    }
    void finish(std::int64_t token) {
        if (pending == token) pending.reset();
    }
    bool isCurrent(std::int64_t token) const { return generation == token; }
    // A check that holds the deliveries weakly.
    static std::function<bool()> check(const std::shared_ptr<PickerDeliveries>& deliveries, std::int64_t token);

    std::int64_t generation = 0;
    std::optional<std::int64_t> pending;
};

struct ClipPickerEmptyState {
    QString title;
    QString symbol;
    QString message;
    static ClipPickerEmptyState make(bool historyIsEmpty, bool capturing, const QString& query, ClipSearch::Filter filter,
                                     const std::optional<QString>& pinboardName);
};

// The label of a filter chip: "All", "Text", "Links", "Images", "Files", "Pinned".
QString filterLabel(ClipSearch::Filter filter);

class ClipPickerSession final : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kBackgroundThreshold = 1'000'000;

    // `files` checks the file clips of every visible list; none leaves them unchecked.
    ClipPickerSession(std::optional<PasteTarget> target, ClipPickerSource* source, QObject* sourceObject,
                      bool inlineBackground = false, std::unique_ptr<FileAvailability> files = nullptr);
    ~ClipPickerSession() override;

    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    ClipSearch::Filter filter() const { return m_filter; }
    void setFilter(ClipSearch::Filter filter);
    const std::optional<QUuid>& board() const { return m_board; }
    void setBoard(const std::optional<QUuid>& board);

    std::optional<QUuid> selection;
    QSet<QUuid> marked;
    bool showsPreview = false;
    std::optional<QString> message;
    std::optional<QUuid> confirmingDelete;
    bool targetLost = false;

    const std::optional<PasteTarget>& target() const { return m_target; }
    const std::vector<ClipItem>& visible() const { return m_visible; }
    bool isSearching() const { return m_isSearching; }
    const ClipPickerList& list() const { return m_list; }
    FileAvailability* files() const { return m_files.get(); }
    std::int64_t backgroundThreshold = kBackgroundThreshold;

    void runSearch(bool backgroundAllowed);
    void applyResults(const std::vector<QUuid>& ids, const QSet<QUuid>& known);
    void rebuildVisible();
    void itemsChanged();
    void move(int step, bool extend);
    std::vector<ClipItem> chosenItems() const;
    static std::optional<QUuid> survivingSelection(const std::optional<QUuid>& previous, const std::vector<QUuid>& previousIDs,
                                                   const std::vector<ClipItem>& visible);
    static std::int64_t textBytes(const std::vector<ClipItem>& clips);
    // Something the view shows changed.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    bool sourceAlive() const { return m_source && m_sourceObject; }

    std::optional<PasteTarget> m_target;
    ClipPickerSource* m_source;
    QPointer<QObject> m_sourceObject;
    QString m_query;
    ClipSearch::Filter m_filter = ClipSearch::Filter::all;
    std::optional<QUuid> m_board;
    std::vector<ClipItem> m_visible;
    bool m_isSearching = false;
    ClipPickerList m_list;
    ClipSearchIndex m_index;
    std::int64_t m_request = 0;
    std::unique_ptr<ClipWorkQueue> m_queue;
    std::unique_ptr<FileAvailability> m_files;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
