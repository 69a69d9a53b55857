#include "tools/clipboard_history/engine/clip_records.h"

#include "kit/base/json.h"

#include <QDir>
#include <QFileInfo>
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

using json::Json;

// Strict reads: a missing key or a wrong type throws.
template <class T>
T need(const Json& o, const char* key) {
    return o.at(key).get<T>();
}
template <class T>
std::optional<T> maybe(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    return it->get<T>();
}

ClipItem::OCRState ocrFromRaw(const QString& raw) {
    static const char* names[] = {"none", "pending", "done", "failed", "skipped"};
    for (int i = 0; i < 5; ++i)
        if (raw == QLatin1String(names[i])) return ClipItem::OCRState(i);
    throw nlohmann::json::type_error::create(302, "unknown OCR state", nullptr);
}

ClipItem decodeClip(const Json& o) {
    if (!o.is_object()) throw nlohmann::json::type_error::create(302, "clip is no object", nullptr);
    ClipItem c;
    c.id = need<QUuid>(o, "id");
    auto kind = clipKindFromRaw(need<QString>(o, "kind"));
    if (!kind) throw nlohmann::json::type_error::create(302, "unknown kind", nullptr);
    c.kind = *kind;
    c.date = need<QDateTime>(o, "date");
    c.firstCopied = need<QDateTime>(o, "firstCopied");
    if (!o.at("copyCount").is_number_integer()) throw nlohmann::json::type_error::create(302, "count", nullptr);
    c.copyCount = need<std::int64_t>(o, "copyCount");
    c.preview = need<QString>(o, "preview");
    c.hasMoreText = o.at("hasMoreText").is_boolean() ? o.at("hasMoreText").get<bool>()
                                                      : throw nlohmann::json::type_error::create(302, "bool", nullptr);
    for (const Json& r : o.at("representations")) {
        ClipItem::Representation rep;
        rep.type = need<QString>(r, "type");
        rep.file = need<QString>(r, "file");
        rep.size = need<std::int64_t>(r, "size");
        c.representations.push_back(rep);
    }
    if (!o.at("representations").is_array() || !o.at("files").is_array())
        throw nlohmann::json::type_error::create(302, "lists", nullptr);
    for (const Json& f : o.at("files")) {
        ClipItem::FileReference ref;
        ref.path = need<QString>(f, "path");
        if (auto b = maybe<QString>(f, "bookmark")) ref.bookmark = QByteArray::fromBase64(b->toLatin1());
        c.files.push_back(ref);
    }
    c.imageWidth = maybe<std::int64_t>(o, "imageWidth");
    c.imageHeight = maybe<std::int64_t>(o, "imageHeight");
    c.contentHash = need<QString>(o, "contentHash");
    c.sourceBundleID = maybe<QString>(o, "sourceBundleID");
    c.pinboardID = maybe<QUuid>(o, "pinboardID");
    c.ocrState = ocrFromRaw(need<QString>(o, "ocrState"));
    c.ocrText = maybe<QString>(o, "ocrText");
    c.storedBytes = need<std::int64_t>(o, "storedBytes");
    return c;
}

Json encodeClip(const ClipItem& c) {
    Json o = Json::object();
    o["id"] = c.id;
    o["kind"] = rawValue(c.kind);
    o["date"] = c.date;
    o["firstCopied"] = c.firstCopied;
    o["copyCount"] = c.copyCount;
    o["preview"] = c.preview;
    o["hasMoreText"] = c.hasMoreText;
    Json reps = Json::array();
    for (const auto& r : c.representations) reps.push_back({{"type", r.type}, {"file", r.file}, {"size", r.size}});
    o["representations"] = reps;
    Json files = Json::array();
    for (const auto& f : c.files) {
        Json ref = {{"path", f.path}};
        if (f.bookmark) ref["bookmark"] = QString::fromLatin1(f.bookmark->toBase64());
        files.push_back(ref);
    }
    o["files"] = files;
    json::writeOptional(o, "imageWidth", c.imageWidth);
    json::writeOptional(o, "imageHeight", c.imageHeight);
    o["contentHash"] = c.contentHash;
    json::writeOptional(o, "sourceBundleID", c.sourceBundleID);
    json::writeOptional(o, "pinboardID", c.pinboardID);
    o["ocrState"] = rawValue(c.ocrState);
    json::writeOptional(o, "ocrText", c.ocrText);
    o["storedBytes"] = c.storedBytes;
    return o;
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
    Json root = Json::object();
    root["version"] = index.version;
    Json items = Json::array();
    for (const auto& c : index.items) items.push_back(encodeClip(c));
    root["items"] = items;
    Json boards = Json::array();
    for (const auto& p : index.pinboards) boards.push_back({{"id", p.id}, {"name", p.name}});
    root["pinboards"] = boards;
    return json::dump(root);
}

ClipIndexReading decodeClipIndex(const QByteArray& bytes) {
    ClipIndexReading reading;
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object()) return reading;
    const Json& root = *parsed;
    reading.state = ClipIndexReading::State::intact;
    auto damaged = [&] { reading.state = ClipIndexReading::State::damaged; };
    if (!root.contains("version") || !root["version"].is_number()) damaged();
    auto items = root.find("items");
    if (items == root.end() || !items->is_array()) {
        damaged();
    } else {
        for (const Json& element : *items) {
            try {
                reading.index.items.push_back(decodeClip(element));
            } catch (const std::exception&) {
                damaged();
            }
        }
    }
    auto boards = root.find("pinboards");
    if (boards == root.end() || !boards->is_array()) {
        damaged();
    } else {
        for (const Json& element : *boards) {
            try {
                reading.index.pinboards.push_back({need<QUuid>(element, "id"), need<QString>(element, "name")});
            } catch (const std::exception&) {
                damaged();
            }
        }
    }
    return reading;
}

} // namespace vantrel
