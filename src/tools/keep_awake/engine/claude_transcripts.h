#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class FolderEvents;

// Claude Code's own files about its sessions, read and never written:
// "<home>/.claude/sessions/<pid>.json" and the transcripts under
// "<home>/.claude/projects/<folder name>/*.jsonl".
namespace ClaudeTranscripts {

// Session files and lock files are small; anything larger is passed over.
inline constexpr qint64 kSmallFileLimit = 65536;
// Only the end of a transcript is read.
inline constexpr qint64 kTranscriptTail = 262144;
inline constexpr double kRecentSeconds = 600;

struct Status {
    bool isBusy = false;
    std::optional<QString> waitingFor;
    std::optional<QDateTime> since;
    std::optional<QString> name;
    std::optional<QString> sessionID;
    std::optional<QString> entrypoint;
    bool operator==(const Status&) const = default;
};

// One session file's bytes for a process; none when the file is refused.
std::optional<Status> status(const QByteArray& bytes, std::int32_t pid);
// Reads "<home>/.claude/sessions/<pid>.json" (regular files of at most
// 64 KiB only, without blocking) and decodes it.
std::optional<Status> readSessionFile(const QString& home, std::int32_t pid);

// "/Users/me/my_app.beta" → "-Users-me-my-app-beta".
QString projectFolderName(const QString& folder);
// What the recent transcripts of a working folder say; none: can't tell.
std::optional<bool> isWorking(const QString& home, const QString& folder, const QDateTime& now);
// What one transcript says; none: can't tell.
std::optional<bool> isWorkingTranscript(const QString& path);

} // namespace ClaudeTranscripts

// Watches "<home>/.claude/sessions" for changed session files.
class ClaudeSessionsWatcher {
public:
    explicit ClaudeSessionsWatcher(QString home);
    ~ClaudeSessionsWatcher();

    // Called on the main thread after a ".json" entry changed, once per batch.
    std::function<void()> onChange;
    // Starts once the folder exists; safe to call again and again.
    void start();
    bool isRunning() const;
    // Whether a batch of changed names calls onChange.
    static bool matters(const QStringList& names);

private:
    QString m_home;
    std::unique_ptr<FolderEvents> m_events;
};

} // namespace vantrel
