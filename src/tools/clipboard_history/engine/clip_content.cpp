#include "tools/clipboard_history/engine/clip_content.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QStringDecoder>
#include <QUrl>
#include <algorithm>

namespace vantrel {

QString hexDigest(const QByteArray& digest) { return QString::fromLatin1(digest.toHex()); }

namespace ClipContent {

QString contentHash(const QString& kindName, const std::vector<std::pair<QString, QByteArray>>& representations) {
    std::vector<const std::pair<QString, QByteArray>*> sorted;
    sorted.reserve(representations.size());
    for (const auto& r : representations) sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->first < b->first; });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(kindName.toUtf8());
    for (const auto* r : sorted) {
        hash.addData(r->first.toUtf8());
        hash.addData(QByteArray::number(r->second.size()));
        hash.addData(r->second);
    }
    return hexDigest(hash.result());
}

namespace {

bool startsWithNoCase(const QString& text, qsizetype at, QLatin1StringView word) {
    if (at + word.size() > text.size()) return false;
    return QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Script and style elements with their content. Each closing tag is
// searched for once, so the pass stays linear however many openers there are.
QString dropScriptAndStyle(const QString& in) {
    static const QLatin1StringView names[] = {QLatin1StringView("script"), QLatin1StringView("style")};
    static const QLatin1StringView closers[] = {QLatin1StringView("</script>"), QLatin1StringView("</style>")};
    qsizetype nextCloser[2] = {-2, -2}; // -2: not searched yet, -1: none ahead
    QString out;
    out.reserve(in.size());
    qsizetype i = 0;
    while (i < in.size()) {
        if (in.at(i) == u'<') {
            bool removed = false;
            for (int k = 0; k < 2 && !removed; ++k) {
                if (!startsWithNoCase(in, i + 1, names[k])) continue;
                const qsizetype from = i + 1 + names[k].size();
                if (nextCloser[k] == -1) continue;
                if (nextCloser[k] < from) nextCloser[k] = in.indexOf(closers[k], from, Qt::CaseInsensitive);
                if (nextCloser[k] < 0) {
                    nextCloser[k] = -1;
                    continue;
                }
                i = nextCloser[k] + closers[k].size();
                removed = true;
            }
            if (removed) continue;
        }
        out += in.at(i);
        ++i;
    }
    return out;
}

// <br>, <br/>, closing p, div, li, tr and h1…h6 become line feeds.
QString breakTags(const QString& in) {
    QString out;
    out.reserve(in.size());
    qsizetype i = 0;
    while (i < in.size()) {
        if (in.at(i) == u'<') {
            qsizetype end = -1;
            if (startsWithNoCase(in, i + 1, QLatin1StringView("br"))) {
                qsizetype j = i + 3;
                while (j < in.size() && in.at(j).isSpace()) ++j;
                if (j < in.size() && in.at(j) == u'/') ++j;
                if (j < in.size() && in.at(j) == u'>') end = j + 1;
            } else if (i + 1 < in.size() && in.at(i + 1) == u'/') {
                for (auto tag : {QLatin1StringView("p>"), QLatin1StringView("div>"), QLatin1StringView("li>"),
                                 QLatin1StringView("tr>")})
                    if (startsWithNoCase(in, i + 2, tag)) end = i + 2 + tag.size();
                if (end < 0 && i + 4 < in.size() && (in.at(i + 2) == u'h' || in.at(i + 2) == u'H') &&
                    in.at(i + 3) >= u'1' && in.at(i + 3) <= u'6' && in.at(i + 4) == u'>')
                    end = i + 5;
            }
            if (end > 0) {
                out += u'\n';
                i = end;
                continue;
            }
        }
        out += in.at(i);
        ++i;
    }
    return out;
}

// Any other tag: "<", at least one character that isn't ">", then ">".
QString dropTags(const QString& in) {
    QString out;
    out.reserve(in.size());
    qsizetype nextClose = -2;
    qsizetype i = 0;
    while (i < in.size()) {
        if (in.at(i) == u'<' && nextClose != -1) {
            if (nextClose <= i) nextClose = in.indexOf(u'>', i + 1);
            if (nextClose > i + 1) {
                i = nextClose + 1;
                continue;
            }
        }
        out += in.at(i);
        ++i;
    }
    return out;
}

} // namespace

std::optional<QString> htmlText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    text = dropTags(breakTags(dropScriptAndStyle(text)));
    static const std::pair<const char*, const char*> entities[] = {
        {"&nbsp;", " "}, {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&apos;", "'"}};
    for (const auto& [entity, replacement] : entities)
        text.replace(QLatin1StringView(entity), QLatin1StringView(replacement));
    return text.trimmed();
}

bool looksLikeLink(const QString& raw) {
    const QString text = raw.trimmed();
    for (QChar c : text)
        if (c.isSpace()) return false;
    if (text.size() >= 2048 || text.isEmpty()) return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme.isEmpty()) return false;
    static const QStringList schemes{"http", "https", "mailto", "ftp", "sftp", "ssh", "tel", "facetime", "file"};
    if (schemes.contains(scheme)) return true;
    if (url.host().isEmpty()) return false;
    return scheme.size() > 2;
}

std::optional<QSize> pixelSize(const QByteArray& image) {
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid()) return std::nullopt;
    return size;
}

std::optional<QByteArray> pngThumbnail(const QByteArray& image, int largestSide) {
    QBuffer buffer;
    buffer.setData(image);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage decoded = reader.read();
    if (decoded.isNull()) return std::nullopt;
    if (decoded.width() > largestSide || decoded.height() > largestSide)
        decoded = decoded.scaled(largestSide, largestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!decoded.save(&out, "PNG")) return std::nullopt;
    return png;
}

} // namespace ClipContent
} // namespace vantrel
