#include "platform/metadata/uniform_types.h"

#include <QHash>
#include <QSet>

namespace vantrel::UniformTypes {

namespace {

struct Tables {
    QHash<QString, QString> byExtension;
    QHash<QString, QStringList> parents; // direct parents of a type
};

const Tables& tables() {
    static const Tables t = [] {
        Tables t;
        auto type = [&t](const char* id, std::initializer_list<const char*> parents,
                         std::initializer_list<const char*> extensions) {
            QStringList p;
            for (const char* parent : parents) p.append(QString::fromLatin1(parent));
            t.parents.insert(QString::fromLatin1(id), p);
            for (const char* ext : extensions) t.byExtension.insert(QString::fromLatin1(ext), QString::fromLatin1(id));
        };
        // Abstract types.
        type("public.item", {}, {});
        type("public.content", {}, {});
        type("public.data", {"public.item"}, {});
        type("public.directory", {"public.item"}, {});
        type("public.folder", {"public.directory"}, {});
        type("com.apple.package", {"public.directory"}, {});
        type("public.composite-content", {"public.content"}, {});
        type("public.text", {"public.data", "public.content"}, {});
        type("public.plain-text", {"public.text"}, {"txt", "text"});
        type("public.utf8-plain-text", {"public.plain-text"}, {});
        type("public.source-code", {"public.plain-text"}, {"c", "h", "cpp", "cc", "hpp", "m", "swift", "py", "js", "ts", "rs", "go", "java", "sh"});
        type("net.daringfireball.markdown", {"public.plain-text"}, {"md", "markdown"});
        type("public.comma-separated-values-text", {"public.plain-text"}, {"csv"});
        type("public.tab-separated-values-text", {"public.plain-text"}, {"tsv"});
        type("public.json", {"public.text"}, {"json"});
        type("public.xml", {"public.text"}, {"xml"});
        type("public.yaml", {"public.plain-text"}, {"yaml", "yml"});
        type("public.html", {"public.text"}, {"html", "htm"});
        type("public.log", {"public.plain-text"}, {"log"});
        type("public.rtf", {"public.text"}, {"rtf"});
        // Documents.
        type("com.adobe.pdf", {"public.data", "public.composite-content"}, {"pdf"});
        type("com.microsoft.word.doc", {"public.data", "public.composite-content"}, {"doc"});
        type("org.openxmlformats.wordprocessingml.document", {"public.zip-archive", "public.composite-content"}, {"docx"});
        type("com.apple.iwork.pages.sffpages", {"public.data", "public.composite-content"}, {"pages"});
        type("org.oasis-open.opendocument.text", {"public.data", "public.composite-content"}, {"odt"});
        type("public.spreadsheet", {"public.content"}, {});
        type("com.microsoft.excel.xls", {"public.data", "public.spreadsheet"}, {"xls"});
        type("org.openxmlformats.spreadsheetml.sheet", {"public.zip-archive", "public.spreadsheet"}, {"xlsx"});
        type("com.apple.iwork.numbers.sffnumbers", {"public.data", "public.spreadsheet"}, {"numbers"});
        type("org.oasis-open.opendocument.spreadsheet", {"public.data", "public.spreadsheet"}, {"ods"});
        type("public.presentation", {"public.composite-content"}, {});
        type("com.microsoft.powerpoint.ppt", {"public.data", "public.presentation"}, {"ppt"});
        type("org.openxmlformats.presentationml.presentation", {"public.zip-archive", "public.presentation"}, {"pptx"});
        type("com.apple.iwork.keynote.sffkey", {"public.data", "public.presentation"}, {"key"});
        type("org.oasis-open.opendocument.presentation", {"public.data", "public.presentation"}, {"odp"});
        // Pictures.
        type("public.image", {"public.data", "public.content"}, {});
        type("public.png", {"public.image"}, {"png"});
        type("public.jpeg", {"public.image"}, {"jpg", "jpeg", "jpe"});
        type("public.heic", {"public.image"}, {"heic"});
        type("public.heif", {"public.image"}, {"heif"});
        type("com.compuserve.gif", {"public.image"}, {"gif"});
        type("public.tiff", {"public.image"}, {"tif", "tiff"});
        type("com.microsoft.bmp", {"public.image"}, {"bmp"});
        type("org.webmproject.webp", {"public.image"}, {"webp"});
        type("public.svg-image", {"public.image", "public.xml"}, {"svg"});
        type("com.apple.icns", {"public.image"}, {"icns"});
        // Movies and audio.
        type("public.audiovisual-content", {"public.data", "public.content"}, {});
        type("public.movie", {"public.audiovisual-content"}, {});
        type("public.mpeg-4", {"public.movie"}, {"mp4", "m4v"});
        type("com.apple.quicktime-movie", {"public.movie"}, {"mov"});
        type("public.avi", {"public.movie"}, {"avi"});
        type("org.matroska.mkv", {"public.movie"}, {"mkv"});
        type("org.webmproject.webm", {"public.movie"}, {"webm"});
        type("public.audio", {"public.audiovisual-content"}, {});
        type("public.mp3", {"public.audio"}, {"mp3"});
        type("public.mpeg-4-audio", {"public.audio"}, {"m4a"});
        type("com.microsoft.waveform-audio", {"public.audio"}, {"wav"});
        type("public.aiff-audio", {"public.audio"}, {"aif", "aiff"});
        type("org.xiph.flac", {"public.audio"}, {"flac"});
        type("org.xiph.ogg-audio", {"public.audio"}, {"ogg", "oga"});
        // Archives and installers.
        type("public.archive", {"public.data"}, {});
        type("public.zip-archive", {"public.archive"}, {"zip"});
        type("org.gnu.gnu-zip-archive", {"public.archive"}, {"gz", "tgz"});
        type("public.tar-archive", {"public.archive"}, {"tar"});
        type("org.7-zip.7-zip-archive", {"public.archive"}, {"7z"});
        type("com.rarlab.rar-archive", {"public.archive"}, {"rar"});
        type("public.bzip2-archive", {"public.archive"}, {"bz2"});
        type("org.tukaani.xz-archive", {"public.archive"}, {"xz"});
        type("public.disk-image", {"public.data"}, {});
        type("com.apple.disk-image-udif", {"public.disk-image"}, {"dmg"});
        type("public.iso-image", {"public.disk-image"}, {"iso"});
        type("com.apple.installer-package-archive", {"public.data"}, {"pkg", "mpkg"});
        // Bundles.
        type("com.apple.bundle", {"public.directory"}, {});
        type("com.apple.application", {"public.data"}, {});
        type("com.apple.application-bundle", {"com.apple.application", "com.apple.bundle", "com.apple.package"}, {});
        return t;
    }();
    return t;
}

} // namespace

QString typeForExtension(const QString& extension) {
    if (extension.isEmpty()) return {};
    return tables().byExtension.value(extension.toLower());
}

QString typeForFileName(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1) return QStringLiteral("public.data");
    const QString type = typeForExtension(fileName.mid(dot + 1));
    return type.isEmpty() ? QStringLiteral("public.data") : type;
}

QStringList conformanceTree(const QString& type) {
    QStringList out;
    QStringList queue{type};
    QSet<QString> seen;
    while (!queue.isEmpty()) {
        const QString t = queue.takeFirst();
        if (seen.contains(t)) continue;
        seen.insert(t);
        out.append(t);
        queue.append(tables().parents.value(t));
    }
    return out;
}

bool conforms(const QString& type, const QString& to) {
    if (type == to) return true;
    for (const QString& parent : tables().parents.value(type))
        if (conforms(parent, to)) return true;
    return false;
}

namespace {
struct Numbers {
    QStringList names;
    QHash<QString, int> byName;
    QHash<QString, int> byExtension;
    int data = 0;
};
const Numbers& numbers() {
    static const Numbers n = [] {
        Numbers n;
        for (auto it = tables().parents.constBegin(); it != tables().parents.constEnd(); ++it) {
            n.byName.insert(it.key(), int(n.names.size()));
            n.names.append(it.key());
        }
        for (auto it = tables().byExtension.constBegin(); it != tables().byExtension.constEnd(); ++it)
            n.byExtension.insert(it.key(), n.byName.value(it.value()));
        n.data = n.byName.value(QStringLiteral("public.data"));
        return n;
    }();
    return n;
}
} // namespace

int typeNumberForFileName(const QString& fileName) {
    const Numbers& n = numbers();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1) return n.data;
    return n.byExtension.value(fileName.mid(dot + 1).toLower(), n.data);
}

int typeNumber(const QString& type) { return numbers().byName.value(type, -1); }

const QString& typeName(int number) {
    static const QString none;
    const Numbers& n = numbers();
    return number >= 0 && number < n.names.size() ? n.names[number] : none;
}

bool isPackageExtension(const QString& extension) {
    static const QSet<QString> packages{"app",    "bundle", "framework",    "plugin", "kext",  "xpc",
                                        "appex",  "rtfd",   "photoslibrary", "xcodeproj", "xcworkspace",
                                        "pkg",    "mpkg",   "playground"};
    return packages.contains(extension.toLower());
}

} // namespace vantrel::UniformTypes
