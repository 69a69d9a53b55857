#pragma once

// A stand-in for the Disk Cleanup store behind the basket and history views:
// a real basket, a real history file and the real Trash service on a
// temporary home; moves, undos and empties run at once.

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/files/trash.h"
#include "tools/disk_cleanup/basket/cleanup_basket.h"
#include "tools/disk_cleanup/basket/trash_service.h"
#include "tools/disk_cleanup/cleanup_views/cleanup_view_store.h"
#include "tools/disk_cleanup/explore/folder_explanation.h"
#include "tools/disk_cleanup/history/history_store.h"
#include "tools/disk_cleanup/history/scan_log.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTimeZone>

namespace vantrel::testing {

class ViewStoreDouble final : public QObject, public CleanupViewStore {
    Q_OBJECT
public:
    QString home = makeTempDir(QStringLiteral("views-home"));
    VirtualMainLoop loop;
    Trash trash{home + "/.local/share/Trash"};
    std::shared_ptr<SafetyPolicy> policy = std::make_shared<SafetyPolicy>(SafetyPolicy::Options::forHome(home));
    CleanupBasket basketStore{policy};
    TrashService service{trash, policy, std::make_shared<FolderExplainer>(home, nullptr), {}};
    std::unique_ptr<HistoryStore> historyStore;
    std::unique_ptr<ScanLog> log = std::make_unique<ScanLog>(home + "/support/scans.json");
    std::vector<QString> shared;
    bool working = false;
    bool autoEmptyOn = false;
    std::vector<QUrl> revealed;
    std::vector<std::vector<BasketItem>> moves;
    std::vector<TrashFailure> lastMoveFailures;
    std::optional<QUuid> lastEntry;

    explicit ViewStoreDouble(QDateTime now = QDateTime(QDate(2026, 5, 6), QTime(12, 0), QTimeZone::utc())) {
        HistoryStore::Options options;
        options.now = [now] { return now; };
        options.calendar = {Qt::Monday, QTimeZone::utc()};
        historyStore = std::make_unique<HistoryStore>(home + "/support/history.json", loop, options);
        connect(historyStore.get(), &HistoryStore::changed, this, &ViewStoreDouble::changed);
        connect(&basketStore, &CleanupBasket::changed, this, &ViewStoreDouble::changed);
    }
    ~ViewStoreDouble() override { historyStore->flush(); }

    QObject* changeSource() override { return this; }
    CleanupBasket& basket() override { return basketStore; }
    HistoryStore& history() override { return *historyStore; }
    bool isWorking() const override { return working; }
    void setWorking(bool on) {
        working = on;
        Q_EMIT changed();
    }
    void startMove(std::vector<BasketItem> items) override {
        moves.push_back(items);
        TrashService::MoveOutcome outcome = service.moveToTrash(items);
        lastMoveFailures = outcome.failures;
        std::vector<QUrl> moved;
        for (const TrashedItem& t : outcome.moved) moved.push_back(t.originalURL);
        basketStore.remove(moved);
        lastEntry.reset();
        if (!outcome.moved.empty()) {
            HistoryEntry entry = HistoryEntry::fromMoved(outcome.moved, historyStore->now());
            lastEntry = entry.id;
            historyStore->add(entry);
        }
        Q_EMIT changed();
    }
    void undo(const QUuid& id, FailuresDone done) override {
        auto entry = historyStore->entry(id);
        if (working || !entry || entry->state != HistoryEntry::State::inTrash) return done({});
        TrashService::RestoreOutcome outcome = service.restore(entry->items);
        entry->items = outcome.remaining;
        if (outcome.remaining.empty()) entry->state = HistoryEntry::State::undone;
        historyStore->update(*entry);
        done(outcome.failures);
    }
    void emptyFromTrash(const QUuid& id, FailuresDone done) override {
        auto entry = historyStore->entry(id);
        if (working || !entry || entry->state != HistoryEntry::State::inTrash) return done({});
        std::int64_t before = 0;
        for (const auto& i : entry->items) before += i.bytes;
        TrashService::RestoreOutcome outcome = service.emptyFromTrash(entry->items);
        std::int64_t after = 0;
        for (const auto& i : outcome.remaining) after += i.bytes;
        entry->items = outcome.remaining;
        entry->freedBytes = entry->freedBytes.value_or(0) + before - after;
        if (outcome.remaining.empty()) entry->state = HistoryEntry::State::emptied;
        historyStore->update(*entry);
        done(outcome.failures);
    }
    void revealInFileViewer(const QUrl& url) override { revealed.push_back(url); }
    bool autoEmpty() const override { return autoEmptyOn; }
    void setAutoEmpty(bool on) override {
        autoEmptyOn = on;
        Q_EMIT changed();
    }
    QString homePath() const override { return home; }
    const ScanLog& scanLog() override { return *log; }
    // The scan log read anew from these records (JSON objects).
    void setScans(const QByteArray& records) {
        QDir().mkpath(home + "/support");
        QFile f(home + "/support/scans.json");
        f.open(QIODevice::WriteOnly);
        f.write("[" + records + "]");
        f.close();
        log = std::make_unique<ScanLog>(home + "/support/scans.json");
    }
    QString volumeName() const override { return QStringLiteral("Work Disk"); }
    void shareText(const QString& text) override { shared.push_back(text); }

    // A file of `bytes` bytes put in the basket from a section.
    BasketItem put(const QString& relative, std::int64_t bytes, const QString& source = QStringLiteral("explore"),
                   const QString& group = QStringLiteral("Downloads"), const QString& reason = QStringLiteral("Old installer")) {
        const QString path = home + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(int(std::min<std::int64_t>(bytes, 4096)), 'x'));
        f.close();
        BasketItem item;
        item.url = QUrl::fromLocalFile(path);
        item.bytes = bytes;
        item.source = source;
        item.group = group;
        item.reason = reason;
        basketStore.add(item);
        return basketStore.items().back();
    }

Q_SIGNALS:
    void changed();
};

} // namespace vantrel::testing
