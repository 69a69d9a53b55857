#pragma once

#include "kit/base/main_loop.h"
#include "kit/services/search/file_query.h"
#include "platform/metadata/metadata_query.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// Answers a FileQuery from the machine's metadata index inside a list of
// folders. One metadata query at a time: a new search ends the previous one,
// and every caller is answered exactly once (an empty list when its query was
// cancelled, superseded or refused). Main thread only.
class SpotlightSearch {
public:
    using Completion = std::function<void(std::vector<FileHit>)>;

    SpotlightSearch(MetadataService& service, MainLoop& loop);
    ~SpotlightSearch();
    SpotlightSearch(const SpotlightSearch&) = delete;
    SpotlightSearch& operator=(const SpotlightSearch&) = delete;

    // Starts a search; `done` receives at most `limit` hits. Returns the
    // query's generation for cancel(), or 0 when it was answered at once.
    std::uint64_t search(const FileQuery& query, const QStringList& folders, int limit, Completion done);

    // The caller's cancellation: its query ends with an empty list, unless a
    // newer one has begun. Safe from any thread; the work runs on the main loop.
    void cancel(std::uint64_t generation);

    std::uint64_t generation() const { return m_generation; }
    bool isBusy() const { return m_pending != nullptr; }

    static std::optional<MetadataPredicate> predicate(const FileQuery& query);
    static const QStringList& contentTypes(FileQuery::Kind kind);

    // Seconds a query may gather before its results so far are taken.
    static constexpr double kTimeout = 3.0;

private:
    struct Pending {
        std::unique_ptr<MetadataQuery> metadata;
        FileQuery query;
        int limit = 0;
        Completion continuation;
        bool observing = false;
        TimerId timeout = 0;
    };

    void start(const MetadataPredicate& predicate, const QStringList& folders, const FileQuery& query, int limit,
               std::uint64_t g, Completion done);
    void collect(std::uint64_t g);
    void finish(std::vector<FileHit> hits);

    MetadataService& m_service;
    MainLoop& m_loop;
    std::unique_ptr<Pending> m_pending;
    std::uint64_t m_generation = 0;
    std::shared_ptr<SpotlightSearch*> m_self;
};

} // namespace vantrel
