#pragma once

// The history folder on disk: "history.json" and "items/<UUID>/" with one
// "<n>.data" file per representation and "thumb.png" for images. Folders
// 0700, files 0600 from creation. Every method does file work and belongs on
// the storage's serial queue (the store's job), never the main thread.

#include "tools/clipboard_history/engine/clip_capture.h"
#include "tools/clipboard_history/engine/clip_records.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace vantrel {

class ClipStorage {
public:
    explicit ClipStorage(QString root) : m_root(std::move(root)) {}
    const QString& root() const { return m_root; }

    bool ensureFolders() const;
    // Writes "history.json" atomically, mode 0600.
    bool writeIndex(const QByteArray& encoded) const;

    struct Written {
        std::vector<ClipItem::Representation> representations;
        std::int64_t storedBytes = 0;
    };
    std::optional<Written> writeItem(const CapturedClip& clip, const QUuid& id) const;
    void removeItems(const QList<QUuid>& ids) const;
    // Deletes every entry of "items" whose name is no kept id and no id named
    // in a set-aside copy of an unreadable history file.
    void removeOrphans(const QSet<QUuid>& keep) const;
    // The bytes of one stored representation; nothing when missing,
    // unreadable, or when its file name is not "<digits>.data".
    std::optional<QByteArray> readRepresentation(const QUuid& id, const QString& file) const;
    QString itemFolder(const QUuid& id) const;
    QString indexPath() const { return m_root + QStringLiteral("/history.json"); }

    struct Loaded {
        ClipIndex index;
        // Something was read (a file that decoded, at least in part).
        bool read = false;
        // The set-aside copy made of a file that didn't read whole.
        std::optional<QString> setAside;
    };
    // Reads "history.json"; a damaged or unreadable file is first copied to
    // "history.unreadable-<yyyyMMdd-HHmmss>.json" and keeps what decodes.
    Loaded loadIndex(const QDateTime& now) const;
    // Ids found in set-aside copies: their folders are never swept.
    QSet<QUuid> idsInSetAsideCopies() const;

    static QString uuidName(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

private:
    QString m_root;
};

} // namespace vantrel
