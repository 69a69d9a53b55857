#include "tools/clipboard_history/engine/clip_search.h"

#include "kit/base/text_folding.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"

#include <QSet>
#include <algorithm>

namespace vantrel {

namespace ClipSearch {

QString rawValue(Filter filter) {
    static const char* names[] = {"all", "text", "links", "images", "files", "pinned"};
    return QString::fromLatin1(names[int(filter)]);
}

std::optional<Filter> filterFromRaw(const QString& raw) {
    for (Filter f : kAllFilters)
        if (rawValue(f) == raw) return f;
    return std::nullopt;
}

bool admits(Filter filter, const ClipItem& clip) {
    using K = ClipItem::Kind;
    switch (filter) {
    case Filter::all: return true;
    case Filter::text: return clip.kind == K::text || clip.kind == K::richText;
    case Filter::links: return clip.kind == K::link;
    case Filter::images: return clip.kind == K::image;
    case Filter::files: return clip.kind == K::files;
    case Filter::pinned: return clip.pinboardID.has_value();
    }
    return false;
}

QStringList queryWords(const QString& query) { return foldForSearch(query).split(u' ', Qt::SkipEmptyParts); }

namespace {

QString lastComponent(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/', path.endsWith(u'/') ? -2 : -1);
    QString name = slash < 0 ? path : path.mid(slash + 1);
    if (name.endsWith(u'/') && name.size() > 1) name.chop(1);
    return name;
}

// The code point that ends just before `at`.
char32_t codePointBefore(const QString& text, qsizetype at) {
    const QChar low = text.at(at - 1);
    if (low.isLowSurrogate() && at >= 2 && text.at(at - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(text.at(at - 2), low);
    return low.unicode();
}

bool isLetterOrNumber(char32_t c) { return QChar::isLetter(c) || QChar::isNumber(c) || QChar::isMark(c); }

int baseScore(const QString& field, const QString& word) {
    qsizetype at = field.indexOf(word);
    if (at < 0) return 0;
    if (field.size() == word.size()) return 100;
    if (at == 0) return 80;
    while (at >= 0) {
        if (!isLetterOrNumber(codePointBefore(field, at))) return 60;
        at = field.indexOf(word, at + word.size());
    }
    return 40;
}

} // namespace

Prepared prepare(const ClipItem& clip, const std::optional<QString>& foldedBoardName) {
    Prepared p;
    p.preview = foldForSearch(clip.preview);
    if (clip.kind != ClipItem::Kind::files) {
        p.fields.push_back({p.preview, 10});
    } else {
        QStringList names, paths;
        for (const auto& f : clip.files) {
            names << lastComponent(f.path);
            paths << f.path;
        }
        p.fields.push_back({foldForSearch(names.join(u' ')), 10});
        p.fields.push_back({foldForSearch(paths.join(u' ')), 6});
    }
    if (clip.ocrText) p.fields.push_back({foldForSearch(*clip.ocrText), 8});
    if (clip.pinboardID && foldedBoardName) p.fields.push_back({*foldedBoardName, 7});
    p.fields.push_back({foldForSearch(kindLabel(clip.kind)), 3});
    return p;
}

int score(const Prepared& prepared, const QStringList& words, const QString& phrase) {
    int total = 0;
    for (const QString& word : words) {
        int best = 0;
        for (const Field& field : prepared.fields) {
            if (field.text.isEmpty()) continue;
            best = std::max(best, baseScore(field.text, word) * field.weight / 10);
        }
        if (best == 0) return 0;
        total += best;
    }
    if (words.size() >= 2 && prepared.preview.contains(phrase)) total += 50;
    return total;
}

std::vector<ClipItem> search(const std::vector<ClipItem>& items, const QString& query, Filter filter,
                             const std::optional<QUuid>& pinboard, const ClipSearchIndex& index) {
    std::vector<const ClipItem*> passed;
    passed.reserve(items.size());
    for (const ClipItem& clip : items)
        if (admits(filter, clip) && (!pinboard || clip.pinboardID == pinboard)) passed.push_back(&clip);
    const QStringList words = queryWords(query);
    std::vector<ClipItem> out;
    if (words.isEmpty()) {
        out.reserve(passed.size());
        for (const ClipItem* clip : passed) out.push_back(*clip);
        return out;
    }
    const QString phrase = foldForSearch(query);
    std::vector<std::pair<int, const ClipItem*>> scored;
    for (const ClipItem* clip : passed) {
        const int total = score(index.lookup(*clip), words, phrase);
        if (total > 0) scored.push_back({total, clip});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.reserve(scored.size());
    for (const auto& [total, clip] : scored) out.push_back(*clip);
    return out;
}

} // namespace ClipSearch

QHash<QUuid, QString> ClipSearchIndex::makeBoardNames(const std::vector<Pinboard>& pinboards) {
    QHash<QUuid, QString> names;
    for (const Pinboard& board : pinboards)
        if (!names.contains(board.id)) names.insert(board.id, foldForSearch(board.name));
    return names;
}

ClipSearchIndex::Revision ClipSearchIndex::currentRevision(const ClipItem& clip, const QHash<QUuid, QString>& boardNames) {
    Revision r;
    r.textLength = clip.preview.toUtf8().size();
    r.fileCount = std::int64_t(clip.files.size());
    r.ocrText = clip.ocrText;
    if (clip.pinboardID)
        if (auto it = boardNames.find(*clip.pinboardID); it != boardNames.end()) r.boardName = *it;
    return r;
}

ClipSearch::Prepared ClipSearchIndex::lookup(const ClipItem& clip) const {
    const Revision revision = currentRevision(clip, m_boardNames);
    if (auto it = m_entries.find(clip.id); it != m_entries.end() && it->revision == revision) return it->prepared;
    return ClipSearch::prepare(clip, revision.boardName);
}

void ClipSearchIndex::update(const std::vector<ClipItem>& clips, const std::vector<Pinboard>& pinboards) {
    QHash<QUuid, QString> names = makeBoardNames(pinboards);
    QHash<QUuid, Entry> entries;
    entries.reserve(qsizetype(clips.size()));
    for (const ClipItem& clip : clips) {
        Revision revision = currentRevision(clip, names);
        if (auto it = m_entries.find(clip.id); it != m_entries.end() && it->revision == revision) {
            entries.insert(clip.id, *it);
        } else {
            entries.insert(clip.id, Entry{revision, ClipSearch::prepare(clip, revision.boardName)});
        }
    }
    m_entries = std::move(entries);
    m_boardNames = std::move(names);
}

std::int64_t ClipSearchIndex::pendingTextLength(const std::vector<ClipItem>& clips,
                                                const std::vector<Pinboard>& pinboards) const {
    const QHash<QUuid, QString> names = makeBoardNames(pinboards);
    std::int64_t total = 0;
    for (const ClipItem& clip : clips) {
        const Revision revision = currentRevision(clip, names);
        auto it = m_entries.find(clip.id);
        if (it != m_entries.end() && it->revision == revision) continue;
        total += revision.textLength;
        if (clip.ocrText) total += clip.ocrText->toUtf8().size();
    }
    return total;
}

namespace ClipRetention {

QSet<QUuid> idsToRemove(const std::vector<ClipItem>& clips, const ClipboardSettings& settings, const QDateTime& now) {
    QSet<QUuid> marked;
    std::vector<const ClipItem*> candidates;
    for (const ClipItem& clip : clips)
        if (!clip.pinboardID) candidates.push_back(&clip);
    if (settings.maxAgeDays > 0) {
        const QDateTime cutoff = now.addSecs(-settings.maxAgeDays * 86'400);
        for (const ClipItem* clip : candidates)
            if (clip->date < cutoff) marked.insert(clip->id);
    }
    if (settings.maxItems > 0)
        for (std::size_t i = std::size_t(std::min<std::int64_t>(settings.maxItems, std::int64_t(candidates.size())));
             i < candidates.size(); ++i)
            marked.insert(candidates[i]->id);
    const std::int64_t budget = settings.imageByteBudget();
    std::int64_t total = 0;
    for (const ClipItem* clip : candidates) {
        if (clip->kind != ClipItem::Kind::image || marked.contains(clip->id)) continue;
        total = clip->storedBytes > INT64_MAX - total ? INT64_MAX : total + clip->storedBytes;
        if (total > budget) marked.insert(clip->id);
    }
    return marked;
}

} // namespace ClipRetention

} // namespace vantrel
