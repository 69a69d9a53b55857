#pragma once

// The cleanup history: every action that took disk space away, kept in
// "history.json" (newest first), so moves can be undone or emptied later and
// the space cleaned can be shown.

#include "tools/disk_cleanup/history/history_entry.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimeZone>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class MainLoop;
class SerialFileWriter;

// Week boundaries as the user's locale draws them.
struct WeekCalendar {
    Qt::DayOfWeek firstDay = Qt::Monday;
    QTimeZone zone = QTimeZone::systemTimeZone();
    static WeekCalendar current();
    QDateTime startOfDay(const QDateTime& at) const;
    QDateTime startOfWeek(const QDateTime& at) const;
};

struct HistoryDay {
    QDateTime date; // the day's start
    std::vector<HistoryEntry> entries; // newest first, undone ones too
    std::int64_t bytes() const;
    QString title(const QDateTime& now, const WeekCalendar& calendar) const;
};

struct WeekTotal {
    QDateTime week;
    HistoryEntry::Kind kind = HistoryEntry::Kind::cleanup;
    std::int64_t bytes = 0;
    bool isThisWeek = false;
    QString id() const;
    bool operator==(const WeekTotal&) const = default;
};

struct HistoryStoreOptions {
    std::function<QDateTime()> now; // the clock; the main loop's when unset
    WeekCalendar calendar = WeekCalendar::current();
    // Runs on the writer before each background write (tests slow it).
    std::function<void()> beforeWrite;
    // Read and decode the file on the writer's thread instead of in the
    // constructor: a long history must not hold up start-up.
    bool loadInBackground = false;
};

class HistoryStore final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    using Options = HistoryStoreOptions;

    HistoryStore(QString filePath, MainLoop& loop, Options options = {}, QObject* parent = nullptr);
    ~HistoryStore() override;
    // "history.json" in Application Support; a scratch file for previews.
    static QString defaultFilePath(const QString& applicationSupport);

    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    void setEntries(std::vector<HistoryEntry> entries);
    const std::optional<QString>& loadProblem() const { return m_loadProblem; }
    const std::optional<QString>& saveProblem() const { return m_saveProblem; }
    bool isReadOnly() const { return m_readOnly; }
    // False while a background load is still running; `loaded` follows.
    bool isLoaded() const { return !m_loading; }
    const QString& filePath() const { return m_filePath; }

    void add(HistoryEntry entry);
    void update(const HistoryEntry& entry);
    std::optional<HistoryEntry> entry(const QUuid& id) const;
    std::optional<HistoryEntry> shrinkEntry(const QUuid& cleanupID) const;
    void linkCleanup(const QUuid& cleanupID, const QSet<QUrl>& shrinkOriginals);
    std::int64_t copyBytes(const HistoryEntry& entry, const std::vector<TrashedItem>& emptied) const;
    std::int64_t netFreedBytes() const;
    std::int64_t bytesInTrash() const;

    // Figures for the history page, from the entries as they are now.
    std::vector<HistoryEntry> countedEntries() const;
    std::vector<HistoryDay> days() const;
    std::vector<WeekTotal> weekTotals(int weeks, const WeekCalendar& calendar) const;
    std::int64_t bytes(const std::set<HistoryEntry::Kind>& kinds) const;
    std::int64_t bytesSince(const QDateTime& since) const;
    int entryCount(const std::set<HistoryEntry::Kind>& kinds) const;
    int removedAppCount() const;
    int shrunkFileCount() const;
    QDateTime now() const;
    const WeekCalendar& calendar() const { return m_options.calendar; }

    // At quit: the newest list goes to the writer behind everything queued
    // and this waits for it, so no older snapshot can land after it.
    void flushAtQuit();
    // Waits for queued writes (tests).
    void flush();

Q_SIGNALS:
    void changed();
    void loaded();

public:
    // What reading the file gave (internal to the store).
    struct Loaded;

private:
    void applyLoaded(Loaded result);
    void takeBackgroundLoad();
    void save();
    void reindex();

    QString m_filePath;
    MainLoop& m_loop;
    Options m_options;
    std::vector<HistoryEntry> m_entries;
    QHash<QUuid, int> m_indexByID;
    QHash<QUuid, QUuid> m_shrinkByCleanup;
    std::optional<QString> m_loadProblem;
    std::optional<QString> m_saveProblem;
    bool m_readOnly = false;
    bool m_loading = false;
    bool m_savePending = false; // a change made while loading
    struct LoadSlot;
    std::shared_ptr<LoadSlot> m_loadSlot;
    std::int64_t m_version = 0;
    struct Written;
    std::shared_ptr<Written> m_written;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<SerialFileWriter> m_writer;
};

} // namespace vantrel
