#include "kit/services/search/file_search.h"

#include "kit/base/clock.h"

#include <QFileInfo>
#include <QThreadPool>
#include <dirent.h>

namespace vantrel {

namespace {

bool canListFolder(const QString& path) {
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

} // namespace

FileSearch::FileSearch(MainLoop& loop, MetadataService& metadata, PictureIndex& pictures, Executor background,
                       QObject* parent)
    : QObject(parent), m_loop(loop), m_pictures(pictures), m_background(std::move(background)),
      m_spotlight(metadata, loop), m_calendar([] { return QueryCalendar::current(); }), m_canList(canListFolder),
      m_self(std::make_shared<FileSearch*>(this)) {
    if (!m_background) m_background = [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); };
}

FileSearch::~FileSearch() {
    *m_self = nullptr;
    if (m_searchTask) {
        m_searchTask->cancelled->store(true);
        if (m_searchTask->delay) m_loop.cancel(m_searchTask->delay);
    }
    if (m_refreshTask) m_refreshTask->store(true);
    if (m_inFlight) m_inFlight->store(true);
    m_work.close();
}

void FileSearch::inBackground(std::function<void()> job) { m_background(m_work.guard(std::move(job))); }

QStringList FileSearch::scopes(const FileQuery& query, const QStringList& folders) {
    if (!query.place) return folders;
    const QString name = FileQuery::rawValue(*query.place);
    QStringList out;
    for (const QString& folder : folders) {
        QString clean = folder;
        while (clean.size() > 1 && clean.endsWith(QLatin1Char('/'))) clean.chop(1);
        if (QFileInfo(clean).fileName().toLower() == name) out.append(folder);
    }
    return out;
}

void FileSearch::setHits(std::vector<FileHit> hits, std::optional<QString> query) {
    bool changedAny = false;
    if (hits != m_hits) {
        m_hits = std::move(hits);
        changedAny = true;
    }
    if (query != m_hitsQuery) {
        m_hitsQuery = std::move(query);
        changedAny = true;
    }
    if (changedAny) {
        Q_EMIT hitsChanged();
        Q_EMIT changed();
    }
}

void FileSearch::setProgress(const PictureIndex::Progress& progress, bool always) {
    if (!always && progress == m_progress) return;
    m_progress = progress;
    Q_EMIT progressChanged();
    Q_EMIT changed();
}

void FileSearch::setUnreadable(QStringList folders) {
    if (folders == m_unreadable) return;
    m_unreadable = std::move(folders);
    Q_EMIT unreadableChanged();
    Q_EMIT changed();
}

void FileSearch::cancelSearch() {
    if (!m_searchTask) return;
    m_searchTask->cancelled->store(true);
    if (m_searchTask->delay) m_loop.cancel(m_searchTask->delay);
    m_searchTask->delay = 0;
    if (m_searchTask->spotlight) m_spotlight.cancel(m_searchTask->spotlight);
    m_searchTask->spotlight = 0;
}

void FileSearch::search(const QString& text, const std::optional<QStringList>& folders) {
    cancelSearch();
    const FileQuery query = FileQuery::parse(text, m_loop.clock().now(), m_calendar());
    if (folders && query.isUsable()) {
        const QStringList scoped = scopes(query, *folders);
        if (!scoped.isEmpty()) {
            auto cancelled = std::make_shared<std::atomic<bool>>(false);
            SearchTask task{cancelled, 0, 0};
            std::weak_ptr<FileSearch*> weak = m_self;
            task.delay = m_loop.after(kTypingDelay, [weak, cancelled, query, scoped, text] {
                auto self = weak.lock();
                if (!self || !*self || cancelled->load()) return;
                (*self)->runSearch(cancelled, query, scoped, text);
            });
            m_searchTask = task;
            return;
        }
    }
    setHits({}, text);
}

void FileSearch::runSearch(const std::shared_ptr<std::atomic<bool>>& cancelled, const FileQuery& query,
                           const QStringList& scoped, const QString& text) {
    if (m_searchTask && m_searchTask->cancelled == cancelled) m_searchTask->delay = 0;
    struct Join {
        std::optional<std::vector<FileHit>> spotlight;
        std::optional<std::vector<FileHit>> pictures;
    };
    auto join = std::make_shared<Join>();
    auto finish = [cancelled, join, text](FileSearch& self) {
        if (!join->spotlight || !join->pictures || cancelled->load()) return;
        std::vector<FileHit> merged = *join->spotlight;
        for (const FileHit& hit : *join->pictures) {
            const QString path = hit.url.path();
            const bool seen = std::any_of(join->spotlight->begin(), join->spotlight->end(),
                                          [&](const FileHit& s) { return s.url.path() == path; });
            if (!seen) merged.push_back(hit);
        }
        if (merged.size() > std::size_t(kLimit)) merged.resize(std::size_t(kLimit));
        self.setHits(std::move(merged), text);
    };

    // The picture index answers in the background while the metadata query runs.
    std::weak_ptr<FileSearch*> weak = m_self;
    PictureIndex& pictures = m_pictures;
    MainLoop& loop = m_loop;
    inBackground([weak, &pictures, &loop, query, scoped, join, finish] {
        auto hits = pictures.search(query, scoped, kLimit);
        loop.post([weak, join, finish, hits = std::move(hits)]() mutable {
            auto self = weak.lock();
            if (!self || !*self) return;
            join->pictures = std::move(hits);
            finish(**self);
        });
    });
    const std::uint64_t g = m_spotlight.search(query, scoped, kLimit, [weak, join, finish](std::vector<FileHit> hits) {
        auto self = weak.lock();
        if (!self || !*self) return;
        join->spotlight = std::move(hits);
        finish(**self);
    });
    if (m_searchTask && m_searchTask->cancelled == cancelled && g && m_spotlight.isBusy()) m_searchTask->spotlight = g;
}

void FileSearch::refreshIndex(const QStringList& folders, bool readsPictureText, bool recognisesPictures, bool force) {
    const QDateTime now = m_loop.clock().now();
    if (!force && m_lastRefresh && double(m_lastRefresh->msecsTo(now)) / 1000.0 < kRefreshInterval) return;
    if (m_refreshTask) return;
    m_lastRefresh = now;
    findUnreadable(folders);

    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_refreshTask = cancelled;
    m_inFlight = cancelled;
    PictureIndex& pictures = m_pictures;
    setProgress(m_pictures.progress());
    m_progressWatch.every(m_loop, kProgressPoll, [this] { setProgress(m_pictures.progress()); });
    std::weak_ptr<FileSearch*> weak = m_self;
    MainLoop& loop = m_loop;
    inBackground([weak, &pictures, &loop, cancelled, folders, readsPictureText, recognisesPictures] {
        pictures.refresh(folders, readsPictureText, recognisesPictures, cancelled.get());
        loop.post([weak, cancelled] {
            auto self = weak.lock();
            if (!self || !*self) return;
            FileSearch& s = **self;
            if (s.m_refreshTask == cancelled || !s.m_refreshTask) s.m_progressWatch.reset();
            s.setProgress(s.m_pictures.progress());
            if (s.m_refreshTask == cancelled) s.m_refreshTask.reset();
            if (s.m_inFlight == cancelled) {
                s.m_inFlight.reset();
                if (s.m_rebuild) s.startRebuild();
            }
        });
    });
}

void FileSearch::findUnreadable(const QStringList& folders) {
    std::weak_ptr<FileSearch*> weak = m_self;
    MainLoop& loop = m_loop;
    inBackground([weak, &loop, folders, canList = m_canList] {
        QStringList unreadable;
        for (const QString& folder : folders) {
            if (QFileInfo::exists(folder) && !canList(folder)) unreadable.append(folder);
        }
        loop.post([weak, unreadable] {
            auto self = weak.lock();
            if (self && *self) (*self)->setUnreadable(unreadable);
        });
    });
}

void FileSearch::rebuildIndex(const std::optional<QStringList>& folders, bool readsPictureText,
                              bool recognisesPictures) {
    if (m_refreshTask) {
        m_refreshTask->store(true);
        m_refreshTask.reset();
        m_progressWatch.reset();
    }
    m_rebuild = Rebuild{folders, readsPictureText, recognisesPictures};
    // A cancelled refresh still ending would ignore a new one: wait for it.
    if (!m_inFlight) startRebuild();
}

void FileSearch::startRebuild() {
    const Rebuild rebuild = *m_rebuild;
    m_rebuild.reset();
    std::weak_ptr<FileSearch*> weak = m_self;
    PictureIndex& pictures = m_pictures;
    MainLoop& loop = m_loop;
    inBackground([weak, &pictures, &loop, rebuild] {
        pictures.clear();
        loop.post([weak, rebuild] {
            auto self = weak.lock();
            if (!self || !*self) return;
            (*self)->setProgress({});
            if (rebuild.folders)
                (*self)->refreshIndex(*rebuild.folders, rebuild.readsPictureText, rebuild.recognisesPictures, true);
        });
    });
}

void FileSearch::stop() {
    cancelSearch();
    if (m_refreshTask) {
        m_refreshTask->store(true);
        m_refreshTask.reset();
        m_progressWatch.reset();
    }
    m_rebuild.reset();
    setHits({}, std::nullopt);
}

void FileSearch::showIndexSize() {
    std::weak_ptr<FileSearch*> weak = m_self;
    PictureIndex& pictures = m_pictures;
    MainLoop& loop = m_loop;
    inBackground([weak, &pictures, &loop] {
        const qint64 count = pictures.count();
        loop.post([weak, count] {
            auto self = weak.lock();
            if (!self || !*self) return;
            PictureIndex::Progress p = (*self)->m_progress;
            p.read = count;
            (*self)->setProgress(p, true);
        });
    });
}

} // namespace vantrel
