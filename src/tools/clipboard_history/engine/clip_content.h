#pragma once

// Pure functions on clip content: the identity hash, HTML to text, the link
// test, an image's pixel size and PNG thumbnails. Any thread.

#include <QByteArray>
#include <QSize>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

QString hexDigest(const QByteArray& digest);

namespace ClipContent {

// SHA-256 over the kind name, then each (type, byte count, bytes) sorted by type.
QString contentHash(const QString& kindName, const std::vector<std::pair<QString, QByteArray>>& representations);
// The visible text of HTML, in time linear in its length.
std::optional<QString> htmlText(const QByteArray& bytes);
bool looksLikeLink(const QString& text);
std::optional<QSize> pixelSize(const QByteArray& image);
// A PNG whose larger side is at most `largestSide` pixels, orientation applied.
std::optional<QByteArray> pngThumbnail(const QByteArray& image, int largestSide);

} // namespace ClipContent
} // namespace vantrel
