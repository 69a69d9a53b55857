#pragma once

// The state and background work behind Explore: a column browser of the home
// folder whose folders show the measured size of each subfolder, a name
// search and the explanation of the selected item. Main thread only; every
// listing, measurement and search runs on the runner and comes back through
// the main loop.

#include "tools/disk_cleanup/explore/explore_entry.h"
#include "tools/disk_cleanup/explore/folder_explanation.h"
#include "tools/disk_cleanup/scan/background.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;
struct ScanResult;

class ExploreModel final : public QObject {
    Q_OBJECT
public:
    struct Column {
        QUuid id;
        QUrl url;
        std::vector<ExploreEntry> entries;
        std::optional<QString> selection;
        bool isListing = true;
        bool isMeasuring = false;
        bool isUnreadable = false;
        std::int64_t total = 0;
    };
    using Sizes = QHash<QString, std::int64_t>;

    struct Services {
        // Whether the safety policy lets the item go under the permission.
        std::function<bool(const QString& path, SafetyPolicy::Permission)> mayDelete;
        // The folders refused at the moment.
        std::function<std::shared_ptr<const RefusedFolders>()> refused;
    };

    static constexpr int kSearchLimit = 300;
    static constexpr double kSearchDelay = 0.25;
    static constexpr double kFlushInterval = 0.15;
    static constexpr int kMeasureLimit = 4;

    ExploreModel(MainLoop& loop, BackgroundRunner& runner, const QString& root, std::shared_ptr<const FolderExplainer> explainer,
                 Services services, QObject* parent = nullptr);
    ~ExploreModel() override;

    const QUrl& root() const { return m_root; }
    const std::vector<Column>& columns() const { return m_columns; }
    const Sizes& sizes() const { return m_sizes; }
    void setSizes(Sizes sizes);
    const std::optional<ExploreEntry>& selectedEntry() const { return m_selectedEntry; }
    const std::vector<ExploreEntry>& searchResults() const { return m_searchResults; }
    bool isSearching() const { return m_isSearching; }
    const QString& currentQuery() const { return m_currentQuery; }
    const QSet<QString>& singleMeasures() const { return m_singleMeasures; }
    bool hasLoadTask(const QUuid& column) const { return m_loadTasks.count(column) != 0; }
    const FolderExplainer& explainer() const { return *m_explainer; }

    void openColumn(const QUrl& folder);
    void closeColumns(int after);
    void select(const std::optional<QString>& entryID, const QUuid& column);
    std::optional<std::int64_t> bytes(const ExploreEntry& entry) const;
    bool isUnreadable(const ExploreEntry& entry) const;
    void measureIfNeeded(const ExploreEntry& entry);
    void adopt(const ScanResult& result);
    void search(const QString& query);
    void selectSearchResult(const std::optional<QString>& entryID);
    void reveal(const ExploreEntry& entry);
    void refresh();
    FolderExplanation explanation(const ExploreEntry& entry);

    // Whether a measured size survives the removal of `exact` (and everything
    // inside `folders`).
    static bool keepsMeasuredSize(const QString& path, const QSet<QString>& exact, const QSet<QString>& folders);
    // After items left their place: drops their sizes, the sizes of what was
    // inside them and of every folder that held them, then refreshes.
    void forgetRemoved(const QSet<QString>& removedPaths);

    std::optional<int> columnIndex(const QUuid& id) const;
    static void sortByName(std::vector<ExploreEntry>& entries);
    static void sortBySize(std::vector<ExploreEntry>& entries, const Sizes& sizes);

Q_SIGNALS:
    void changed();

private:
    void startLoad(const QUuid& column);
    void listed(const QUuid& column, const CancelToken& token, std::optional<std::vector<ExploreEntry>> list,
                std::optional<std::uint64_t> device);
    void measured(const QUuid& column, const CancelToken& token);
    void recomputeTotal(int index);
    void runSearch(const QString& query, const CancelToken& token);
    WalkLimits limits() const;

    MainLoop& m_loop;
    BackgroundRunner& m_runner;
    QUrl m_root;
    std::shared_ptr<const FolderExplainer> m_explainer;
    Services m_services;
    std::vector<Column> m_columns;
    Sizes m_sizes;
    std::optional<ExploreEntry> m_selectedEntry;
    std::vector<ExploreEntry> m_searchResults;
    bool m_isSearching = false;
    std::map<QUuid, CancelToken> m_loadTasks;
    std::optional<CancelToken> m_searchTask;
    std::uint64_t m_searchTimer = 0;
    QString m_currentQuery;
    QHash<QString, FolderExplanation> m_explanations;
    QSet<QString> m_singleMeasures;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
