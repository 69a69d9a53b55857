#include "automation/links/link_text.h"

#include <QUrl>

namespace vantrel {

namespace {

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<LinkText> LinkText::parse(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;

    LinkText link;
    link.text = text;
    const qsizetype colon = text.indexOf(u':');
    link.scheme = text.left(colon);
    QString rest = text.mid(colon + 1);
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) rest.truncate(hash);
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        link.query = rest.mid(question + 1);
        rest.truncate(question);
    }
    QString path = rest;
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(u'/', 2);
        QString authority = slash < 0 ? rest.mid(2) : rest.mid(2, slash - 2);
        path = slash < 0 ? QString() : rest.mid(slash);
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) authority = authority.mid(at + 1);
        if (!authority.startsWith(u'[')) {
            if (const qsizetype port = authority.indexOf(u':'); port >= 0) authority.truncate(port);
        }
        link.host = authority;
    }
    for (const QString& segment : path.split(u'/', Qt::SkipEmptyParts)) link.segments << segment;
    return link;
}

QString LinkText::command() const { return segments.isEmpty() ? QString() : segments.first().toLower(); }

std::optional<QString> LinkText::queryItem(const QString& name) const {
    for (const QString& item : query.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = equals < 0 ? item : item.left(equals);
        if (decodeLinkSegment(key) != name) continue;
        return equals < 0 ? QString() : decodeLinkSegment(item.mid(equals + 1));
    }
    return std::nullopt;
}

QString decodeLinkSegment(const QString& segment) {
    for (qsizetype i = 0; i < segment.size(); ++i) {
        if (segment[i] != u'%') continue;
        if (i + 2 >= segment.size() || !isHex(segment[i + 1]) || !isHex(segment[i + 2])) return segment;
        i += 2;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(segment.toUtf8());
    QString decoded = QString::fromUtf8(bytes);
    // Bytes that are no UTF-8 would come back as replacement characters.
    if (decoded.toUtf8() != bytes) return segment;
    return decoded;
}

} // namespace vantrel
