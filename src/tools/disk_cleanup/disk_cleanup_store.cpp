#include "tools/disk_cleanup/disk_cleanup_store.h"

#include "kit/services/checks/full_disk_access_probe.h"
#include "kit/services/files/safety_policy.h"
#include "model/navigation/sidebar_item.h"
#include "platform/core/places.h"
#include "platform/core/user_defaults.h"
#include "platform/system/folder_access.h"
#include "platform/system/volumes.h"
#include "kit/base/main_loop.h"
#include "platform/files/trash.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/explore/explore_model.h"
#include "tools/disk_cleanup/basket/shrink_undo_links.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "tools/disk_cleanup/history/scan_log.h"
#include "kit/base/clock.h"
#include "tools/disk_cleanup/scan/scan_engine.h"

#include "kit/ui/app_lists.h"

#include <QFile>
#include <QPointer>
#include <sys/stat.h>

namespace vantrel {

namespace {

// `path` is `folder` or lies inside it (at a "/" boundary).
bool atOrInside(const QString& path, const QString& folder) {
    return path == folder || (path.startsWith(folder) && (folder.endsWith(QLatin1Char('/')) || path.at(folder.size()) == QLatin1Char('/')));
}

bool exists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

std::map<QUrl, QString> lastCopyGuard(const std::vector<DuplicateGroup>& groups, const std::vector<BasketItem>& items) {
    std::map<QUrl, QString> kept;
    for (const DuplicateGroup& group : groups) {
        std::vector<QUrl> going; // the items that take copies of this file
        bool survives = false;
        for (const QUrl& copy : group.copies) {
            const QString path = copy.toLocalFile();
            const BasketItem* taker = nullptr;
            for (const BasketItem& item : items)
                if (atOrInside(path, item.url.toLocalFile())) {
                    taker = &item;
                    break;
                }
            if (taker) {
                if (std::find(going.begin(), going.end(), taker->url) == going.end()) going.push_back(taker->url);
            } else if (exists(path)) {
                survives = true;
            }
        }
        if (survives || going.empty()) continue;
        for (const QUrl& url : going)
            kept.emplace(url, QStringLiteral("Moving this would remove every copy of ") + group.name + QStringLiteral(", so it was kept."));
    }
    return kept;
}

DiskCleanupStore::DiskCleanupStore(Environment environment, QObject* parent) : QObject(parent), m_env(std::move(environment)) {
    if (!m_env.runner) m_env.runner = std::make_shared<ThreadPoolRunner>(8);
    if (!m_env.apps) m_env.apps = std::make_shared<DesktopAppLookup>(nullptr);
    if (!m_env.policy) m_env.policy = std::make_shared<SafetyPolicy>(SafetyPolicy::standardOptions(*m_env.places, m_env.bundleID));
    const Places* places = m_env.places;
    const QString home = places->path(Place::home);
    m_explainer = std::make_shared<FolderExplainer>(home, [places](const QString& location) {
        return location == QLatin1String("Movies") ? places->path(Place::movies) : places->resolveMacPath(QStringLiteral("~/") + location);
    });
    if (m_env.folderAccess) m_probe = std::make_unique<FullDiskAccessProbe>(*places, *m_env.folderAccess, m_env.openURL);

    m_engine = std::make_unique<ScanEngine>(*m_env.loop, *m_env.runner, [this] { return scanSetup(); });
    ExploreModel::Services services;
    std::weak_ptr<const SafetyPolicy> policy = m_env.policy;
    services.mayDelete = [policy](const QString& path, SafetyPolicy::Permission permission) {
        auto p = policy.lock();
        return p && p->mayDelete(path, permission);
    };
    const FolderAccess* access = m_env.folderAccess;
    services.refused = [access] { return RefusedFolders::from(access); };
    m_explorer = std::make_unique<ExploreModel>(*m_env.loop, *m_env.runner, home, m_explainer, std::move(services));
    m_scanLog = std::make_unique<ScanLog>(ScanLog::defaultFilePath(m_env.applicationSupport));
    m_basket = std::make_unique<CleanupBasket>(m_env.policy);
    HistoryStore::Options historyOptions;
    MainLoop* loop = m_env.loop;
    historyOptions.now = [loop] { return loop->clock().now(); };
    historyOptions.loadInBackground = m_env.loadHistoryInBackground;
    m_history = std::make_unique<HistoryStore>(HistoryStore::defaultFilePath(m_env.applicationSupport), *m_env.loop, historyOptions);
    connect(m_history.get(), &HistoryStore::changed, this, &DiskCleanupStore::changed);
    if (m_env.trash) {
        const QStringList volatileFolders{places->resolveMacPath(QStringLiteral("~/Library/Caches")),
                                          places->resolveMacPath(QStringLiteral("~/Library/Logs"))};
        m_trashService = std::make_shared<TrashService>(*m_env.trash, m_env.policy, m_explainer, volatileFolders);
    }
    connect(m_basket.get(), &CleanupBasket::changed, this, &DiskCleanupStore::changed);
    m_volume = currentVolume();
    m_hasFullDiskAccess = m_probe ? m_probe->hasAccess() : true;

    QPointer<DiskCleanupStore> self(this);
    m_engine->onScan = [self](const ScanResult& result) {
        if (self) self->scanFinished(result);
    };
    connect(m_engine.get(), &ScanEngine::changed, this, &DiskCleanupStore::changed);
    connect(m_scanLog.get(), &ScanLog::changed, this, &DiskCleanupStore::changed);
}

DiskCleanupStore::~DiskCleanupStore() {
    m_alive.reset();
    // Jobs still queued or running finish before what they read goes away.
    m_explorer.reset();
    m_engine.reset();
    m_env.runner.reset();
}

const std::set<DiskCleanupSection>& DiskCleanupStore::offeredSections() {
    static const std::set<DiskCleanupSection> sections{DiskCleanupSection::explore, DiskCleanupSection::history};
    return sections;
}

const AppLookup& DiskCleanupStore::apps() const { return *m_env.apps; }

bool DiskCleanupStore::homeOnly() const {
    return m_env.defaults && m_env.defaults->boolValue(QString::fromLatin1(kHomeOnlyKey), false);
}

void DiskCleanupStore::setHomeOnly(bool homeOnly) {
    if (!m_env.defaults || homeOnly == this->homeOnly()) return;
    m_env.defaults->setValue(QString::fromLatin1(kHomeOnlyKey), homeOnly);
    Q_EMIT changed();
}

VolumeInfo DiskCleanupStore::currentVolume() const {
    VolumeInfo info{QStringLiteral("Macintosh HD"), 0, 0};
    if (!m_env.volumes) return info;
    if (const auto reading = m_env.volumes->read(m_env.places->path(Place::home))) {
        if (reading->name && !reading->name->isEmpty()) info.name = *reading->name;
        info.total = reading->total;
        info.available = reading->available;
    }
    return info;
}

ScanSetup DiskCleanupStore::scanSetup() const {
    ScanSetup setup = ScanSetup::forPlaces(*m_env.places, m_env.appCaches);
    setup.refused = RefusedFolders::from(m_env.folderAccess);
    std::shared_ptr<const SafetyPolicy> policy = m_env.policy;
    setup.mayDelete = [policy](const QString& path) { return policy->mayDelete(path, SafetyPolicy::Permission::standard); };
    return setup;
}

void DiskCleanupStore::scanFinished(const ScanResult& result) {
    m_volume = currentVolume();
    m_scanLog->record(result, m_volume.total, m_volume.available);
    m_explorer->adopt(result);
    Q_EMIT changed();
}

void DiskCleanupStore::moveToTrash(std::vector<BasketItem> items, std::function<void()> done) {
    if (m_isWorking || items.empty() || !m_trashService) {
        if (done) done();
        return;
    }
    m_isWorking = true;
    Q_EMIT changed();
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = m_env.loop;
    std::shared_ptr<TrashService> service = m_trashService;
    std::vector<DuplicateGroup> groups;
    if (m_env.duplicateGroups) groups = m_env.duplicateGroups();
    m_env.runner->run(
        [=, this, items = std::move(items), groups = std::move(groups)] {
            // The last copy of a duplicated file never goes, whatever was picked.
            const std::map<QUrl, QString> guarded = lastCopyGuard(groups, items);
            std::vector<BasketItem> handed;
            handed.reserve(items.size());
            for (const BasketItem& item : items)
                if (!guarded.contains(item.url)) handed.push_back(item);
            TrashService::MoveOutcome outcome = service->moveToTrash(handed);
            for (const BasketItem& item : items)
                if (auto it = guarded.find(item.url); it != guarded.end())
                    outcome.failures.push_back(TrashFailure{item.url, it->second, std::nullopt});
            loop->post([=, this, outcome = std::move(outcome)]() mutable {
                if (alive.expired()) return;
                std::stable_sort(outcome.failures.begin(), outcome.failures.end(),
                                 [](const TrashFailure& a, const TrashFailure& b) { return a.url.path() < b.url.path(); });
                std::vector<QUrl> moved;
                QSet<QUrl> movedURLs;
                QSet<QString> movedPaths;
                CleanupReport report;
                for (const TrashedItem& item : outcome.moved) {
                    moved.push_back(item.originalURL);
                    movedURLs.insert(item.originalURL);
                    movedPaths.insert(item.originalURL.toLocalFile());
                    report.movedBytes += item.bytes;
                }
                m_basket->remove(moved);
                m_basket->removeUnder(movedPaths);
                m_engine->forget(movedURLs);
                forget(movedPaths);
                m_volume = currentVolume();
                if (!outcome.moved.empty()) {
                    HistoryEntry entry = HistoryEntry::fromMoved(outcome.moved, m_env.loop->clock().now());
                    report.entryID = entry.id;
                    QSet<QUrl> shrinkOriginals;
                    for (const TrashedItem& item : outcome.moved)
                        if (item.source == QLatin1String("shrink")) shrinkOriginals.insert(item.originalURL);
                    const QUuid id = entry.id;
                    m_history->add(std::move(entry));
                    m_history->linkCleanup(id, shrinkOriginals);
                }
                report.moved = int(outcome.moved.size());
                report.failures = std::move(outcome.failures);
                m_doneReport = std::move(report);
                m_isWorking = false;
                Q_EMIT changed();
                if (done) done();
            });
        },
        WorkPriority::userInitiated);
}

void DiskCleanupStore::setReviewingBasket(bool on) {
    if (m_isReviewingBasket == on) return;
    m_isReviewingBasket = on;
    Q_EMIT changed();
}

void DiskCleanupStore::clearDoneReport() {
    if (!m_doneReport) return;
    m_doneReport.reset();
    Q_EMIT changed();
}

void DiskCleanupStore::undo(const QUuid& entryID, FailuresDone done) {
    const auto entry = m_history->entry(entryID);
    if (m_isWorking || !entry || entry->state != HistoryEntry::State::inTrash || !m_trashService) {
        if (done) done({});
        return;
    }
    m_isWorking = true;
    Q_EMIT changed();
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = m_env.loop;
    std::shared_ptr<TrashService> service = m_trashService;
    m_env.runner->run(
        [=, this, entry = *entry] {
            // The smaller copies standing in for originals still in the Trash
            // go first, so the originals come back to free places.
            std::vector<TrashedItem> present;
            for (const TrashedItem& item : entry.items) {
                const QString trashed = item.trashedURL.toLocalFile();
                if (item.identity) {
                    const auto now = FileIdentity::read(trashed);
                    if (now && now->fileNumber == item.identity->fileNumber) present.push_back(item);
                } else if (exists(trashed)) {
                    present.push_back(item);
                }
            }
            service->trashUnchanged(entry.copies(present));
            TrashService::RestoreOutcome outcome = service->restore(entry.items);
            loop->post([=, this, outcome = std::move(outcome)] {
                if (alive.expired()) return;
                HistoryEntry updated = entry;
                updated.items = outcome.remaining;
                if (outcome.remaining.empty()) updated.state = HistoryEntry::State::undone;
                m_history->update(updated);
                if (entry.shrunk) {
                    std::vector<std::pair<QUrl, QUrl>> pairs;
                    for (const auto& f : *entry.shrunk) pairs.emplace_back(f.original, f.output);
                    std::vector<std::pair<QUrl, std::optional<FileIdentity>>> restored;
                    for (const TrashedItem& item : outcome.restored)
                        if (item.source == QLatin1String("shrink")) restored.emplace_back(item.originalURL, item.identity);
                    const QString name = m_env.bundleID + QStringLiteral(".fileReplacementUndone");
                    for (const auto& link : shrink_undo_links::links(pairs, restored))
                        Q_EMIT replacementUndone(name, {{QStringLiteral("original"), link.restored.toLocalFile()},
                                                        {QStringLiteral("replacement"), link.smaller.toLocalFile()}});
                }
                if (m_engine->result()) rescan();
                QSet<QString> paths;
                for (const TrashedItem& item : entry.items) paths.insert(item.originalURL.toLocalFile());
                for (const auto& copy : entry.copies(entry.items)) paths.insert(copy.first.toLocalFile());
                forget(paths);
                m_volume = currentVolume();
                m_isWorking = false;
                Q_EMIT changed();
                if (done) done(outcome.failures);
            });
        },
        WorkPriority::userInitiated);
}

void DiskCleanupStore::emptyFromTrash(const QUuid& entryID, FailuresDone done) {
    const auto entry = m_history->entry(entryID);
    if (m_isWorking || !entry || entry->state != HistoryEntry::State::inTrash || !m_trashService) {
        if (done) done({});
        return;
    }
    m_isWorking = true;
    Q_EMIT changed();
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = m_env.loop;
    std::shared_ptr<TrashService> service = m_trashService;
    m_env.runner->run(
        [=, this, entry = *entry] {
            TrashService::RestoreOutcome outcome = service->emptyFromTrash(entry.items);
            loop->post([=, this, outcome = std::move(outcome)] {
                if (alive.expired()) return;
                auto listed = [](const std::vector<TrashedItem>& list, const TrashedItem& item) {
                    return std::find(list.begin(), list.end(), item) != list.end();
                };
                std::int64_t freed = 0;
                std::vector<TrashedItem> emptied;
                for (const TrashedItem& item : entry.items)
                    if (!listed(outcome.remaining, item) && !listed(outcome.gone, item)) {
                        freed += item.bytes;
                        emptied.push_back(item);
                    }
                HistoryEntry updated = entry;
                // Smaller copies of emptied originals stay on disk: not freed.
                if (const std::int64_t copies = m_history->copyBytes(entry, emptied); copies > 0)
                    updated.copyBytes = updated.copyBytes.value_or(0) + copies;
                updated.freedBytes = updated.freedBytes.value_or(0) + freed;
                updated.items = outcome.remaining;
                if (outcome.remaining.empty()) updated.state = HistoryEntry::State::emptied;
                m_history->update(updated);
                m_engine->reduceTrash(freed);
                m_volume = currentVolume();
                m_isWorking = false;
                Q_EMIT changed();
                if (done) done(outcome.failures);
            });
        },
        WorkPriority::userInitiated);
}

void DiskCleanupStore::autoEmptyIfDue() {
    if (!m_history->isLoaded()) {
        connect(m_history.get(), &HistoryStore::loaded, this, &DiskCleanupStore::autoEmptyIfDue, Qt::SingleShotConnection);
        return;
    }
    if (!m_env.defaults || !m_env.defaults->boolValue(QString::fromLatin1(kAutoEmptyKey), false)) return;
    const QDateTime cutoff = m_env.loop->clock().now().addSecs(-604800);
    auto due = std::make_shared<std::vector<QUuid>>();
    for (const HistoryEntry& e : m_history->entries())
        if (e.state == HistoryEntry::State::inTrash && e.date < cutoff) due->push_back(e.id);
    // One after the other: each starts when the one before has finished.
    auto next = std::make_shared<std::function<void()>>();
    QPointer<DiskCleanupStore> self(this);
    *next = [self, due, next] {
        if (!self || due->empty()) {
            *next = nullptr;
            return;
        }
        const QUuid id = due->front();
        due->erase(due->begin());
        self->emptyFromTrash(id, [next](std::vector<TrashFailure>) {
            if (*next) (*next)();
        });
    };
    (*next)();
}

int DiskCleanupStore::addCategory(ScanCategoryID id) {
    const auto& result = m_engine->result();
    if (!result) return 0;
    const ScanCategory* category = result->category(id);
    return category ? m_basket->add(category->basketItems(QStringLiteral("home"))) : 0;
}

bool DiskCleanupStore::autoEmpty() const {
    return m_env.defaults && m_env.defaults->boolValue(QString::fromLatin1(kAutoEmptyKey), false);
}

void DiskCleanupStore::setAutoEmpty(bool on) {
    if (!m_env.defaults || autoEmpty() == on) return;
    m_env.defaults->setValue(QString::fromLatin1(kAutoEmptyKey), on);
    Q_EMIT changed();
}

QString DiskCleanupStore::homePath() const { return m_env.places->path(Place::home); }

void DiskCleanupStore::revealInFileViewer(const QUrl& url) {
    if (m_env.reveal) m_env.reveal({url});
}

void DiskCleanupStore::refreshFullDiskAccess() {
    const bool granted = m_probe ? m_probe->hasAccess() : true;
    if (granted == m_hasFullDiskAccess) return;
    m_hasFullDiskAccess = granted;
    if (granted) {
        if (m_engine->result() || m_engine->isScanning()) rescan();
        m_explorer->setSizes({});
        m_explorer->refresh();
    }
    Q_EMIT changed();
}

void DiskCleanupStore::openFullDiskAccessSettings() {
    if (m_probe) m_probe->openSettings();
}

void DiskCleanupStore::rescan() { m_engine->scan(true); }

void DiskCleanupStore::refreshVolume() {
    const VolumeInfo now = currentVolume();
    if (now.name == m_volume.name && now.total == m_volume.total && now.available == m_volume.available) return;
    m_volume = now;
    Q_EMIT changed();
}

QDateTime DiskCleanupStore::now() const { return m_env.loop->clock().now(); }

void DiskCleanupStore::forget(const QSet<QString>& paths) {
    if (paths.isEmpty()) return;
    m_explorer->forgetRemoved(paths);
}

} // namespace vantrel
