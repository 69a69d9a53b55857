#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel {

// A link taken apart as written. QUrl lower-cases the scheme and host, but
// registered hosts and the agents' link check compare them exactly, so the
// parts are read from the text itself.
struct LinkText {
    QString text;          // the whole link, unchanged
    QString scheme;        // as written
    QString host;          // as written (percent-encoded form); empty when none
    QStringList segments;  // path segments as written, empty ones left out
    QString query;         // after "?", without the fragment

    // Takes the link apart; none when the text does not parse as a URL.
    static std::optional<LinkText> parse(const QString& text);

    // The first path segment lower-cased, or empty.
    QString command() const;
    // The value of a query item, percent-decoded ("+" stays as written).
    std::optional<QString> queryItem(const QString& name) const;
};

// Removes percent-encoding; text whose encoding is broken comes back as written.
QString decodeLinkSegment(const QString& segment);

} // namespace vantrel
