#pragma once

// The made-up copies of the page's "Try It Here" picker and the rules it
// follows: matching, selection, the hint line, the note and the caption.
// The sample never reads or writes the clipboard or the history.

#include "tools/clipboard_history/engine/clip_records.h"
#include "tools/clipboard_history/engine/clip_search.h"

#include <optional>
#include <vector>

namespace vantrel {

struct ClipboardSettings;

struct ClipboardSample {
    QString id;
    ClipItem::Kind kind = ClipItem::Kind::text;
    QString title;
    QString detail;
    QString age;
    std::optional<QString> board;
    QString words;
    std::optional<QString> fileType; // a MIME type; its icon stands in for the symbol

    static const std::vector<ClipboardSample>& samples();
    static std::vector<ClipboardSample> matching(const QString& query, ClipSearch::Filter filter);
    // Said for a row: "Sample Text: …, Just now[, pinned in …]".
    QString accessibilityText() const;
};

namespace ClipboardSampleText {
QString empty(const QString& query, ClipSearch::Filter filter);
QString hints(const ClipboardSettings& settings);
QString note(const ClipboardSettings& settings, const ClipboardSample& chosen);
QString caption(const ClipboardSettings& settings);
// The row an arrow key leads to among `count` results; none when there are none.
std::optional<int> step(int selection, int count, int by);
} // namespace ClipboardSampleText

} // namespace vantrel
