#pragma once

// Auto Quit's activity log: the newest 200 entries, newest first, mirrored
// to "auto-quit-activity.json" by a background writer.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class SerialFileWriter;

struct AutoQuitEvent {
    enum class Kind { hidden, hideNotConfirmed, shownAgain, quitRequested, quit, quitNotConfirmed, quitAfterDelay, skipped, activityUnknown };

    QString id;
    QDateTime date;
    QString bundleID;
    QString appName;
    Kind kind = Kind::hidden;
    QString reason;
    std::optional<std::int32_t> pid;
    std::optional<QDateTime> launchDate;
    bool operator==(const AutoQuitEvent&) const = default;
};

QString rawValue(AutoQuitEvent::Kind kind);
std::optional<AutoQuitEvent::Kind> eventKind(const QString& raw);

class AutoQuitLog {
public:
    static constexpr std::size_t kLimit = 200;
    static constexpr const char* kFileName = "auto-quit-activity.json";

    // `folder`: the app's Application Support folder.
    explicit AutoQuitLog(QString folder);
    ~AutoQuitLog();

    QString filePath() const;
    std::vector<AutoQuitEvent> events;

    // Reads the file whole; a missing or unreadable file, or one that is not
    // a JSON list, leaves the log empty. Bad entries are dropped.
    void load();
    void append(AutoQuitEvent event);
    // Hands a snapshot to the writer and returns at once.
    void save();
    void clear();
    // Tests and shutdown: waits for the writes handed over so far.
    void waitForWrites() const;

    static std::vector<AutoQuitEvent> decode(const QByteArray& bytes, bool* readable = nullptr);
    static QByteArray encode(const std::vector<AutoQuitEvent>& events);

private:
    QString m_folder;
    std::unique_ptr<SerialFileWriter> m_writer;
};

} // namespace vantrel
