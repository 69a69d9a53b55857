#pragma once

#include "kit/base/main_loop.h"
#include "kit/base/work_gate.h"
#include "kit/services/search/file_query.h"
#include "kit/services/search/picture_index.h"
#include "kit/services/search/spotlight_search.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class MetadataService;

// The app's natural-language file search: every typed text becomes a
// FileQuery answered by the metadata index and the picture index together.
// Also paces picture-index refreshes, mirrors their progress and reports the
// chosen folders the app cannot read. Main thread only; the work runs in the
// background and its results come back through the main loop.
class FileSearch : public QObject {
    Q_OBJECT
public:
    // Runs work off the main thread.
    using Executor = std::function<void(std::function<void()>)>;

    FileSearch(MainLoop& loop, MetadataService& metadata, PictureIndex& pictures, Executor background = {},
               QObject* parent = nullptr);
    ~FileSearch() override;

    const std::vector<FileHit>& hits() const { return m_hits; }
    const std::optional<QString>& hitsQuery() const { return m_hitsQuery; }
    const PictureIndex::Progress& progress() const { return m_progress; }
    const QStringList& unreadable() const { return m_unreadable; }
    const std::optional<QDateTime>& lastRefresh() const { return m_lastRefresh; }
    SpotlightSearch& spotlight() { return m_spotlight; }
    bool isRefreshing() const { return m_refreshTask != nullptr; }

    // Starts a search, replacing the one in progress. No folders: clears the results.
    void search(const QString& text, const std::optional<QStringList>& folders);
    // Refreshes the picture index, at most once every 10 minutes unless forced.
    void refreshIndex(const QStringList& folders, bool readsPictureText, bool recognisesPictures, bool force);
    // Empties the picture index and, with folders, reads everything again.
    void rebuildIndex(const std::optional<QStringList>& folders, bool readsPictureText, bool recognisesPictures);
    // Cancels the search and the refresh and clears the results.
    void stop();
    // Shows how many files the picture index holds, without refreshing it.
    void showIndexSize();
    // Finds again which of the folders exist but can't be listed.
    void checkAccess(const QStringList& folders) { findUnreadable(folders); }

    // The folders a query searches: all of them, or those named after its place.
    static QStringList scopes(const FileQuery& query, const QStringList& folders);

    // The calendar typed dates are read in (the user's current one by default).
    void setCalendar(std::function<QueryCalendar()> calendar) { m_calendar = std::move(calendar); }
    // Whether the app may list a folder's contents (checked off the main thread).
    void setFolderLister(std::function<bool(const QString&)> canList) { m_canList = std::move(canList); }

    static constexpr int kLimit = 9;
    static constexpr double kTypingDelay = 0.15;
    static constexpr double kRefreshInterval = 600;
    static constexpr double kProgressPoll = 1.0;

Q_SIGNALS:
    void changed();
    void hitsChanged();
    void progressChanged();
    void unreadableChanged();

private:
    struct SearchTask {
        std::shared_ptr<std::atomic<bool>> cancelled;
        TimerId delay = 0;
        std::uint64_t spotlight = 0;
    };
    struct Rebuild {
        std::optional<QStringList> folders;
        bool readsPictureText = false;
        bool recognisesPictures = false;
    };

    void cancelSearch();
    void setHits(std::vector<FileHit> hits, std::optional<QString> query);
    void setProgress(const PictureIndex::Progress& progress, bool always = false);
    void setUnreadable(QStringList folders);
    void runSearch(const std::shared_ptr<std::atomic<bool>>& cancelled, const FileQuery& query,
                   const QStringList& scopes, const QString& text);
    void findUnreadable(const QStringList& folders);
    void startRebuild();
    // Hands work to the background through the gate the destructor closes.
    void inBackground(std::function<void()> job);

    MainLoop& m_loop;
    PictureIndex& m_pictures;
    Executor m_background;
    SpotlightSearch m_spotlight;
    std::function<QueryCalendar()> m_calendar;
    std::function<bool(const QString&)> m_canList;

    std::vector<FileHit> m_hits;
    std::optional<QString> m_hitsQuery;
    PictureIndex::Progress m_progress;
    QStringList m_unreadable;
    std::optional<SearchTask> m_searchTask;
    std::shared_ptr<std::atomic<bool>> m_refreshTask;
    std::shared_ptr<std::atomic<bool>> m_inFlight; // the refresh still running, even after a cancel
    std::optional<Rebuild> m_rebuild;
    std::optional<QDateTime> m_lastRefresh;
    ScopedTimer m_progressWatch;
    std::shared_ptr<FileSearch*> m_self;
    // Background jobs read the picture index and post to the loop, which
    // only outlive this object: it waits for the jobs when it goes.
    WorkGate m_work;
};

} // namespace vantrel
