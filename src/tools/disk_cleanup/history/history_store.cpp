#include "tools/disk_cleanup/history/history_store.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"
#include "kit/services/files/serial_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <algorithm>
#include <atomic>
#include <mutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

const QString kCouldntOpen =
    QStringLiteral("Vantrel couldn't open its History file, so new cleanups won't be saved there until it can. ");
const QString kCouldntSave = QStringLiteral("Vantrel couldn't save its History, so Undo may not be available after a restart. ");

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The whole file when it is a regular file under the limit, opened without
// blocking; the error text otherwise. Missing: none and no error.
struct Read {
    std::optional<QByteArray> bytes;
    std::optional<QString> error;
};
Read readFile(const QString& path, qint64 limit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        return {std::nullopt, errnoText(errno)};
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return {std::nullopt, QStringLiteral("It isn't a file Vantrel can read.")};
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return {std::nullopt, errnoText(error)};
        }
        if (n == 0) break;
        bytes.append(buffer, int(n));
    }
    ::close(fd);
    return {bytes, std::nullopt};
}

// A new file with exactly these bytes; never replaces anything.
std::optional<QString> writeNewFile(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errnoText(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(QFile::encodeName(path).constData());
            return errnoText(error);
        }
        done += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return errnoText(errno);
    return std::nullopt;
}

std::optional<QString> writeFile(const QString& path, const std::vector<HistoryEntry>& entries) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return QStringLiteral("The folder %1 couldn't be made.").arg(folder);
    const QByteArray bytes = encodeHistory(entries);
    if (bytes.isEmpty()) return QStringLiteral("The History couldn't be encoded.");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

bool counted(const HistoryEntry& e) { return e.state != HistoryEntry::State::undone; }

} // namespace

// The highest version the writer has put on disk; only the writer touches it.
struct HistoryStore::Written {
    std::atomic<std::int64_t> version{0};
};

// What reading the file gave: the entries that read, and whether this run
// may write the file.
struct HistoryStore::Loaded {
    std::vector<HistoryEntry> entries;
    std::optional<QString> problem;
    bool readOnly = false;
};

// A background load's result, handed from the writer to the main thread.
struct HistoryStore::LoadSlot {
    std::mutex mutex;
    std::optional<Loaded> result;
};

namespace {

// Reads the file; a damaged one is copied aside unchanged before any of it is
// dropped. `epoch` names the copy.
HistoryStore::Loaded readHistory(const QString& filePath, qint64 epoch);

} // namespace

WeekCalendar WeekCalendar::current() { return {QLocale::system().firstDayOfWeek(), QTimeZone::systemTimeZone()}; }

QDateTime WeekCalendar::startOfDay(const QDateTime& at) const { return at.toTimeZone(zone).date().startOfDay(zone); }

QDateTime WeekCalendar::startOfWeek(const QDateTime& at) const {
    const QDate day = at.toTimeZone(zone).date();
    const int back = (day.dayOfWeek() - int(firstDay) + 7) % 7;
    return day.addDays(-back).startOfDay(zone);
}

std::int64_t HistoryDay::bytes() const {
    std::int64_t sum = 0;
    for (const HistoryEntry& e : entries)
        if (counted(e)) sum += e.bytes;
    return sum;
}

QString HistoryDay::title(const QDateTime& now, const WeekCalendar& calendar) const {
    const QDate day = date.toTimeZone(calendar.zone).date();
    const QDate today = now.toTimeZone(calendar.zone).date();
    if (day == today) return QStringLiteral("Today");
    if (day == today.addDays(-1)) return QStringLiteral("Yesterday");
    const QLocale locale;
    const QString shortForm = locale.dateFormat(QLocale::ShortFormat);
    const bool monthFirst = shortForm.indexOf(QLatin1Char('M')) < shortForm.indexOf(QLatin1Char('d'));
    return locale.toString(day, monthFirst ? QStringLiteral("ddd, MMM d") : QStringLiteral("ddd, d MMM"));
}

QString WeekTotal::id() const {
    QString seconds = QString::number(double(week.toMSecsSinceEpoch()) / 1000.0, 'f', QLocale::FloatingPointShortest);
    if (!seconds.contains(QLatin1Char('.'))) seconds += QStringLiteral(".0");
    return seconds + QLatin1Char('-') + QLatin1String(kindName(kind));
}

HistoryStore::HistoryStore(QString filePath, MainLoop& loop, Options options, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_loop(loop), m_options(std::move(options)),
      m_written(std::make_shared<Written>()), m_writer(std::make_unique<SerialFileWriter>()) {
    const qint64 epoch = now().toSecsSinceEpoch();
    if (!m_options.loadInBackground) {
        applyLoaded(readHistory(m_filePath, epoch));
        return;
    }
    m_loading = true;
    m_loadSlot = std::make_shared<LoadSlot>();
    // The writer is serial: every later write runs after this read.
    std::weak_ptr<bool> alive = m_alive;
    m_writer->run([slot = m_loadSlot, path = m_filePath, epoch, loop = &m_loop, alive, this] {
        Loaded result = readHistory(path, epoch);
        {
            std::lock_guard lock(slot->mutex);
            slot->result = std::move(result);
        }
        loop->post([alive, this] {
            if (!alive.expired()) takeBackgroundLoad();
        });
    });
}

HistoryStore::~HistoryStore() {
    m_alive.reset();
    // Queued writes post their results to the loop: they finish while it is there.
    m_writer->waitForIdle();
}

QString HistoryStore::defaultFilePath(const QString& applicationSupport) {
    if (qEnvironmentVariable("XCODE_RUNNING_FOR_PREVIEWS") == QLatin1String("1"))
        return QDir(QDir::tempPath()).filePath(QStringLiteral("Vantrel-preview-history.json"));
    return QDir(applicationSupport).filePath(QStringLiteral("history.json"));
}

QDateTime HistoryStore::now() const { return m_options.now ? m_options.now() : m_loop.clock().now(); }

namespace {

HistoryStore::Loaded readHistory(const QString& filePath, qint64 epoch) {
    HistoryStore::Loaded loaded;
    const Read read = readFile(filePath, HistoryStore::kMaxFileBytes);
    if (read.error) {
        loaded.readOnly = true;
        loaded.problem = kCouldntOpen + *read.error;
        return loaded;
    }
    if (!read.bytes) return loaded;
    DecodedHistory decoded = decodeHistory(*read.bytes);
    loaded.entries = std::move(decoded.entries);
    if (decoded.wholeArrayRead) return loaded;
    const QString copyName = QStringLiteral("history-unreadable-%1.json").arg(epoch);
    const QString copy = QFileInfo(filePath).dir().filePath(copyName);
    if (const auto error = writeNewFile(copy, *read.bytes)) {
        // Without a copy the damaged file must survive: keep what reads, write nothing.
        loaded.readOnly = true;
        loaded.problem = kCouldntOpen + *error;
        return loaded;
    }
    const int dropped = decoded.elements - int(loaded.entries.size());
    if (decoded.elements > 0)
        loaded.problem = (dropped == 1 ? QStringLiteral("1 History entry") : QString::number(dropped) + QStringLiteral(" History entries")) +
                         QStringLiteral(" couldn't be read. The original file was saved as ") + copyName + QStringLiteral(".");
    else
        loaded.problem = QStringLiteral("Vantrel couldn't read its History file. A copy was saved as ") + copyName + QStringLiteral(".");
    return loaded;
}

} // namespace

void HistoryStore::applyLoaded(Loaded result) {
    m_loading = false;
    // Entries added while the file was read are newer than all of it.
    std::vector<HistoryEntry> added = std::move(m_entries);
    m_entries = std::move(result.entries);
    m_entries.insert(m_entries.begin(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    m_loadProblem = std::move(result.problem);
    m_readOnly = result.readOnly;
    reindex();
}

void HistoryStore::takeBackgroundLoad() {
    if (!m_loading) return;
    std::optional<Loaded> result;
    {
        std::lock_guard lock(m_loadSlot->mutex);
        result.swap(m_loadSlot->result);
    }
    if (!result) return;
    const bool dirty = m_savePending;
    m_savePending = false;
    applyLoaded(std::move(*result));
    Q_EMIT changed();
    Q_EMIT loaded();
    if (dirty) save();
}

void HistoryStore::reindex() {
    m_indexByID.clear();
    m_shrinkByCleanup.clear();
    for (int i = 0; i < int(m_entries.size()); ++i) {
        const HistoryEntry& e = m_entries[std::size_t(i)];
        if (!m_indexByID.contains(e.id)) m_indexByID.insert(e.id, i);
        if (e.kind == HistoryEntry::Kind::shrink && e.cleanupIDs)
            for (const QUuid& cleanup : *e.cleanupIDs) m_shrinkByCleanup.insert(cleanup, e.id);
    }
}

void HistoryStore::save() {
    // Until the file is read, a write would replace it with only the new entries.
    if (m_loading) {
        m_savePending = true;
        return;
    }
    if (m_readOnly) return;
    const std::int64_t version = ++m_version;
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    m_writer->run([snapshot = m_entries, version, written = m_written, path = m_filePath, before = m_options.beforeWrite, alive, loop,
                   this] {
        if (before) before();
        std::optional<QString> error;
        // A snapshot behind one already written is dropped, never written over it.
        if (version > written->version.load()) {
            written->version = version;
            error = writeFile(path, snapshot);
        }
        loop->post([alive, error, this] {
            if (alive.expired()) return;
            const std::optional<QString> problem = error ? std::optional(kCouldntSave + *error) : std::nullopt;
            if (problem == m_saveProblem) return;
            m_saveProblem = problem;
            Q_EMIT changed();
        });
    });
}

void HistoryStore::setEntries(std::vector<HistoryEntry> entries) {
    if (entries == m_entries) return;
    m_entries = std::move(entries);
    reindex();
    Q_EMIT changed();
}

void HistoryStore::add(HistoryEntry entry) {
    m_entries.insert(m_entries.begin(), std::move(entry));
    reindex();
    Q_EMIT changed();
    save();
}

void HistoryStore::update(const HistoryEntry& entry) {
    const auto it = m_indexByID.constFind(entry.id);
    if (it == m_indexByID.constEnd()) return;
    m_entries[std::size_t(*it)] = entry;
    reindex();
    Q_EMIT changed();
    save();
}

std::optional<HistoryEntry> HistoryStore::entry(const QUuid& id) const {
    const auto it = m_indexByID.constFind(id);
    if (it == m_indexByID.constEnd()) return std::nullopt;
    return m_entries[std::size_t(*it)];
}

std::optional<HistoryEntry> HistoryStore::shrinkEntry(const QUuid& cleanupID) const {
    const auto it = m_shrinkByCleanup.constFind(cleanupID);
    return it == m_shrinkByCleanup.constEnd() ? std::nullopt : entry(*it);
}

void HistoryStore::linkCleanup(const QUuid& cleanupID, const QSet<QUrl>& shrinkOriginals) {
    if (shrinkOriginals.isEmpty() || m_entries.empty()) return;
    bool changedAny = false;
    for (HistoryEntry& e : m_entries) {
        if (e.kind != HistoryEntry::Kind::shrink || !e.shrunk) continue;
        const bool touches = std::any_of(e.shrunk->begin(), e.shrunk->end(),
                                         [&](const HistoryEntry::ShrunkFile& f) { return shrinkOriginals.contains(f.original); });
        if (!touches) continue;
        if (!e.cleanupIDs) e.cleanupIDs.emplace();
        e.cleanupIDs->push_back(cleanupID);
        changedAny = true;
    }
    if (!changedAny) return;
    reindex();
    Q_EMIT changed();
    save();
}

std::int64_t HistoryStore::copyBytes(const HistoryEntry& entry, const std::vector<TrashedItem>& emptied) const {
    std::vector<HistoryEntry::ShrunkFile> files = entry.shrunk.value_or(std::vector<HistoryEntry::ShrunkFile>{});
    if (const auto linked = shrinkEntry(entry.id); linked && linked->shrunk)
        files.insert(files.end(), linked->shrunk->begin(), linked->shrunk->end());
    std::int64_t sum = 0;
    for (const TrashedItem& item : emptied) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.original == item.originalURL; });
        if (it != files.end()) sum += it->afterBytes;
    }
    return sum;
}

std::int64_t HistoryStore::netFreedBytes() const {
    std::int64_t sum = 0;
    for (const HistoryEntry& e : m_entries) {
        const std::int64_t net = e.freedBytes.value_or(0) - e.copyBytes.value_or(0);
        if (net > 0) sum += net;
    }
    return sum;
}

std::int64_t HistoryStore::bytesInTrash() const {
    std::int64_t sum = 0;
    for (const HistoryEntry& e : m_entries)
        if (e.state == HistoryEntry::State::inTrash)
            for (const TrashedItem& item : e.items) sum += item.bytes;
    return sum;
}

std::vector<HistoryEntry> HistoryStore::countedEntries() const {
    std::vector<HistoryEntry> result;
    std::copy_if(m_entries.begin(), m_entries.end(), std::back_inserter(result), counted);
    return result;
}

std::vector<HistoryDay> HistoryStore::days() const {
    std::map<QDateTime, HistoryDay> byDay;
    for (const HistoryEntry& e : m_entries) {
        const QDateTime start = m_options.calendar.startOfDay(e.date);
        HistoryDay& day = byDay[start];
        day.date = start;
        day.entries.push_back(e);
    }
    std::vector<HistoryDay> result;
    for (auto it = byDay.rbegin(); it != byDay.rend(); ++it) {
        std::stable_sort(it->second.entries.begin(), it->second.entries.end(),
                         [](const HistoryEntry& a, const HistoryEntry& b) { return a.date > b.date; });
        result.push_back(std::move(it->second));
    }
    return result;
}

std::vector<WeekTotal> HistoryStore::weekTotals(int weeks, const WeekCalendar& calendar) const {
    std::vector<WeekTotal> rows;
    if (weeks <= 0) return rows;
    const QDateTime thisWeek = calendar.startOfWeek(now());
    std::vector<QDateTime> starts;
    const QDate thisWeekDay = thisWeek.toTimeZone(calendar.zone).date();
    for (int k = -(weeks - 1); k <= 0; ++k) starts.push_back(thisWeekDay.addDays(7 * k).startOfDay(calendar.zone));
    std::map<std::pair<QDateTime, int>, std::int64_t> totals;
    for (const HistoryEntry& e : m_entries) {
        if (!counted(e) || e.date < starts.front()) continue;
        totals[{calendar.startOfWeek(e.date), int(e.kind)}] += e.bytes;
    }
    for (const QDateTime& start : starts)
        for (HistoryEntry::Kind kind : kChartOrder) {
            const auto it = totals.find({start, int(kind)});
            rows.push_back({start, kind, it == totals.end() ? 0 : it->second, start == thisWeek});
        }
    return rows;
}

std::int64_t HistoryStore::bytes(const std::set<HistoryEntry::Kind>& kinds) const {
    std::int64_t sum = 0;
    for (const HistoryEntry& e : m_entries)
        if (counted(e) && kinds.count(e.kind)) sum += e.bytes;
    return sum;
}

std::int64_t HistoryStore::bytesSince(const QDateTime& since) const {
    std::int64_t sum = 0;
    for (const HistoryEntry& e : m_entries)
        if (counted(e) && e.date >= since) sum += e.bytes;
    return sum;
}

int HistoryStore::entryCount(const std::set<HistoryEntry::Kind>& kinds) const {
    return int(std::count_if(m_entries.begin(), m_entries.end(), [&](const HistoryEntry& e) { return counted(e) && kinds.count(e.kind); }));
}

int HistoryStore::removedAppCount() const {
    int count = 0;
    for (const HistoryEntry& e : m_entries)
        if (counted(e) && e.kind == HistoryEntry::Kind::uninstall) count += e.appNames && !e.appNames->isEmpty() ? int(e.appNames->size()) : 1;
    return count;
}

int HistoryStore::shrunkFileCount() const {
    int count = 0;
    for (const HistoryEntry& e : m_entries)
        if (counted(e) && e.shrunk) count += int(e.shrunk->size());
    return count;
}

void HistoryStore::flushAtQuit() {
    if (m_loading) {
        m_writer->waitForIdle();
        takeBackgroundLoad();
    }
    if (m_readOnly) return;
    save();
    m_writer->waitForIdle();
}

void HistoryStore::flush() { m_writer->waitForIdle(); }

} // namespace vantrel
