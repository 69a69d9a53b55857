#pragma once

// What one change of the general pasteboard means for the history: a clip,
// the app's own write, a skip with its reason, a change during the read, or
// nothing. Runs on a background worker; reads only the pasteboard.

#include "tools/clipboard_history/engine/clip_records.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel {

class Pasteboard;
struct ClipboardSettings;

// The app's own marker types.
QString ownWriteType();        // "<prefix>.clipboard-history.item"
QString sourceMarkerType();    // "org.nspasteboard.source"
QString snippetTemporaryType();
QString snippetRestoredType();

struct CapturedClip {
    ClipItem::Kind kind = ClipItem::Kind::text;
    std::vector<std::pair<QString, QByteArray>> representations;
    std::vector<ClipItem::FileReference> files;
    QString preview;
    bool hasMoreText = false;
    std::optional<QSize> imageSize;
    QString contentHash;
    std::optional<QString> sourceBundleID;
};

namespace ClipCapture {

struct Clip {
    CapturedClip clip;
};
struct OwnWrite {
    std::optional<QUuid> id;
};
struct Skipped {
    QString reason;
};
struct ChangedDuringRead {};
struct Nothing {};
using Outcome = std::variant<Clip, OwnWrite, Skipped, ChangedDuringRead, Nothing>;

// "concealed", "transient", "auto-generated" or nothing.
std::optional<QString> markerReason(const QStringList& types);

Outcome read(Pasteboard& pasteboard, std::int64_t expectedCount, const ClipboardSettings& settings,
             const std::optional<QString>& frontmostBundleID);

} // namespace ClipCapture
} // namespace vantrel
