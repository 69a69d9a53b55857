#include "tools/clipboard_history/picker/clip_picker_session.h"
#include "tools/clipboard_history/picker/file_availability.h"

#include "tools/clipboard_history/engine/clip_work_queue.h"

#include <QMetaObject>
#include <QThread>

namespace vantrel {

ClipPickerList::ClipPickerList(std::vector<QUuid> ids, QSet<QUuid> seen, bool numbered)
    : order(std::move(ids)), known(std::move(seen)) {
    for (const QUuid& id : order) known.insert(id);
    if (numbered)
        for (std::size_t i = 0; i < order.size() && i < 9; ++i) numbers.insert(order[i], int(i) + 1);
}

std::vector<ClipItem> ClipPickerList::unseenItems(const std::vector<ClipItem>& clips) const {
    std::vector<ClipItem> out;
    for (const ClipItem& clip : clips)
        if (!known.contains(clip.id)) out.push_back(clip);
    return out;
}

std::vector<ClipItem> ClipPickerList::visibleItems(const std::vector<ClipItem>& clips, const std::vector<ClipItem>& fresh) const {
    QHash<QUuid, const ClipItem*> lookup;
    for (const ClipItem& clip : clips)
        if (!lookup.contains(clip.id)) lookup.insert(clip.id, &clip);
    QSet<QUuid> placed;
    std::vector<ClipItem> out;
    auto place = [&](const QUuid& id) {
        auto it = lookup.find(id);
        if (it == lookup.end() || placed.contains(id)) return;
        placed.insert(id);
        out.push_back(**it);
    };
    for (const ClipItem& clip : fresh) place(clip.id);
    for (const QUuid& id : order) place(id);
    return out;
}

std::optional<ClipItem> ClipPickerList::item(int number, const std::vector<ClipItem>& shown) const {
    for (auto it = numbers.begin(); it != numbers.end(); ++it) {
        if (it.value() != number) continue;
        for (const ClipItem& clip : shown)
            if (clip.id == it.key()) return clip;
        return std::nullopt;
    }
    return std::nullopt;
}

std::function<bool()> PickerDeliveries::check(const std::shared_ptr<PickerDeliveries>& deliveries, std::int64_t token) {
    std::weak_ptr<PickerDeliveries> weak = deliveries;
    return [weak, token] {
        auto strong = weak.lock();
        return strong && strong->isCurrent(token);
    };
}

QString filterLabel(ClipSearch::Filter filter) {
    switch (filter) {
    case ClipSearch::Filter::all: return QStringLiteral("All");
    case ClipSearch::Filter::text: return QStringLiteral("Text");
    case ClipSearch::Filter::links: return QStringLiteral("Links");
    case ClipSearch::Filter::images: return QStringLiteral("Images");
    case ClipSearch::Filter::files: return QStringLiteral("Files");
    case ClipSearch::Filter::pinned: return QStringLiteral("Pinned");
    }
    return {};
}

ClipPickerEmptyState ClipPickerEmptyState::make(bool historyIsEmpty, bool capturing, const QString& query,
                                                ClipSearch::Filter filter, const std::optional<QString>& pinboardName) {
    qsizetype start = 0, end = query.size();
    while (start < end && (query[start] == u' ' || query[start] == u'\t')) ++start;
    while (end > start && (query[end - 1] == u' ' || query[end - 1] == u'\t')) --end;
    const QString trimmed = query.mid(start, end - start);
    using F = ClipSearch::Filter;
    if (historyIsEmpty)
        return {QStringLiteral("Nothing Copied Yet"), QStringLiteral("doc.on.clipboard"),
                capturing ? QStringLiteral("Copy something in any app and it appears here.")
                          : QStringLiteral("Clipboard History is paused.")};
    if (!trimmed.isEmpty()) {
        QString scope;
        if (pinboardName) scope = QStringLiteral(" in ") + *pinboardName;
        else if (filter != F::all) scope = QStringLiteral(" in ") + filterLabel(filter);
        return {QStringLiteral("No Matches"), QStringLiteral("magnifyingglass"),
                QStringLiteral("Nothing matches \u201C") + trimmed + QStringLiteral("\u201D") + scope + u'.'};
    }
    if (pinboardName)
        return {QStringLiteral("Nothing in ") + *pinboardName, QStringLiteral("pin"),
                QStringLiteral("Items you pin to ") + *pinboardName + QStringLiteral(" appear here.")};
    switch (filter) {
    case F::all:
        return {QStringLiteral("Nothing Here"), QStringLiteral("doc.on.clipboard"),
                QStringLiteral("Copy something in any app and it appears here.")};
    case F::text: return {QStringLiteral("No Text"), QStringLiteral("text.alignleft"), QStringLiteral("Copied text appears here.")};
    case F::links: return {QStringLiteral("No Links"), QStringLiteral("link"), QStringLiteral("Copied links appear here.")};
    case F::images:
        return {QStringLiteral("No Images"), QStringLiteral("photo"),
                QStringLiteral("Copied pictures and screenshots appear here.")};
    case F::files: return {QStringLiteral("No Files"), QStringLiteral("doc.on.doc"), QStringLiteral("Copied files appear here.")};
    case F::pinned:
        return {QStringLiteral("Nothing Pinned"), QStringLiteral("pin"),
                QStringLiteral("Pin an item with \u2318P and it stays here.")};
    }
    return {};
}

ClipPickerSession::ClipPickerSession(std::optional<PasteTarget> target, ClipPickerSource* source, QObject* sourceObject,
                                     bool inlineBackground, std::unique_ptr<FileAvailability> files)
    : m_target(std::move(target)), m_source(source), m_sourceObject(sourceObject),
      m_queue(std::make_unique<ClipWorkQueue>(inlineBackground ? ClipWorkQueue::Mode::inlined : ClipWorkQueue::Mode::thread)),
      m_files(std::move(files)) {
    if (m_files) connect(m_files.get(), &FileAvailability::changed, this, &ClipPickerSession::notify);
    runSearch(false);
}

ClipPickerSession::~ClipPickerSession() {
    m_alive.reset();
    m_queue.reset();
}

void ClipPickerSession::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    runSearch(true);
}

void ClipPickerSession::setFilter(ClipSearch::Filter filter) {
    if (filter == m_filter) return;
    m_filter = filter;
    runSearch(true);
}

void ClipPickerSession::setBoard(const std::optional<QUuid>& board) {
    if (board == m_board) return;
    m_board = board;
    runSearch(true);
}

std::int64_t ClipPickerSession::textBytes(const std::vector<ClipItem>& clips) {
    std::int64_t total = 0;
    for (const ClipItem& clip : clips) {
        total += clip.preview.toUtf8().size();
        if (clip.ocrText) total += clip.ocrText->toUtf8().size();
    }
    return total;
}

void ClipPickerSession::runSearch(bool backgroundAllowed) {
    if (!sourceAlive()) return;
    const std::int64_t generation = ++m_request;
    std::vector<ClipItem> clips = m_source->items();
    std::vector<Pinboard> boards = m_source->pinboards();
    QSet<QUuid> known;
    for (const ClipItem& clip : clips) known.insert(clip.id);
    const QStringList words = ClipSearch::queryWords(m_query);
    std::int64_t cost = 0;
    if (!words.isEmpty()) cost = m_index.pendingTextLength(clips, boards) + textBytes(clips);
    if (backgroundAllowed && backgroundThreshold < cost) {
        m_isSearching = true;
        notify();
        std::weak_ptr<bool> alive = m_alive;
        QPointer<ClipPickerSession> self(this);
        m_queue->run([self, alive, generation, index = m_index, clips = std::move(clips), boards = std::move(boards),
                      query = m_query, filter = m_filter, board = m_board, known]() mutable {
            index.update(clips, boards);
            std::vector<QUuid> ids;
            for (const ClipItem& clip : ClipSearch::search(clips, query, filter, board, index)) ids.push_back(clip.id);
            auto apply = [self, alive, generation, index = std::move(index), ids = std::move(ids), known]() mutable {
                if (alive.expired() || !self || generation != self->m_request) return;
                self->m_index = std::move(index);
                self->m_isSearching = false;
                self->applyResults(ids, known);
            };
            if (self.isNull()) return;
            if (QThread::currentThread() == self->thread()) apply();
            else QMetaObject::invokeMethod(self.data(), std::move(apply), Qt::QueuedConnection);
        });
        return;
    }
    if (!words.isEmpty()) m_index.update(clips, boards);
    m_isSearching = false;
    std::vector<QUuid> ids;
    for (const ClipItem& clip : ClipSearch::search(clips, m_query, m_filter, m_board, m_index)) ids.push_back(clip.id);
    applyResults(ids, known);
}

void ClipPickerSession::applyResults(const std::vector<QUuid>& ids, const QSet<QUuid>& known) {
    const bool numbered = sourceAlive() ? m_source->showsNumbers() : true;
    m_list = ClipPickerList(ids, known, numbered);
    const auto previous = selection;
    rebuildVisible();
    const bool kept = previous && std::any_of(m_visible.begin(), m_visible.end(), [&](const ClipItem& c) { return c.id == *previous; });
    if (!kept) selection = m_visible.empty() ? std::nullopt : std::optional<QUuid>(m_visible.front().id);
    notify();
}

void ClipPickerSession::rebuildVisible() {
    if (!sourceAlive()) return;
    const std::vector<ClipItem>& clips = m_source->items();
    std::vector<ClipItem> unseen = m_list.unseenItems(clips);
    std::vector<ClipItem> fresh;
    if (!unseen.empty()) {
        QSet<QUuid> matching;
        for (const ClipItem& clip : ClipSearch::search(unseen, m_query, m_filter, m_board, m_index)) matching.insert(clip.id);
        for (const ClipItem& clip : unseen)
            if (matching.contains(clip.id)) fresh.push_back(clip);
    }
    m_visible = m_list.visibleItems(clips, fresh);
    if (m_files) m_files->check(m_visible);
    QSet<QUuid> shown;
    for (const ClipItem& clip : m_visible) shown.insert(clip.id);
    marked &= shown;
    if (confirmingDelete && !shown.contains(*confirmingDelete)) confirmingDelete.reset();
}

void ClipPickerSession::itemsChanged() {
    std::vector<QUuid> previousIDs;
    for (const ClipItem& clip : m_visible) previousIDs.push_back(clip.id);
    const auto previous = selection;
    rebuildVisible();
    selection = survivingSelection(previous, previousIDs, m_visible);
    notify();
}

std::optional<QUuid> ClipPickerSession::survivingSelection(const std::optional<QUuid>& previous,
                                                           const std::vector<QUuid>& previousIDs,
                                                           const std::vector<ClipItem>& visible) {
    auto first = [&]() -> std::optional<QUuid> {
        return visible.empty() ? std::nullopt : std::optional<QUuid>(visible.front().id);
    };
    auto shown = [&](const QUuid& id) {
        return std::any_of(visible.begin(), visible.end(), [&](const ClipItem& c) { return c.id == id; });
    };
    if (!previous) return first();
    if (shown(*previous)) return previous;
    auto at = std::find(previousIDs.begin(), previousIDs.end(), *previous);
    if (at == previousIDs.end()) return first();
    for (auto it = at + 1; it != previousIDs.end(); ++it)
        if (shown(*it)) return *it;
    for (auto it = at; it != previousIDs.begin();) {
        --it;
        if (shown(*it)) return *it;
    }
    return first();
}

void ClipPickerSession::move(int step, bool extend) {
    if (m_visible.empty()) return;
    int current = -1;
    for (int i = 0; i < int(m_visible.size()); ++i)
        if (selection && m_visible[std::size_t(i)].id == *selection) current = i;
    if (current < 0) current = step > 0 ? -1 : int(m_visible.size());
    const int next = std::clamp(current + step, 0, int(m_visible.size()) - 1);
    if (extend) {
        if (selection) marked.insert(*selection);
        marked.insert(m_visible[std::size_t(next)].id);
    } else {
        marked.clear();
    }
    selection = m_visible[std::size_t(next)].id;
    confirmingDelete.reset();
    notify();
}

std::vector<ClipItem> ClipPickerSession::chosenItems() const {
    std::vector<ClipItem> out;
    if (marked.size() > 1) {
        for (const ClipItem& clip : m_visible)
            if (marked.contains(clip.id)) out.push_back(clip);
        return out;
    }
    for (const ClipItem& clip : m_visible)
        if (selection && clip.id == *selection) out.push_back(clip);
    return out;
}

} // namespace vantrel
