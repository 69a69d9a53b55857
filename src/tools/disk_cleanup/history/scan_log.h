#pragma once

// A short summary of every finished storage scan, kept in "scans.json" (the
// newest 500), so the history can show how disk use changed.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

class SerialFileWriter;
struct ScanResult;

struct ScanRecord {
    QDateTime date;
    std::int64_t filesScanned = 0;
    double seconds = 0;
    std::int64_t used = 0;
    std::int64_t apps = 0;
    std::int64_t media = 0;
    std::int64_t developer = 0;
    std::int64_t aiModels = 0;
    std::int64_t junk = 0;

    // Apps, Media, Developer, AI models, Junk and what is left as Other.
    std::vector<std::pair<QString, std::int64_t>> groups() const;
    bool operator==(const ScanRecord&) const = default;
};

class ScanLog final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLimit = 500;
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;

    // Reads the file at once. An element that cannot be read is left out;
    // then the file is first copied aside unchanged, and when that copy
    // fails the file is never written this run.
    explicit ScanLog(QString filePath, QObject* parent = nullptr);
    ~ScanLog() override;

    static QString defaultFilePath(const QString& applicationSupport);

    const std::vector<ScanRecord>& records() const { return m_records; }
    const QString& filePath() const { return m_filePath; }
    bool isReadOnly() const { return m_readOnly; }
    // The copy made of an unreadable file, if any.
    const std::optional<QString>& setAside() const { return m_setAside; }

    void record(const ScanResult& result, std::int64_t total, std::int64_t available);
    // (baseline, latest): a week back when there is one, else a day back.
    std::optional<std::pair<ScanRecord, ScanRecord>> comparison() const;
    // Waits for the queued saves (tests, quit).
    void waitForSaves() const;

Q_SIGNALS:
    void changed();

private:
    void load();

    QString m_filePath;
    std::vector<ScanRecord> m_records;
    bool m_readOnly = false;
    std::optional<QString> m_setAside;
    std::unique_ptr<SerialFileWriter> m_writer;
};

} // namespace vantrel
