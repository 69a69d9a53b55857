#pragma once

// The general pasteboard as the clipboard history sees it: a change count
// that steps with every new content, the types of the content, the data of
// one type, and one clear-and-write. Types are the Mac's identifiers
// ("public.utf8-plain-text", "public.png", …); private marker types pass by
// name.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

namespace pasteboard_types {
inline constexpr char kFileURL[] = "public.file-url";
inline constexpr char kPlainText[] = "public.utf8-plain-text";
inline constexpr char kRTF[] = "public.rtf";
inline constexpr char kRTFD[] = "com.apple.flat-rtfd";
inline constexpr char kHTML[] = "public.html";
inline constexpr char kURL[] = "public.url";
inline constexpr char kPNG[] = "public.png";
inline constexpr char kJPEG[] = "public.jpeg";
inline constexpr char kHEIC[] = "public.heic";
inline constexpr char kTIFF[] = "public.tiff";
} // namespace pasteboard_types

// One pasteboard item: its types with their bytes, in the order offered.
struct PasteboardEntry {
    QString type;
    QByteArray data;
    bool operator==(const PasteboardEntry&) const = default;
};
using PasteboardItemData = std::vector<PasteboardEntry>;

class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Any thread.
    virtual std::int64_t changeCount() const = 0;

    // The readers below run on a background worker, never the main thread.
    // The types of the current content (of every item).
    virtual QStringList types() = 0;
    // The bytes of `type` on the first item that has it. Reading stops after
    // `limit` + 1 bytes, so a result longer than `limit` only says "too large".
    virtual std::optional<QByteArray> data(const QString& type, std::int64_t limit) = 0;
    // The local paths of every file URL on the pasteboard, in order (other URLs are left out).
    virtual std::vector<QString> filePaths() = 0;

    // Main thread. Clears the pasteboard and writes the items as one
    // content; the new change count, or none when the write was refused.
    virtual std::optional<std::int64_t> write(const std::vector<PasteboardItemData>& items) = 0;
};

} // namespace vantrel
