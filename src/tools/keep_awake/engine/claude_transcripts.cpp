#include "tools/keep_awake/engine/claude_transcripts.h"

#include "kit/base/checked_file.h"
#include "kit/base/json.h"
#include "platform/core/folder_events.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>
#include <QUuid>

namespace vantrel {

using json::Json;

namespace ClaudeTranscripts {

std::optional<Status> status(const QByteArray& bytes, std::int32_t pid) {
    std::optional<Json> parsed;
    try {
        parsed = Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    if (!parsed || !parsed->is_object() || parsed->empty()) return std::nullopt;
    const Json& o = *parsed;
    if (auto p = o.find("pid"); p != o.end() && p->is_number_integer() && p->get<std::int64_t>() != pid) return std::nullopt;
    auto statusIt = o.find("status");
    if (statusIt == o.end() || !statusIt->is_string()) return std::nullopt;
    const QString value = QString::fromStdString(statusIt->get<std::string>());
    Status s;
    if (auto at = o.find("statusUpdatedAt"); at != o.end() && at->is_number())
        s.since = QDateTime::fromMSecsSinceEpoch(qint64(at->get<double>()), Qt::UTC);
    if (value == QLatin1String("waiting")) {
        QString waiting;
        s.waitingFor = json::read(o, "waitingFor", waiting) && !waiting.isEmpty() ? waiting : QStringLiteral("input");
    }
    QString text;
    if (json::read(o, "sessionId", text) && !QUuid::fromString(text).isNull() &&
        (text.size() == 36 || text.size() == 38))
        s.sessionID = text;
    s.isBusy = value == QLatin1String("busy");
    if (json::read(o, "name", text)) s.name = text;
    if (json::read(o, "entrypoint", text)) s.entrypoint = text;
    return s;
}

std::optional<Status> readSessionFile(const QString& home, std::int32_t pid) {
    const QString path = home + QStringLiteral("/.claude/sessions/") + QString::number(pid) + QStringLiteral(".json");
    auto bytes = readOutsideFile(path, kSmallFileLimit - 1);
    if (!bytes) return std::nullopt;
    return status(bytes.value(), pid);
}

QString projectFolderName(const QString& folder) {
    QString out;
    out.reserve(folder.size());
    for (QChar c : folder) out += c.isLetterOrNumber() ? c : QLatin1Char('-');
    return out;
}

std::optional<bool> isWorking(const QString& home, const QString& folder, const QDateTime& now) {
    const QDir project(home + QStringLiteral("/.claude/projects/") + projectFolderName(folder));
    if (!project.exists()) return std::nullopt;
    const QFileInfoList entries = project.entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files | QDir::NoDotAndDotDot);
    bool sawFalse = false;
    for (const QFileInfo& entry : entries) {
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || double(modified.msecsTo(now)) / 1000.0 >= kRecentSeconds) continue;
        const std::optional<bool> answer = isWorkingTranscript(entry.filePath());
        if (answer == true) return true;
        if (answer == false) sawFalse = true;
    }
    if (sawFalse) return false;
    return std::nullopt;
}

std::optional<bool> isWorkingTranscript(const QString& path) {
    // Regular files only, read without blocking: a FIFO in its place can't stall a scan.
    auto tail = readOutsideFileTail(path, kTranscriptTail);
    if (!tail || tail.value().isEmpty()) return std::nullopt;
    const QList<QByteArray> lines = tail.value().split('\n');
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->isEmpty()) continue;
        Json record;
        try {
            record = Json::parse(it->constBegin(), it->constEnd());
        } catch (const nlohmann::json::exception&) {
            continue;
        }
        if (!record.is_object()) continue;
        QString type;
        if (!json::read(record, "type", type)) continue;
        if (type == QLatin1String("assistant")) {
            auto message = record.find("message");
            if (message == record.end() || !message->is_object()) return true;
            QString stop;
            if (!json::read(*message, "stop_reason", stop)) return true;
            for (const char* ending : {"end_turn", "stop_sequence", "max_tokens", "refusal"})
                if (stop == QLatin1String(ending)) return false;
            return true;
        }
        if (type == QLatin1String("user")) {
            auto message = record.find("message");
            if (message == record.end() || !message->is_object()) return true;
            auto content = message->find("content");
            if (content == message->end() || !content->is_array()) return true;
            QString joined;
            for (const Json& part : *content) {
                if (!part.is_object()) continue;
                QString text;
                if (json::read(part, "text", text)) joined += text;
            }
            return !joined.contains(QLatin1String("[Request interrupted"));
        }
    }
    return std::nullopt;
}

} // namespace ClaudeTranscripts

ClaudeSessionsWatcher::ClaudeSessionsWatcher(QString home) : m_home(std::move(home)) {}
ClaudeSessionsWatcher::~ClaudeSessionsWatcher() = default;

bool ClaudeSessionsWatcher::isRunning() const { return m_events && m_events->isRunning(); }

bool ClaudeSessionsWatcher::matters(const QStringList& names) {
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".json"))) return true;
    return false;
}

void ClaudeSessionsWatcher::start() {
    if (isRunning() || m_home.isEmpty()) return;
    auto events = std::make_unique<FolderEvents>();
    const bool started = events->start(m_home + QStringLiteral("/.claude/sessions"), [this](const QStringList& names) {
        if (matters(names) && onChange) onChange();
    });
    if (started) m_events = std::move(events);
}

} // namespace vantrel
