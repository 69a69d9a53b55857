#pragma once

#include "platform/metadata/metadata_query.h"

#include <QThreadPool>

namespace vantrel {

class FileMetadataIndex;
class MainLoop;

// Metadata queries answered from the app's own file index. Gathering runs on
// a background thread; results and the finished-gathering call arrive on the
// main loop. A folder asked about that the index doesn't hold yet is indexed
// first.
class IndexedMetadataService final : public MetadataService {
public:
    IndexedMetadataService(FileMetadataIndex& index, MainLoop& loop);
    ~IndexedMetadataService() override;

    std::unique_ptr<MetadataQuery> makeQuery(const MetadataPredicate& predicate, const QStringList& scopes,
                                             const std::vector<MetadataSort>& sort) override;

    // Most results a query gathers (the callers read no more than a few dozen).
    void setGatherLimit(int limit) { m_gatherLimit = limit; }
    // Waits until no query is gathering (tests, shutdown).
    void waitForIdle();

private:
    FileMetadataIndex& m_index;
    MainLoop& m_loop;
    QThreadPool m_pool;
    int m_gatherLimit = 0;
};

} // namespace vantrel
