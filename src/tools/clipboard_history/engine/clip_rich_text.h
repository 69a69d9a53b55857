#pragma once

// Rich text of a copied RTF document as the preview shows it: the text with
// its weight, slant, underline, strike-through and size, and no colours.
// Pure; any thread.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

struct RichTextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    double points = 12;
    bool operator==(const RichTextRun&) const = default;
};

struct RichText {
    std::vector<RichTextRun> runs;
    QString plain() const;
    int length() const;
};

namespace ClipRichText {
// The preview keeps at most this many UTF-16 code units.
inline constexpr int kLimit = 200000;
// None when the data isn't RTF. Linear in the data; nesting deeper than the
// limit is read as plain text of the outer group, so hostile input can't recurse.
std::optional<RichText> decode(const QByteArray& rtf, int limit = kLimit);
} // namespace ClipRichText

} // namespace vantrel
