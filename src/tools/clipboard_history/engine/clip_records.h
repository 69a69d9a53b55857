#pragma once

// The clipboard history's records: one kept copy (`ClipItem`), a named group
// of pinned clips (`Pinboard`) and the root of "history.json" (`ClipIndex`).

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

struct ClipItem {
    enum class Kind : std::uint8_t { text, richText, link, image, files };
    enum class OCRState : std::uint8_t { none, pending, done, failed, skipped };

    struct Representation {
        QString type;
        QString file;
        std::int64_t size = 0;
        bool operator==(const Representation&) const = default;
    };

    struct FileReference {
        QString path;
        std::optional<QByteArray> bookmark;
        bool operator==(const FileReference&) const = default;
        // Where the file is now: its path, else where the bookmark leads; none when gone.
        std::optional<QString> resolve() const;
    };

    QUuid id;
    Kind kind = Kind::text;
    QDateTime date;
    QDateTime firstCopied;
    std::int64_t copyCount = 1;
    QString preview;
    bool hasMoreText = false;
    std::vector<Representation> representations;
    std::vector<FileReference> files;
    std::optional<std::int64_t> imageWidth;
    std::optional<std::int64_t> imageHeight;
    QString contentHash;
    std::optional<QString> sourceBundleID;
    std::optional<QUuid> pinboardID;
    OCRState ocrState = OCRState::none;
    std::optional<QString> ocrText;
    std::int64_t storedBytes = 0;

    bool operator==(const ClipItem&) const = default;

    QString title() const;
    QString summary(const QLocale& locale = QLocale()) const;
    bool isPinned() const { return pinboardID.has_value(); }
    bool hasPlainText() const;
};

struct Pinboard {
    QUuid id;
    QString name;
    bool operator==(const Pinboard&) const = default;
};

struct ClipIndex {
    std::int64_t version = 1;
    std::vector<ClipItem> items;
    std::vector<Pinboard> pinboards;
};

QString rawValue(ClipItem::Kind kind);
std::optional<ClipItem::Kind> clipKindFromRaw(const QString& raw);
// "Text", "Rich Text", "Link", "Image", "Files".
QString kindLabel(ClipItem::Kind kind);
QString rawValue(ClipItem::OCRState state);

// The one-line text of at most `limit` characters; lines joined by " ⏎ ".
QString singleLineText(const QString& text, int limit);
std::optional<QString> firstTextLine(const QString& text);

// A minimal bookmark of a file: its device, inode and path.
std::optional<QByteArray> makeBookmark(const QString& path);

// "history.json" as bytes.
QByteArray encodeClipIndex(const ClipIndex& index);

// How a history file read. A file that parsed whole and decoded whole is
// `intact`; one with records that didn't decode is `damaged` and keeps every
// record that did; one that isn't JSON at all is `unreadable`.
struct ClipIndexReading {
    enum class State : std::uint8_t { intact, damaged, unreadable };
    State state = State::unreadable;
    ClipIndex index;
};
ClipIndexReading decodeClipIndex(const QByteArray& bytes);

} // namespace vantrel
