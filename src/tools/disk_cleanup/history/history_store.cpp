#include "tools/disk_cleanup/history/history_store.h"

#include "kit/services/files/serial_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

using Json = nlohmann::json;

const char* const kKinds[] = {"cleanup", "uninstall", "duplicateRemoval", "shrink", "packageRemoval"};
const char* const kStates[] = {"inTrash", "undone", "emptied", "kept"};
const char* const kSources[] = {"home", "explore", "duplicates", "apps", "backgroundItems", "packages", "shrink", "health", "history"};

template <std::size_t N>
std::optional<int> indexOf(const char* const (&names)[N], const std::string& value) {
    for (std::size_t i = 0; i < N; ++i)
        if (value == names[i]) return int(i);
    return std::nullopt;
}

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
        return {std::nullopt, QString::fromLocal8Bit(std::strerror(errno))};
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
            return {std::nullopt, QString::fromLocal8Bit(std::strerror(error))};
        }
        if (n == 0) break;
        bytes.append(buffer, int(n));
    }
    ::close(fd);
    return {bytes, std::nullopt};
}

std::optional<QUrl> urlOf(const Json& j, const char* key) {
    if (!j.contains(key) || !j.at(key).is_string()) return std::nullopt;
    const QUrl url(QString::fromStdString(j.at(key).get<std::string>()), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
    return url;
}

Json encode(const TrashedItem& item) {
    Json j = {{"originalURL", item.originalURL.toString(QUrl::FullyEncoded).toStdString()},
              {"trashedURL", item.trashedURL.toString(QUrl::FullyEncoded).toStdString()},
              {"bytes", item.bytes},
              {"source", item.source.toStdString()},
              {"group", item.group.toStdString()}};
    if (item.identity) j["identity"] = *item.identity;
    return j;
}

std::optional<TrashedItem> decodeItem(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    TrashedItem item;
    const auto original = urlOf(j, "originalURL");
    const auto trashed = urlOf(j, "trashedURL");
    if (!original || !trashed) return std::nullopt;
    if (!j.contains("bytes") || !j.at("bytes").is_number_integer()) return std::nullopt;
    if (!j.contains("source") || !j.at("source").is_string() || !indexOf(kSources, j.at("source").get<std::string>()))
        return std::nullopt;
    if (!j.contains("group") || !j.at("group").is_string()) return std::nullopt;
    item.originalURL = *original;
    item.trashedURL = *trashed;
    item.bytes = j.at("bytes").get<std::int64_t>();
    item.source = QString::fromStdString(j.at("source").get<std::string>());
    item.group = QString::fromStdString(j.at("group").get<std::string>());
    if (j.contains("identity")) {
        try {
            item.identity = j.at("identity").get<FileIdentity>();
        } catch (...) {
            return std::nullopt;
        }
    }
    return item;
}

Json encode(const HistoryEntry& e) {
    Json items = Json::array();
    for (const TrashedItem& item : e.items) items.push_back(encode(item));
    Json j = {{"id", e.id.toString(QUuid::WithoutBraces).toUpper().toStdString()},
              {"date", e.date.toUTC().toString(Qt::ISODate).toStdString()},
              {"kind", kKinds[int(e.kind)]},
              {"bytes", e.bytes},
              {"items", std::move(items)},
              {"state", kStates[int(e.state)]}};
    if (e.freedBytes) j["freedBytes"] = *e.freedBytes;
    if (e.summary) {
        Json summary = Json::array();
        for (const auto& g : *e.summary) summary.push_back({{"name", g.name.toStdString()}, {"bytes", g.bytes}});
        j["summary"] = std::move(summary);
    }
    return j;
}

std::optional<HistoryEntry> decodeEntry(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    HistoryEntry e;
    for (const char* key : {"id", "date", "kind", "state"})
        if (!j.contains(key) || !j.at(key).is_string()) return std::nullopt;
    e.id = QUuid::fromString(QString::fromStdString(j.at("id").get<std::string>()));
    if (e.id.isNull()) return std::nullopt;
    e.date = QDateTime::fromString(QString::fromStdString(j.at("date").get<std::string>()), Qt::ISODate);
    if (!e.date.isValid()) return std::nullopt;
    const auto kind = indexOf(kKinds, j.at("kind").get<std::string>());
    const auto state = indexOf(kStates, j.at("state").get<std::string>());
    if (!kind || !state) return std::nullopt;
    e.kind = HistoryEntry::Kind(*kind);
    e.state = HistoryEntry::State(*state);
    if (!j.contains("bytes") || !j.at("bytes").is_number_integer()) return std::nullopt;
    e.bytes = j.at("bytes").get<std::int64_t>();
    if (!j.contains("items") || !j.at("items").is_array()) return std::nullopt;
    for (const Json& each : j.at("items")) {
        auto item = decodeItem(each);
        if (!item) return std::nullopt;
        e.items.push_back(std::move(*item));
    }
    if (j.contains("freedBytes")) {
        if (!j.at("freedBytes").is_number_integer()) return std::nullopt;
        e.freedBytes = j.at("freedBytes").get<std::int64_t>();
    }
    if (j.contains("summary")) {
        if (!j.at("summary").is_array()) return std::nullopt;
        std::vector<HistoryEntry::GroupTotal> summary;
        for (const Json& g : j.at("summary")) {
            if (!g.is_object() || !g.contains("name") || !g.at("name").is_string() || !g.contains("bytes") ||
                !g.at("bytes").is_number_integer())
                return std::nullopt;
            summary.push_back({QString::fromStdString(g.at("name").get<std::string>()), g.at("bytes").get<std::int64_t>()});
        }
        e.summary = std::move(summary);
    }
    return e;
}

} // namespace

HistoryEntry HistoryEntry::fromMoved(const std::vector<TrashedItem>& moved, const QDateTime& now) {
    HistoryEntry e;
    e.id = QUuid::createUuid();
    e.date = now;
    bool allApps = !moved.empty(), anyApp = false, allDuplicates = !moved.empty();
    std::vector<GroupTotal> groups;
    for (const TrashedItem& item : moved) {
        e.bytes += item.bytes;
        allApps = allApps && item.source == QLatin1String("apps");
        anyApp = anyApp || item.originalURL.path().endsWith(QLatin1String(".app"));
        allDuplicates = allDuplicates && item.source == QLatin1String("duplicates");
        auto it = std::find_if(groups.begin(), groups.end(), [&](const GroupTotal& g) { return g.name == item.group; });
        if (it == groups.end())
            groups.push_back({item.group, item.bytes});
        else
            it->bytes += item.bytes;
    }
    e.kind = allApps && anyApp ? Kind::uninstall : allDuplicates ? Kind::duplicateRemoval : Kind::cleanup;
    std::stable_sort(groups.begin(), groups.end(), [](const GroupTotal& a, const GroupTotal& b) { return a.bytes > b.bytes; });
    e.summary = std::move(groups);
    e.items = moved;
    e.state = State::inTrash;
    return e;
}

HistoryStore::HistoryStore(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_writer(std::make_unique<SerialFileWriter>()) {
    load();
}

HistoryStore::~HistoryStore() = default;

QString HistoryStore::defaultFilePath(const QString& applicationSupport) {
    return QDir(applicationSupport).filePath(QStringLiteral("history.json"));
}

void HistoryStore::load() {
    const Read read = readFile(m_filePath, kMaxFileBytes);
    if (read.error) {
        m_readOnly = true;
        m_loadProblem = QStringLiteral("Vantrel couldn't open its History file, so new cleanups won't be saved there until it can. ") +
                        *read.error;
        return;
    }
    if (!read.bytes) return;
    const Json doc = Json::parse(read.bytes->constData(), read.bytes->constData() + read.bytes->size(), nullptr, false);
    int elements = 0, dropped = 0;
    if (doc.is_array()) {
        for (const Json& element : doc) {
            ++elements;
            if (auto e = decodeEntry(element))
                m_entries.push_back(std::move(*e));
            else
                ++dropped;
        }
        if (dropped == 0) return;
    }
    const QString copyName = QStringLiteral("history-unreadable-%1.json").arg(QDateTime::currentSecsSinceEpoch());
    const QString copy = QFileInfo(m_filePath).dir().filePath(copyName);
    if (!QFile::copy(m_filePath, copy)) {
        // Without a copy the damaged file is never replaced this run.
        m_readOnly = true;
        m_loadProblem = QStringLiteral("Vantrel couldn't open its History file, so new cleanups won't be saved there until it can. ") +
                        QStringLiteral("A copy of it couldn't be made.");
        return;
    }
    if (elements > 0)
        m_loadProblem = (dropped == 1 ? QStringLiteral("1 History entry") : QString::number(dropped) + QStringLiteral(" History entries")) +
                        QStringLiteral(" couldn't be read. The original file was saved as ") + copyName + QStringLiteral(".");
    else
        m_loadProblem = QStringLiteral("Vantrel couldn't read its History file. A copy was saved as ") + copyName + QStringLiteral(".");
}

void HistoryStore::save() {
    if (m_readOnly) return;
    Json array = Json::array();
    for (const HistoryEntry& e : m_entries) array.push_back(encode(e));
    // One serial writer: the newest list is always the last on disk.
    m_writer->write(array, m_filePath);
}

void HistoryStore::add(HistoryEntry entry) {
    m_entries.insert(m_entries.begin(), std::move(entry));
    Q_EMIT changed();
    save();
}

void HistoryStore::update(const HistoryEntry& entry) {
    for (HistoryEntry& e : m_entries) {
        if (e.id != entry.id) continue;
        e = entry;
        Q_EMIT changed();
        save();
        return;
    }
}

std::optional<HistoryEntry> HistoryStore::entry(const QUuid& id) const {
    for (const HistoryEntry& e : m_entries)
        if (e.id == id) return e;
    return std::nullopt;
}

std::int64_t HistoryStore::bytesInTrash() const {
    std::int64_t sum = 0;
    for (const HistoryEntry& e : m_entries)
        if (e.state == HistoryEntry::State::inTrash)
            for (const TrashedItem& item : e.items) sum += item.bytes;
    return sum;
}

void HistoryStore::flush() { m_writer->waitForIdle(); }

} // namespace vantrel
