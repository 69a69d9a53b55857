#include "tools/disk_cleanup/history/scan_log.h"

#include "kit/services/files/serial_file_writer.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// The whole file, when it is a regular file under the limit; opened without
// blocking so a FIFO placed there cannot hang the app.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.append(buffer, int(n));
        if (bytes.size() > limit) {
            ::close(fd);
            return std::nullopt;
        }
    }
    ::close(fd);
    return bytes;
}

QString isoDate(const QDateTime& date) { return date.toUTC().toString(Qt::ISODate); }

std::optional<ScanRecord> decode(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    static const char* const kIntegers[] = {"filesScanned", "used", "apps", "media", "developer", "aiModels", "junk"};
    for (const char* key : kIntegers)
        if (!j.contains(key) || !j.at(key).is_number_integer()) return std::nullopt;
    if (!j.contains("seconds") || !j.at("seconds").is_number()) return std::nullopt;
    if (!j.contains("date") || !j.at("date").is_string()) return std::nullopt;
    ScanRecord r;
    r.date = QDateTime::fromString(QString::fromStdString(j.at("date").get<std::string>()), Qt::ISODate);
    if (!r.date.isValid()) return std::nullopt;
    r.date = r.date.toUTC();
    r.filesScanned = j.at("filesScanned").get<std::int64_t>();
    r.seconds = j.at("seconds").get<double>();
    r.used = j.at("used").get<std::int64_t>();
    r.apps = j.at("apps").get<std::int64_t>();
    r.media = j.at("media").get<std::int64_t>();
    r.developer = j.at("developer").get<std::int64_t>();
    r.aiModels = j.at("aiModels").get<std::int64_t>();
    r.junk = j.at("junk").get<std::int64_t>();
    return r;
}

nlohmann::json encode(const ScanRecord& r) {
    return {{"date", isoDate(r.date).toStdString()},
            {"filesScanned", r.filesScanned},
            {"seconds", r.seconds},
            {"used", r.used},
            {"apps", r.apps},
            {"media", r.media},
            {"developer", r.developer},
            {"aiModels", r.aiModels},
            {"junk", r.junk}};
}

} // namespace

std::vector<std::pair<QString, std::int64_t>> ScanRecord::groups() const {
    return {{QStringLiteral("Apps"), apps},
            {QStringLiteral("Media"), media},
            {QStringLiteral("Developer"), developer},
            {QStringLiteral("AI models"), aiModels},
            {QStringLiteral("Junk"), junk},
            {QStringLiteral("Other"), std::max<std::int64_t>(0, used - apps - media - developer - aiModels - junk)}};
}

ScanLog::ScanLog(QString filePath, QObject* parent)
    : QObject(parent), m_filePath(std::move(filePath)), m_writer(std::make_unique<SerialFileWriter>()) {
    load();
}

ScanLog::~ScanLog() = default;

QString ScanLog::defaultFilePath(const QString& applicationSupport) {
    return QDir(applicationSupport).filePath(QStringLiteral("scans.json"));
}

void ScanLog::load() {
    QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink()) return;
    const auto bytes = readSmallFile(m_filePath, kMaxFileBytes);
    nlohmann::json doc;
    bool whole = false;
    if (bytes) {
        doc = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
        if (doc.is_array()) {
            whole = true;
            for (const nlohmann::json& element : doc) {
                if (auto r = decode(element))
                    m_records.push_back(*r);
                else
                    whole = false;
            }
        }
    }
    if (whole) return;
    // Part or all of it can't be read: keep the file as it is beside it
    // before anything may overwrite it.
    const QString aside = QFileInfo(m_filePath).dir().filePath(
        QStringLiteral("scans-unreadable-%1.json").arg(QDateTime::currentSecsSinceEpoch()));
    if (bytes && QFile::copy(m_filePath, aside))
        m_setAside = aside;
    else
        m_readOnly = true;
    if (int(m_records.size()) > kLimit) m_records.erase(m_records.begin(), m_records.end() - kLimit);
}

void ScanLog::record(const ScanResult& result, std::int64_t total, std::int64_t available) {
    ScanRecord r;
    r.date = result.date.toUTC();
    // The file keeps whole seconds; so does the record.
    r.date.setTime(QTime(r.date.time().hour(), r.date.time().minute(), r.date.time().second()));
    r.filesScanned = result.filesScanned;
    r.seconds = result.duration;
    r.used = std::max<std::int64_t>(0, total - available);
    r.apps = result.storage.apps;
    r.media = result.storage.media;
    r.developer = result.storage.developer;
    r.aiModels = result.storage.aiModels;
    r.junk = result.junkBytes();
    m_records.push_back(r);
    if (int(m_records.size()) > kLimit) m_records.erase(m_records.begin(), m_records.end() - kLimit);
    Q_EMIT changed();
    if (m_readOnly) return;
    nlohmann::json array = nlohmann::json::array();
    for (const ScanRecord& each : m_records) array.push_back(encode(each));
    // One serial writer: saves land in the order they were recorded.
    m_writer->write(array, m_filePath);
}

std::optional<std::pair<ScanRecord, ScanRecord>> ScanLog::comparison() const {
    if (m_records.empty()) return std::nullopt;
    const ScanRecord& latest = m_records.back();
    for (auto it = m_records.rbegin(); it != m_records.rend(); ++it)
        if (it->date.secsTo(latest.date) >= 518400) return std::pair{*it, latest};
    for (const ScanRecord& r : m_records)
        if (r.date.secsTo(latest.date) >= 86400) return std::pair{r, latest};
    return std::nullopt;
}

void ScanLog::waitForSaves() const { m_writer->waitForIdle(); }

} // namespace vantrel
