#include "platform/metadata/indexed_metadata_service.h"

#include "kit/base/main_loop.h"
#include "platform/metadata/file_metadata_index.h"
#include "platform/metadata/uniform_types.h"

#include <atomic>
#include <mutex>

namespace vantrel {

namespace {

struct QueryState {
    std::atomic<bool> stopped{false};
    bool started = false;
    bool frozen = false;
    bool gathered = false;
    std::vector<FileMetadataIndex::Item> results;
    std::function<void()> handler;
};

class IndexedQuery final : public MetadataQuery {
public:
    IndexedQuery(FileMetadataIndex& index, MainLoop& loop, QThreadPool& pool, MetadataPredicate predicate,
                 QStringList scopes, std::vector<MetadataSort> sort, int limit)
        : m_index(index), m_loop(loop), m_pool(pool), m_predicate(std::move(predicate)), m_scopes(std::move(scopes)),
          m_sort(std::move(sort)), m_limit(limit), m_state(std::make_shared<QueryState>()) {}

    ~IndexedQuery() override { stop(); }

    bool start() override {
        if (m_state->started || m_state->stopped) return false;
        m_state->started = true;
        std::weak_ptr<QueryState> weak = m_state;
        m_pool.start([weak, &index = m_index, &loop = m_loop, predicate = m_predicate, scopes = m_scopes,
                      sort = m_sort, limit = m_limit] {
            auto state = weak.lock();
            if (!state || state->stopped) return;
            for (const QString& scope : scopes) {
                if (!index.covers(scope)) index.addRoot(scope);
            }
            auto found = index.evaluate(predicate, scopes, sort, limit, &state->stopped);
            state.reset();
            loop.post([weak, found = std::move(found)]() mutable {
                auto s = weak.lock();
                if (!s || s->stopped) return;
                if (!s->frozen) s->results = std::move(found);
                s->gathered = true;
                if (s->handler) {
                    auto handler = s->handler; // the handler may stop or drop the query
                    handler();
                }
            });
        });
        return true;
    }

    void stop() override {
        m_state->stopped = true;
        m_state->handler = nullptr;
    }

    void disableUpdates() override { m_state->frozen = true; }

    int resultCount() const override { return int(m_state->results.size()); }

    std::optional<QVariantMap> result(int index) const override {
        if (index < 0 || index >= resultCount()) return std::nullopt;
        const auto& item = m_state->results[std::size_t(index)];
        QVariantMap map;
        map.insert(MetadataAttribute::path, item.path);
        map.insert(MetadataAttribute::fsName, item.name);
        map.insert(MetadataAttribute::contentType, item.type);
        map.insert(MetadataAttribute::contentTypeTree, UniformTypes::conformanceTree(item.type));
        map.insert(MetadataAttribute::fsContentChangeDate, item.modified);
        map.insert(MetadataAttribute::fsSize, item.size);
        return map;
    }

    void setFinishedGatheringHandler(std::function<void()> handler) override { m_state->handler = std::move(handler); }

private:
    FileMetadataIndex& m_index;
    MainLoop& m_loop;
    QThreadPool& m_pool;
    MetadataPredicate m_predicate;
    QStringList m_scopes;
    std::vector<MetadataSort> m_sort;
    int m_limit;
    std::shared_ptr<QueryState> m_state;
};

} // namespace

IndexedMetadataService::IndexedMetadataService(FileMetadataIndex& index, MainLoop& loop) : m_index(index), m_loop(loop) {
    m_pool.setMaxThreadCount(2);
}

IndexedMetadataService::~IndexedMetadataService() { m_pool.waitForDone(); }

void IndexedMetadataService::waitForIdle() { m_pool.waitForDone(); }

std::unique_ptr<MetadataQuery> IndexedMetadataService::makeQuery(const MetadataPredicate& predicate,
                                                                 const QStringList& scopes,
                                                                 const std::vector<MetadataSort>& sort) {
    return std::make_unique<IndexedQuery>(m_index, m_loop, m_pool, predicate, scopes, sort, m_gatherLimit);
}

} // namespace vantrel
