#include "tools/auto_quit/core/auto_quit_log.h"

#include "kit/base/clock.h"
#include "kit/services/files/serial_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vantrel {

using Json = nlohmann::json;

namespace {

constexpr const char* kKinds[] = {"hidden", "hideNotConfirmed", "shownAgain", "quitRequested", "quit",
                                  "quitNotConfirmed", "quitAfterDelay", "skipped", "activityUnknown"};
// The log is small; a file far larger is not ours to read whole.
constexpr qint64 kMostBytes = 16 * 1024 * 1024;

std::optional<QString> text(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

std::optional<QDateTime> date(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number() || !std::isfinite(it->get<double>())) return std::nullopt;
    return fromReferenceSeconds(it->get<double>());
}

std::optional<AutoQuitEvent> decodeEvent(const Json& o) {
    if (!o.is_object()) return std::nullopt;
    const auto id = text(o, "id");
    const auto when = date(o, "date");
    const auto bundleID = text(o, "bundleID");
    const auto appName = text(o, "appName");
    const auto kindText = text(o, "kind");
    const auto reason = text(o, "reason");
    if (!id || id->size() != 36 || (QUuid::fromString(*id).isNull() && *id != QStringLiteral("00000000-0000-0000-0000-000000000000")) || !when || !bundleID || !appName || !kindText || !reason) return std::nullopt;
    const auto kind = eventKind(*kindText);
    if (!kind) return std::nullopt;
    AutoQuitEvent e{id->toUpper(), *when, *bundleID, *appName, *kind, *reason, std::nullopt, date(o, "launchDate")};
    if (auto pid = o.find("pid"); pid != o.end() && pid->is_number_integer()) e.pid = pid->get<std::int32_t>();
    return e;
}

} // namespace

QString rawValue(AutoQuitEvent::Kind kind) { return QString::fromLatin1(kKinds[int(kind)]); }

std::optional<AutoQuitEvent::Kind> eventKind(const QString& raw) {
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        if (raw == QLatin1String(kKinds[i])) return AutoQuitEvent::Kind(i);
    return std::nullopt;
}

AutoQuitLog::AutoQuitLog(QString folder) : m_folder(std::move(folder)), m_writer(std::make_unique<SerialFileWriter>()) {}

AutoQuitLog::~AutoQuitLog() = default;

QString AutoQuitLog::filePath() const { return m_folder + QLatin1Char('/') + QLatin1String(kFileName); }

void AutoQuitLog::load() {
    events.clear();
    QFile file(filePath());
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > kMostBytes) return;
    if (!file.open(QIODevice::ReadOnly)) return;
    events = decode(file.read(kMostBytes));
}

void AutoQuitLog::append(AutoQuitEvent event) {
    events.insert(events.begin(), std::move(event));
    if (events.size() > kLimit) events.resize(kLimit);
    save();
}

// A snapshot of the entries is cheap (shared strings); encoding 200 of them is
// not, so that happens on the writer's thread.
void AutoQuitLog::save() {
    m_writer->writeEncoding([snapshot = events] { return encode(snapshot); }, filePath());
}

void AutoQuitLog::clear() {
    events.clear();
    save();
}

void AutoQuitLog::waitForWrites() const { m_writer->waitForIdle(); }

std::vector<AutoQuitEvent> AutoQuitLog::decode(const QByteArray& bytes, bool* readable) {
    std::vector<AutoQuitEvent> out;
    const Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (readable) *readable = !root.is_discarded() && root.is_array();
    if (root.is_discarded() || !root.is_array()) return out;
    // A bad entry (or a kind this version doesn't know) is dropped; the rest stay.
    for (const Json& entry : root)
        if (auto e = decodeEvent(entry)) out.push_back(std::move(*e));
    return out;
}

QByteArray AutoQuitLog::encode(const std::vector<AutoQuitEvent>& events) {
    Json list = Json::array();
    for (const auto& e : events) {
        Json o{{"id", e.id.toStdString()},
               {"date", toReferenceSeconds(e.date)},
               {"bundleID", e.bundleID.toStdString()},
               {"appName", e.appName.toStdString()},
               {"kind", rawValue(e.kind).toStdString()},
               {"reason", e.reason.toStdString()}};
        if (e.pid) o["pid"] = *e.pid;
        if (e.launchDate) o["launchDate"] = toReferenceSeconds(*e.launchDate);
        list.push_back(std::move(o));
    }
    try {
        return QByteArray::fromStdString(list.dump());
    } catch (const Json::exception&) {
        return {};
    }
}

} // namespace vantrel
