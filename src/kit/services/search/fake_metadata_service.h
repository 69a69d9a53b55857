#pragma once

// A scripted metadata service for tests: records every query and lets the
// test decide when (and whether) it finishes gathering.

#include "platform/metadata/metadata_query.h"

#include <QDateTime>

namespace vantrel::testing {

struct FakeMetadataItem {
    QVariant path;
    QVariant changed;
};

class FakeMetadataService final : public MetadataService {
public:
    struct Record {
        MetadataPredicate predicate;
        QStringList scopes;
        std::vector<MetadataSort> sort;
        bool started = false;
        bool stopped = false;
        bool frozen = false;
        std::function<void()> handler;
        std::vector<std::optional<FakeMetadataItem>> results;
        int read = 0; // results asked for
    };

    std::vector<std::optional<FakeMetadataItem>> nextResults;
    bool refuseStart = false;
    std::vector<std::shared_ptr<Record>> queries;

    std::unique_ptr<MetadataQuery> makeQuery(const MetadataPredicate& predicate, const QStringList& scopes,
                                             const std::vector<MetadataSort>& sort) override {
        auto record = std::make_shared<Record>();
        record->predicate = predicate;
        record->scopes = scopes;
        record->sort = sort;
        record->results = nextResults;
        queries.push_back(record);
        return std::make_unique<Query>(record, refuseStart);
    }

    // Delivers the finished-gathering notification of the latest query.
    void finishGathering(std::size_t index = std::size_t(-1)) {
        auto& r = queries.at(index == std::size_t(-1) ? queries.size() - 1 : index);
        if (r->handler && !r->stopped) {
            auto h = r->handler;
            h();
        }
    }

private:
    class Query final : public MetadataQuery {
    public:
        Query(std::shared_ptr<Record> r, bool refuse) : m_r(std::move(r)), m_refuse(refuse) {}
        bool start() override {
            if (m_refuse) return false;
            m_r->started = true;
            return true;
        }
        void stop() override { m_r->stopped = true; }
        void disableUpdates() override { m_r->frozen = true; }
        int resultCount() const override { return int(m_r->results.size()); }
        std::optional<QVariantMap> result(int index) const override {
            ++m_r->read;
            const auto& item = m_r->results.at(std::size_t(index));
            if (!item) return std::nullopt;
            QVariantMap map;
            if (item->path.isValid()) map.insert(MetadataAttribute::path, item->path);
            if (item->changed.isValid()) map.insert(MetadataAttribute::fsContentChangeDate, item->changed);
            return map;
        }
        void setFinishedGatheringHandler(std::function<void()> handler) override { m_r->handler = std::move(handler); }

    private:
        std::shared_ptr<Record> m_r;
        bool m_refuse;
    };
};

} // namespace vantrel::testing
