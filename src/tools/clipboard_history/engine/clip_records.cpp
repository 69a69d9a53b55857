#include "tools/clipboard_history/engine/clip_records.h"

#include "kit/base/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <sys/stat.h>

namespace vantrel {

namespace {

bool isLineBreak(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Lines split at breaks (CR LF counts once; empty lines are dropped by the callers).
QStringList splitLines(const QString& text) {
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isLineBreak(c.unicode())) {
            lines << current;
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
        } else {
            current += c;
        }
    }
    lines << current;
    return lines;
}

// The first `count` user-perceived characters.
QString leftGraphemes(const QString& text, qsizetype count) {
    if (count <= 0) return {};
    if (text.size() <= count) return text; // fewer code units than asked
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    qsizetype at = 0;
    while (n < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) return text;
        at = next;
        ++n;
    }
    return text.left(at);
}

qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    while (finder.toNextBoundary() >= 0) ++n;
    return n;
}

QString lastComponent(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/')) trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}


} // namespace

QString rawValue(ClipItem::Kind kind) {
    switch (kind) {
    case ClipItem::Kind::text: return QStringLiteral("text");
    case ClipItem::Kind::richText: return QStringLiteral("richText");
    case ClipItem::Kind::link: return QStringLiteral("link");
    case ClipItem::Kind::image: return QStringLiteral("image");
    case ClipItem::Kind::files: return QStringLiteral("files");
    }
    return {};
}

std::optional<ClipItem::Kind> clipKindFromRaw(const QString& raw) {
    for (auto k : {ClipItem::Kind::text, ClipItem::Kind::richText, ClipItem::Kind::link, ClipItem::Kind::image,
                   ClipItem::Kind::files})
        if (rawValue(k) == raw) return k;
    return std::nullopt;
}

QString kindLabel(ClipItem::Kind kind) {
    switch (kind) {
    case ClipItem::Kind::text: return QStringLiteral("Text");
    case ClipItem::Kind::richText: return QStringLiteral("Rich Text");
    case ClipItem::Kind::link: return QStringLiteral("Link");
    case ClipItem::Kind::image: return QStringLiteral("Image");
    case ClipItem::Kind::files: return QStringLiteral("Files");
    }
    return {};
}

QString rawValue(ClipItem::OCRState state) {
    static const char* names[] = {"none", "pending", "done", "failed", "skipped"};
    return QString::fromLatin1(names[int(state)]);
}

QString singleLineText(const QString& text, int limit) {
    const QString head = leftGraphemes(text, qsizetype(limit) * 12);
    QString result;
    for (const QString& line : splitLines(head)) {
        const QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        if (!result.isEmpty()) result += QStringLiteral(" \u23CE ");
        result += words.join(u' ');
        if (result.size() >= limit && graphemeCount(result) >= limit) break;
    }
    return leftGraphemes(result, limit);
}

std::optional<QString> firstTextLine(const QString& text) {
    for (const QString& line : splitLines(text))
        if (!line.isEmpty()) return line;
    return std::nullopt;
}

QString ClipItem::title() const {
    switch (kind) {
    case Kind::text:
    case Kind::richText:
    case Kind::link: return singleLineText(preview, 300);
    case Kind::image:
        if (ocrText)
            if (auto line = firstTextLine(*ocrText)) return *line;
        return QStringLiteral("Image");
    case Kind::files: {
        if (files.size() == 1) return lastComponent(files.front().path);
        QStringList names;
        for (std::size_t i = 0; i < files.size() && i < 3; ++i) names << lastComponent(files[i].path);
        QString out = QString::number(files.size()) + QStringLiteral(" files: ") + names.join(QStringLiteral(", "));
        if (files.size() >= 4) out += QStringLiteral("\u2026");
        return out;
    }
    }
    return {};
}

QString ClipItem::summary(const QLocale& locale) const {
    switch (kind) {
    case Kind::files:
        return files.size() == 1 ? QStringLiteral("File") : QString::number(files.size()) + QStringLiteral(" files");
    case Kind::image:
        if (imageWidth && imageHeight)
            return QStringLiteral("Image \u00B7 ") + QString::number(*imageWidth) + QStringLiteral(" \u00D7 ") +
                   QString::number(*imageHeight);
        return QStringLiteral("Image");
    default: {
        const qsizetype count = graphemeCount(preview);
        const QString number = hasMoreText ? QStringLiteral("more than ") + locale.toString(10000)
                                           : locale.toString(qlonglong(count));
        QString out = kindLabel(kind) + QStringLiteral(" \u00B7 ") + number + QStringLiteral(" character");
        if (hasMoreText || count != 1) out += u's';
        return out;
    }
    }
}

bool ClipItem::hasPlainText() const {
    switch (kind) {
    case Kind::image:
        for (const auto& r : representations)
            if (r.type == QLatin1String("public.utf8-plain-text")) return true;
        return false;
    case Kind::files: return !files.empty();
    default: return !preview.isEmpty();
    }
}

std::optional<QByteArray> makeBookmark(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return QByteArray::number(qulonglong(st.st_dev)) + ':' + QByteArray::number(qulonglong(st.st_ino)) + ':' +
           path.toUtf8();
}

std::optional<QString> ClipItem::FileReference::resolve() const {
    if (QFileInfo::exists(path)) return path;
    if (!bookmark) return std::nullopt;
    const QList<QByteArray> parts = bookmark->split(':');
    if (parts.size() < 3) return std::nullopt;
    bool okDev = false, okIno = false;
    const qulonglong dev = parts[0].toULongLong(&okDev);
    const qulonglong ino = parts[1].toULongLong(&okIno);
    if (!okDev || !okIno) return std::nullopt;
    const QString saved = QString::fromUtf8(bookmark->mid(parts[0].size() + parts[1].size() + 2));
    // A file renamed in its folder keeps its device and inode.
    QDir folder = QFileInfo(saved).absoluteDir();
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(entry.absoluteFilePath()).constData(), &st) != 0) continue;
        if (qulonglong(st.st_dev) == dev && qulonglong(st.st_ino) == ino) return entry.absoluteFilePath();
    }
    return std::nullopt;
}

QByteArray encodeClipIndex(const ClipIndex& index) {
    auto uuid = [](const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); };
    QJsonArray items;
    for (const ClipItem& c : index.items) {
        QJsonObject o;
        o.insert(QLatin1StringView("id"), uuid(c.id));
        o.insert(QLatin1StringView("kind"), rawValue(c.kind));
        o.insert(QLatin1StringView("date"), toReferenceSeconds(c.date));
        o.insert(QLatin1StringView("firstCopied"), toReferenceSeconds(c.firstCopied));
        o.insert(QLatin1StringView("copyCount"), qint64(c.copyCount));
        o.insert(QLatin1StringView("preview"), c.preview);
        o.insert(QLatin1StringView("hasMoreText"), c.hasMoreText);
        QJsonArray reps;
        for (const auto& r : c.representations)
            reps.append(QJsonObject{{QLatin1StringView("type"), r.type}, {QLatin1StringView("file"), r.file},
                                    {QLatin1StringView("size"), qint64(r.size)}});
        o.insert(QLatin1StringView("representations"), reps);
        QJsonArray files;
        for (const auto& f : c.files) {
            QJsonObject ref{{QLatin1StringView("path"), f.path}};
            if (f.bookmark) ref.insert(QLatin1StringView("bookmark"), QString::fromLatin1(f.bookmark->toBase64()));
            files.append(ref);
        }
        o.insert(QLatin1StringView("files"), files);
        if (c.imageWidth) o.insert(QLatin1StringView("imageWidth"), qint64(*c.imageWidth));
        if (c.imageHeight) o.insert(QLatin1StringView("imageHeight"), qint64(*c.imageHeight));
        o.insert(QLatin1StringView("contentHash"), c.contentHash);
        if (c.sourceBundleID) o.insert(QLatin1StringView("sourceBundleID"), *c.sourceBundleID);
        if (c.pinboardID) o.insert(QLatin1StringView("pinboardID"), uuid(*c.pinboardID));
        o.insert(QLatin1StringView("ocrState"), rawValue(c.ocrState));
        if (c.ocrText) o.insert(QLatin1StringView("ocrText"), *c.ocrText);
        o.insert(QLatin1StringView("storedBytes"), qint64(c.storedBytes));
        items.append(o);
    }
    QJsonArray boards;
    for (const Pinboard& p : index.pinboards)
        boards.append(QJsonObject{{QLatin1StringView("id"), uuid(p.id)}, {QLatin1StringView("name"), p.name}});
    QJsonObject root{{QLatin1StringView("version"), qint64(index.version)},
                     {QLatin1StringView("items"), items},
                     {QLatin1StringView("pinboards"), boards}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

namespace {

// Strict reads over Qt's JSON values (faster than the general codec on large files).
struct Bad {};

QString needString(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) throw Bad{};
    return v.toString();
}
std::int64_t needInteger(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) throw Bad{};
    const double d = v.toDouble();
    if (d != std::floor(d) || std::abs(d) > 9.2e18) throw Bad{};
    return std::int64_t(d);
}
QUuid needUuid(const QJsonObject& o, QLatin1StringView key) {
    const QUuid id = QUuid::fromString(needString(o, key));
    if (id.isNull()) throw Bad{};
    return id;
}
QDateTime needDate(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (!v.isDouble()) throw Bad{};
    return fromReferenceSeconds(v.toDouble());
}
bool present(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    return !v.isUndefined() && !v.isNull();
}

ClipItem decodeClipValue(const QJsonValue& value) {
    if (!value.isObject()) throw Bad{};
    const QJsonObject o = value.toObject();
    using L = QLatin1StringView;
    ClipItem c;
    c.id = needUuid(o, L("id"));
    auto kind = clipKindFromRaw(needString(o, L("kind")));
    if (!kind) throw Bad{};
    c.kind = *kind;
    c.date = needDate(o, L("date"));
    c.firstCopied = needDate(o, L("firstCopied"));
    c.copyCount = needInteger(o, L("copyCount"));
    c.preview = needString(o, L("preview"));
    if (!o.value(L("hasMoreText")).isBool()) throw Bad{};
    c.hasMoreText = o.value(L("hasMoreText")).toBool();
    const QJsonValue reps = o.value(L("representations"));
    const QJsonValue files = o.value(L("files"));
    if (!reps.isArray() || !files.isArray()) throw Bad{};
    for (const QJsonValue& r : reps.toArray()) {
        if (!r.isObject()) throw Bad{};
        const QJsonObject ro = r.toObject();
        c.representations.push_back({needString(ro, L("type")), needString(ro, L("file")), needInteger(ro, L("size"))});
    }
    for (const QJsonValue& f : files.toArray()) {
        if (!f.isObject()) throw Bad{};
        const QJsonObject fo = f.toObject();
        ClipItem::FileReference ref{needString(fo, L("path")), std::nullopt};
        if (present(fo, L("bookmark"))) ref.bookmark = QByteArray::fromBase64(needString(fo, L("bookmark")).toLatin1());
        c.files.push_back(ref);
    }
    if (present(o, L("imageWidth"))) c.imageWidth = needInteger(o, L("imageWidth"));
    if (present(o, L("imageHeight"))) c.imageHeight = needInteger(o, L("imageHeight"));
    c.contentHash = needString(o, L("contentHash"));
    if (present(o, L("sourceBundleID"))) c.sourceBundleID = needString(o, L("sourceBundleID"));
    if (present(o, L("pinboardID"))) c.pinboardID = needUuid(o, L("pinboardID"));
    const QString state = needString(o, L("ocrState"));
    bool known = false;
    for (auto s : {ClipItem::OCRState::none, ClipItem::OCRState::pending, ClipItem::OCRState::done,
                   ClipItem::OCRState::failed, ClipItem::OCRState::skipped})
        if (rawValue(s) == state) {
            c.ocrState = s;
            known = true;
        }
    if (!known) throw Bad{};
    if (present(o, L("ocrText"))) c.ocrText = needString(o, L("ocrText"));
    c.storedBytes = needInteger(o, L("storedBytes"));
    return c;
}

} // namespace

ClipIndexReading decodeClipIndex(const QByteArray& bytes) {
    ClipIndexReading reading;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return reading;
    const QJsonObject root = document.object();
    reading.state = ClipIndexReading::State::intact;
    auto damaged = [&] { reading.state = ClipIndexReading::State::damaged; };
    if (!root.value(QLatin1StringView("version")).isDouble()) damaged();
    const QJsonValue items = root.value(QLatin1StringView("items"));
    if (!items.isArray()) {
        damaged();
    } else {
        const QJsonArray array = items.toArray();
        reading.index.items.reserve(std::size_t(array.size()));
        for (const QJsonValue& element : array) {
            try {
                reading.index.items.push_back(decodeClipValue(element));
            } catch (const Bad&) {
                damaged();
            }
        }
    }
    const QJsonValue boards = root.value(QLatin1StringView("pinboards"));
    if (!boards.isArray()) {
        damaged();
    } else {
        for (const QJsonValue& element : boards.toArray()) {
            try {
                if (!element.isObject()) throw Bad{};
                const QJsonObject b = element.toObject();
                reading.index.pinboards.push_back({needUuid(b, QLatin1StringView("id")), needString(b, QLatin1StringView("name"))});
            } catch (const Bad&) {
                damaged();
            }
        }
    }
    return reading;
}

} // namespace vantrel
