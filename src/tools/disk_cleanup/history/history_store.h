#pragma once

// The cleanup history: one entry per move to the Trash, kept in
// "history.json" (newest first), so the moves can be undone or emptied later.

#include "tools/disk_cleanup/basket/trash_service.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class SerialFileWriter;

struct HistoryEntry {
    enum class Kind { cleanup, uninstall, duplicateRemoval, shrink, packageRemoval };
    enum class State { inTrash, undone, emptied, kept };
    struct GroupTotal {
        QString name;
        std::int64_t bytes = 0;
        bool operator==(const GroupTotal&) const = default;
    };

    QUuid id;
    QDateTime date;
    Kind kind = Kind::cleanup;
    std::int64_t bytes = 0;
    std::vector<TrashedItem> items;
    State state = State::inTrash;
    std::optional<std::int64_t> freedBytes;
    std::optional<std::vector<GroupTotal>> summary;

    // The entry for items just moved: its kind from their sections, the
    // totals per group, largest first.
    static HistoryEntry fromMoved(const std::vector<TrashedItem>& moved, const QDateTime& now);
    bool operator==(const HistoryEntry&) const = default;
};

class HistoryStore final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;

    explicit HistoryStore(QString filePath, QObject* parent = nullptr);
    ~HistoryStore() override;
    static QString defaultFilePath(const QString& applicationSupport);

    const std::vector<HistoryEntry>& entries() const { return m_entries; }
    const std::optional<QString>& loadProblem() const { return m_loadProblem; }
    bool isReadOnly() const { return m_readOnly; }
    const QString& filePath() const { return m_filePath; }

    void add(HistoryEntry entry);
    void update(const HistoryEntry& entry);
    std::optional<HistoryEntry> entry(const QUuid& id) const;
    std::int64_t bytesInTrash() const;
    // Writes the newest list now and waits for it (quit, tests).
    void flush();

Q_SIGNALS:
    void changed();

private:
    void load();
    void save();

    QString m_filePath;
    std::vector<HistoryEntry> m_entries;
    std::optional<QString> m_loadProblem;
    bool m_readOnly = false;
    std::unique_ptr<SerialFileWriter> m_writer;
};

} // namespace vantrel
