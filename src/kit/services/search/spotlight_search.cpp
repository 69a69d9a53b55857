#include "kit/services/search/spotlight_search.h"

#include <QFileInfo>

namespace vantrel {

namespace A = MetadataAttribute;

SpotlightSearch::SpotlightSearch(MetadataService& service, MainLoop& loop)
    : m_service(service), m_loop(loop), m_self(std::make_shared<SpotlightSearch*>(this)) {}

SpotlightSearch::~SpotlightSearch() {
    *m_self = nullptr;
    finish({});
}

const QStringList& SpotlightSearch::contentTypes(FileQuery::Kind kind) {
    using K = FileQuery::Kind;
    static const QStringList pdf{"com.adobe.pdf"};
    static const QStringList image{"public.image"};
    static const QStringList video{"public.movie"};
    static const QStringList audio{"public.audio"};
    static const QStringList document{"com.microsoft.word.doc",
                                      "org.openxmlformats.wordprocessingml.document",
                                      "public.rtf",
                                      "public.plain-text",
                                      "com.apple.iwork.pages.sffpages",
                                      "org.oasis-open.opendocument.text"};
    static const QStringList spreadsheet{"public.spreadsheet"};
    static const QStringList presentation{"public.presentation"};
    static const QStringList archive{"public.archive"};
    static const QStringList installer{"public.disk-image", "com.apple.installer-package-archive"};
    switch (kind) {
    case K::pdf: return pdf;
    case K::image:
    case K::screenshot: return image;
    case K::video: return video;
    case K::audio: return audio;
    case K::document: return document;
    case K::spreadsheet: return spreadsheet;
    case K::presentation: return presentation;
    case K::archive: return archive;
    case K::installer: return installer;
    }
    return pdf;
}

std::optional<MetadataPredicate> SpotlightSearch::predicate(const FileQuery& query) {
    using P = MetadataPredicate;
    std::vector<P> conditions;
    for (const QString& word : query.words)
        conditions.push_back(P::anyOf({P::contains(A::fsName, word), P::contains(A::textContent, word)}));
    if (query.kind) {
        std::vector<P> types;
        for (const QString& type : contentTypes(*query.kind)) types.push_back(P::equals(A::contentTypeTree, type));
        conditions.push_back(types.size() == 1 ? types.front() : P::anyOf(std::move(types)));
        if (*query.kind == FileQuery::Kind::screenshot) conditions.push_back(P::equals(A::isScreenCapture, 1));
    }
    if (query.dates) {
        conditions.push_back(P::greaterOrEqual(A::fsContentChangeDate, query.dates->start));
        conditions.push_back(P::less(A::fsContentChangeDate, query.dates->end));
    }
    if (conditions.empty()) return std::nullopt;
    if (conditions.size() == 1) return conditions.front();
    return P::allOf(std::move(conditions));
}

std::uint64_t SpotlightSearch::search(const FileQuery& query, const QStringList& folders, int limit, Completion done) {
    finish({});
    if (folders.isEmpty()) {
        if (done) done({});
        return 0;
    }
    const auto predicate = SpotlightSearch::predicate(query);
    if (!predicate) {
        if (done) done({});
        return 0;
    }
    const std::uint64_t g = ++m_generation;
    start(*predicate, folders, query, limit, g, std::move(done));
    return g;
}

void SpotlightSearch::cancel(std::uint64_t g) {
    std::weak_ptr<SpotlightSearch*> weak = m_self;
    m_loop.post([weak, g] {
        auto self = weak.lock();
        if (!self || !*self) return;
        if ((*self)->m_generation == g) (*self)->finish({});
    });
}

void SpotlightSearch::start(const MetadataPredicate& predicate, const QStringList& folders, const FileQuery& query,
                            int limit, std::uint64_t g, Completion done) {
    auto pending = std::make_unique<Pending>();
    pending->metadata = m_service.makeQuery(predicate, folders, {{A::fsContentChangeDate, false}});
    pending->query = query;
    pending->limit = limit;
    pending->continuation = std::move(done);
    std::weak_ptr<SpotlightSearch*> weak = m_self;
    if (pending->metadata) {
        pending->metadata->setFinishedGatheringHandler([weak, g] {
            auto self = weak.lock();
            if (self && *self) (*self)->collect(g);
        });
        pending->observing = true;
    }
    m_pending = std::move(pending);
    if (m_pending->metadata && m_pending->metadata->start()) {
        m_pending->timeout = m_loop.after(kTimeout, [weak, g] {
            auto self = weak.lock();
            if (!self || !*self) return;
            if ((*self)->m_pending && (*self)->m_generation == g) (*self)->m_pending->timeout = 0;
            (*self)->collect(g);
        });
    } else {
        finish({});
    }
}

void SpotlightSearch::collect(std::uint64_t g) {
    if (g != m_generation || !m_pending) return;
    MetadataQuery& metadata = *m_pending->metadata;
    metadata.disableUpdates();
    const FileQuery& query = m_pending->query;
    const int limit = m_pending->limit;
    const int n = std::min(metadata.resultCount(), std::max(0, limit) * 8);
    std::vector<FileHit> byName, byText;
    for (int i = 0; i < n; ++i) {
        const auto item = metadata.result(i);
        if (!item) continue;
        const QVariant pathValue = item->value(A::path);
        if (pathValue.metaType().id() != QMetaType::QString) continue;
        const QString path = pathValue.toString();
        const QString name = foldForSearch(QFileInfo(path).fileName());
        if (name.startsWith(QLatin1Char('.'))) continue;
        bool nameMatches = true;
        for (const QString& word : query.words) {
            if (!name.contains(word)) {
                nameMatches = false;
                break;
            }
        }
        const QVariant dateValue = item->value(A::fsContentChangeDate);
        std::optional<QDateTime> date;
        if (dateValue.metaType().id() == QMetaType::QDateTime) date = dateValue.toDateTime();
        FileHit hit{QUrl::fromLocalFile(path), date, nameMatches ? FileHit::Reason::name() : FileHit::Reason::text()};
        (nameMatches ? byName : byText).push_back(std::move(hit));
    }
    std::vector<FileHit> hits = std::move(byName);
    for (auto& h : byText) hits.push_back(std::move(h));
    if (int(hits.size()) > limit) hits.resize(std::size_t(std::max(0, limit)));
    finish(std::move(hits));
}

void SpotlightSearch::finish(std::vector<FileHit> hits) {
    if (!m_pending) return;
    std::unique_ptr<Pending> pending = std::move(m_pending);
    if (pending->metadata) {
        pending->metadata->stop();
        if (pending->observing) pending->metadata->setFinishedGatheringHandler({});
    }
    if (pending->timeout) m_loop.cancel(pending->timeout);
    if (pending->continuation) {
        Completion done = std::move(pending->continuation);
        pending->continuation = nullptr;
        done(std::move(hits));
    }
}

} // namespace vantrel
