#include "kit/services/search/picture_index.h"

#include "kit/base/checked_file.h"

#include "kit/base/json.h"
#include "platform/core/user_defaults.h"
#include "platform/metadata/picture_recognition.h"
#include "kit/base/text_folding.h"
#include "platform/metadata/uniform_types.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace vantrel {

PictureIndex::PictureIndex(QString file, PictureRecognition& recognition)
    : m_file(std::move(file)), m_recognition(recognition),
      m_workers(int(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 8u))) {}

QString PictureIndex::fileLocation(const UserDefaults* defaults, const QString& applicationSupport) {
    if (defaults) {
        const QVariant custom = defaults->value(QStringLiteral("VantrelFileIndexFile"));
        if (custom.metaType().id() == QMetaType::QString && !custom.toString().isEmpty()) return custom.toString();
    }
    return applicationSupport + QStringLiteral("/File Index/pictures.json");
}

void PictureIndex::setConstrained(std::function<bool()> constrained) {
    std::lock_guard lock(m_mutex);
    m_constrained = std::move(constrained);
}

void PictureIndex::setParallelism(int workers) {
    std::lock_guard lock(m_mutex);
    m_workers = std::max(1, workers);
}

// MARK: file

namespace {

std::optional<QHash<QString, PictureIndex::Entry>> decodeIndex(const QByteArray& bytes) {
    const auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    QHash<QString, PictureIndex::Entry> entries;
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        const auto& v = it.value();
        if (!v.is_object()) return std::nullopt;
        auto size = v.find("size");
        auto modified = v.find("modified");
        auto text = v.find("text");
        auto labels = v.find("labels");
        if (size == v.end() || !size->is_number_integer()) return std::nullopt;
        if (modified == v.end() || !modified->is_number()) return std::nullopt;
        if (text == v.end() || !text->is_string()) return std::nullopt;
        if (labels == v.end() || !labels->is_array()) return std::nullopt;
        PictureIndex::Entry entry;
        entry.size = size->get<qint64>();
        entry.modified = fromReferenceSeconds(modified->get<double>());
        entry.text = QString::fromStdString(text->get<std::string>());
        for (const auto& l : *labels) {
            if (!l.is_string()) return std::nullopt;
            entry.labels.append(QString::fromStdString(l.get<std::string>()));
        }
        entries.insert(QString::fromStdString(it.key()), entry);
    }
    return entries;
}

} // namespace

void PictureIndex::loadIfNeededLocked() {
    if (m_loaded) return;
    m_loaded = true;
    constexpr qint64 kIndexFileLimit = 64 * 1024 * 1024;
    const auto read = readOutsideFile(m_file, kIndexFileLimit);
    if (!read) return; // rebuilt from the pictures, as if it were missing
    if (auto entries = decodeIndex(read.value())) m_entries = std::move(*entries);
}

namespace {

void appendJsonString(QByteArray& out, const QString& text) {
    static const char* hex = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    if (std::none_of(utf8.begin(), utf8.end(), [](char ch) {
            const auto c = static_cast<unsigned char>(ch);
            return c < 0x20 || c == '"' || c == '\\';
        })) {
        out.append(utf8);
        out.append('"');
        return;
    }
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out.append("\\\""); break;
        case '\\': out.append("\\\\"); break;
        case '\n': out.append("\\n"); break;
        case '\r': out.append("\\r"); break;
        case '\t': out.append("\\t"); break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 15]);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

// Compact JSON written directly: the whole index is rewritten every few files.
QByteArray encodeEntries(const QHash<QString, PictureIndex::Entry>& entries) {
    QByteArray out;
    out.reserve(qsizetype(entries.size()) * 160 + 2);
    out.append('{');
    bool first = true;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!first) out.append(',');
        first = false;
        appendJsonString(out, it.key());
        out.append(":{\"size\":");
        out.append(QByteArray::number(it->size));
        out.append(",\"modified\":");
        const double modified = toReferenceSeconds(it->modified);
        out.append(std::isfinite(modified) ? QByteArray::number(modified, 'g', 17) : QByteArray("0"));
        out.append(",\"text\":");
        appendJsonString(out, it->text);
        out.append(",\"labels\":[");
        for (qsizetype i = 0; i < it->labels.size(); ++i) {
            if (i) out.append(',');
            appendJsonString(out, it->labels[i]);
        }
        out.append("]}");
    }
    out.append('}');
    return out;
}

} // namespace

void PictureIndex::writeFile(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly)) return;
    out.write(bytes);
    out.commit(); // failures are ignored: the entries are written again next time
}

void PictureIndex::save() {
    // Holding the write lock across encoding keeps saves on disk in the order they were made.
    std::lock_guard write(m_writeMutex);
    QHash<QString, Entry> snapshot;
    {
        // A shared copy: encoding happens outside the lock, so readers and the refresh go on.
        std::lock_guard lock(m_mutex);
        snapshot = m_entries;
    }
    writeFile(encodeEntries(snapshot));
}

void PictureIndex::requestSave() {
    // Saves asked for while one is being written fold into one more write of
    // the latest entries, so readers never queue behind the encoder.
    m_saveAgain = true;
    while (m_saveAgain.load() && m_writeMutex.try_lock()) {
        if (m_saveAgain.exchange(false)) {
            QHash<QString, Entry> snapshot;
            {
                std::lock_guard lock(m_mutex);
                snapshot = m_entries;
            }
            writeFile(encodeEntries(snapshot));
        }
        m_writeMutex.unlock();
    }
}

qint64 PictureIndex::count() {
    std::lock_guard lock(m_mutex);
    loadIfNeededLocked();
    return m_entries.size();
}

PictureIndex::Progress PictureIndex::progress() const {
    std::lock_guard lock(m_progressMutex);
    return m_progress;
}

bool PictureIndex::isRefreshing() const {
    std::lock_guard lock(m_mutex);
    return m_refreshing;
}

void PictureIndex::clear() {
    std::lock_guard write(m_writeMutex);
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_loaded = true;
    {
        std::lock_guard progress(m_progressMutex);
        m_progress = {};
    }
    QFile::remove(m_file);
}

// MARK: search

QString PictureIndex::canonicalPath(const QString& path) {
    char resolved[PATH_MAX];
    if (::realpath(QFile::encodeName(path).constData(), resolved)) return QFile::decodeName(resolved);
    return QDir::cleanPath(path);
}

namespace {

// The label a query word matches, if any: equal, a plural of it, or one of its words.
const QString* matchingLabel(const QStringList& labels, const QString& word) {
    for (const QString& label : labels) {
        if (label == word) return &label;
        if (word.endsWith(QLatin1String("es")) && label == word.chopped(2)) return &label;
        if (word.endsWith(QLatin1Char('s')) && label == word.chopped(1)) return &label;
        const QStringList parts = label.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.contains(word)) return &label;
    }
    return nullptr;
}

} // namespace

std::vector<FileHit> PictureIndex::search(const FileQuery& query, const QStringList& folders, qint64 limit) {
    if (query.words.isEmpty()) {
        std::lock_guard lock(m_mutex);
        loadIfNeededLocked();
        return {};
    }
    using K = FileQuery::Kind;
    if (query.kind && *query.kind != K::pdf && *query.kind != K::image && *query.kind != K::screenshot) {
        std::lock_guard lock(m_mutex);
        loadIfNeededLocked();
        return {};
    }
    QStringList prefixes;
    for (const QString& folder : folders) prefixes.append(canonicalPath(folder) + QLatin1Char('/'));

    std::vector<FileHit> hits;
    std::lock_guard lock(m_mutex);
    loadIfNeededLocked();
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it) {
        const QString& path = it.key();
        const Entry& entry = *it;
        if (!std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return path.startsWith(p); }))
            continue;
        const bool isPDF = path.toLower().endsWith(QLatin1String(".pdf"));
        if (query.kind) {
            if (*query.kind == K::pdf && !isPDF) continue;
            if (*query.kind != K::pdf && isPDF) continue;
        }
        if (query.dates && !(query.dates->start <= entry.modified && entry.modified < query.dates->end)) continue;
        const QString folded = foldForSearch(entry.text);
        const QString* firstLabel = nullptr;
        const QString* firstTextWord = nullptr;
        bool all = true;
        for (const QString& word : query.words) {
            if (const QString* label = matchingLabel(entry.labels, word)) {
                if (!firstLabel) firstLabel = label;
            } else if (folded.contains(word)) {
                if (!firstTextWord) firstTextWord = &word;
            } else {
                all = false;
                break;
            }
        }
        if (!all) continue;
        FileHit hit;
        hit.url = QUrl::fromLocalFile(path);
        hit.date = entry.modified;
        hit.reason = firstTextWord ? FileHit::Reason::pictureText(excerpt(entry.text, *firstTextWord))
                                   : FileHit::Reason::shows(firstLabel ? *firstLabel : QString());
        hits.push_back(std::move(hit));
    }
    std::sort(hits.begin(), hits.end(), [](const FileHit& a, const FileHit& b) {
        const qint64 x = a.date && a.date->isValid() ? a.date->toMSecsSinceEpoch() : LLONG_MIN;
        const qint64 y = b.date && b.date->isValid() ? b.date->toMSecsSinceEpoch() : LLONG_MIN;
        return x > y;
    });
    if (limit >= 0 && qint64(hits.size()) > limit) hits.resize(std::size_t(limit));
    return hits;
}

QString PictureIndex::excerpt(const QString& text, const QString& word) {
    // Lines joined by single spaces.
    QStringList lines;
    QString line;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029) {
            if (!line.isEmpty()) lines.append(line);
            line.clear();
        } else {
            line.append(c);
        }
    }
    if (!line.isEmpty()) lines.append(line);
    const QString joined = lines.join(QLatin1Char(' '));

    // User-perceived characters, and the folded text with the character each folded unit came from.
    std::vector<std::pair<qsizetype, qsizetype>> clusters; // start, end
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, joined);
    qsizetype start = 0;
    while (finder.toNextBoundary() > 0) {
        clusters.emplace_back(start, finder.position());
        start = finder.position();
    }
    QString folded;
    std::vector<int> owner;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const QString f = foldForSearch(joined.mid(clusters[i].first, clusters[i].second - clusters[i].first));
        folded.append(f);
        owner.insert(owner.end(), std::size_t(f.size()), int(i));
    }
    const QString needle = foldForSearch(word);
    if (needle.isEmpty()) return {};
    const qsizetype at = folded.indexOf(needle);
    if (at < 0) return {};
    const int first = owner[std::size_t(at)];
    const int last = owner[std::size_t(at + needle.size() - 1)];
    const int n = int(clusters.size());
    const int from = std::max(0, first - 24);
    const int to = std::min(n, last + 1 + 24);
    QString piece = joined.mid(clusters[std::size_t(from)].first,
                               clusters[std::size_t(to - 1)].second - clusters[std::size_t(from)].first);
    auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype b = 0, e = piece.size();
    while (b < e && isBlank(piece[b])) ++b;
    while (e > b && isBlank(piece[e - 1])) --e;
    piece = piece.mid(b, e - b);
    if (from > 0) piece.prepend(QChar(0x2026));
    if (to < n) piece.append(QChar(0x2026));
    return piece;
}

// MARK: walk

const QSet<QString>& PictureIndex::skippedFolderNames() {
    static const QSet<QString> names{"node_modules", "Pods", "DerivedData", "build", "dist", "vendor"};
    return names;
}

namespace {

void walkFolder(const QString& dir, int depth, std::vector<PictureIndex::Found>& out) {
    const QFileInfoList items =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    for (const QFileInfo& item : items) {
        if (item.fileName().startsWith(QLatin1Char('.'))) continue;
        if (item.isSymLink()) continue; // a link is neither a regular file nor a folder to enter
        const int itemDepth = depth + 1;
        if (item.isDir()) {
            if (UniformTypes::isPackageExtension(item.suffix())) continue;
            if (itemDepth > 3) continue;
            if (PictureIndex::skippedFolderNames().contains(item.fileName())) continue;
            walkFolder(item.filePath(), itemDepth, out);
            continue;
        }
        if (!item.isFile()) continue;
        const QString type = UniformTypes::typeForExtension(item.suffix());
        if (type.isEmpty() || !UniformTypes::conforms(type, QStringLiteral("public.data"))) continue;
        bool isPDF = false;
        if (UniformTypes::conforms(type, QStringLiteral("com.adobe.pdf"))) isPDF = true;
        else if (!UniformTypes::conforms(type, QStringLiteral("public.image"))) continue;
        const qint64 size = item.size();
        const QDateTime modified = item.lastModified();
        if (size < 1 || !modified.isValid()) continue;
        out.push_back({item.filePath(), size, modified.toUTC(), isPDF});
    }
}

} // namespace

std::vector<PictureIndex::Found> PictureIndex::findFiles(const QStringList& folders) {
    std::vector<Found> found;
    for (const QString& folder : folders) {
        const QString root = canonicalPath(folder);
        if (!QFileInfo(root).isDir()) continue;
        walkFolder(root, 0, found);
    }
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.modified > b.modified; });
    if (found.size() > std::size_t(kMaxFiles)) found.resize(std::size_t(kMaxFiles));
    return found;
}

// MARK: refresh

bool PictureIndex::shouldStop(const std::atomic<bool>* cancelled) const {
    if (cancelled && cancelled->load()) return true;
    std::function<bool()> constrained;
    {
        std::lock_guard lock(m_mutex);
        constrained = m_constrained;
    }
    return constrained && constrained();
}

PictureIndex::Entry PictureIndex::readEntry(const Found& found, bool readsText, bool recognises,
                                            const std::atomic<bool>* cancelled) {
    Entry entry;
    entry.size = found.size;
    entry.modified = found.modified;
    RecognitionHandle handle(cancelled);
    if (found.isPDF) {
        if (readsText) entry.text = readPDFText(found.path, handle);
    } else {
        if (readsText) entry.text = m_recognition.readText(found.path, handle).value_or(QString());
        if (recognises) entry.labels = pictureLabels(found.path);
    }
    return entry;
}

void PictureIndex::refresh(const QStringList& folders, bool readsPictureText, bool recognisesPictures,
                           const std::atomic<bool>* cancelled) {
    int workers = 1;
    {
        std::lock_guard lock(m_mutex);
        if (m_refreshing || (!readsPictureText && !recognisesPictures)) return;
        m_refreshing = true;
        loadIfNeededLocked();
        workers = m_workers;
    }
    const std::vector<Found> found = findFiles(folders);
    QStringList prefixes;
    for (const QString& folder : folders) prefixes.append(canonicalPath(folder) + QLatin1Char('/'));

    std::vector<const Found*> work;
    {
        std::lock_guard lock(m_mutex);
        QSet<QString> foundPaths;
        foundPaths.reserve(qsizetype(found.size()));
        for (const Found& f : found) foundPaths.insert(f.path);
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            const bool inFolders =
                std::any_of(prefixes.begin(), prefixes.end(), [&](const QString& p) { return it.key().startsWith(p); });
            if (!foundPaths.contains(it.key()) || !inFolders) it = m_entries.erase(it);
            else ++it;
        }
        for (const Found& f : found) {
            auto it = m_entries.constFind(f.path);
            if (it == m_entries.constEnd() || it->size != f.size ||
                std::llabs(it->modified.msecsTo(f.modified)) > 1000)
                work.push_back(&f);
        }
        std::lock_guard progress(m_progressMutex);
        m_progress = {m_entries.size(), qint64(work.size()), !work.empty()};
    }

    // Several files are read at once; the index takes them one at a time.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    int sinceSave = 0;
    std::mutex counterMutex;
    auto worker = [&] {
        for (;;) {
            if (stopped.load() || shouldStop(cancelled)) {
                stopped = true;
                return;
            }
            const std::size_t i = next.fetch_add(1);
            if (i >= work.size()) return;
            const Found& file = *work[i];
            Entry entry = readEntry(file, readsPictureText, recognisesPictures, cancelled);
            // A file whose reading was called off is left for the next refresh.
            if (cancelled && cancelled->load()) {
                stopped = true;
                return;
            }
            {
                std::lock_guard lock(m_mutex);
                m_entries.insert(file.path, std::move(entry));
                std::lock_guard progress(m_progressMutex);
                m_progress.read = m_entries.size();
                m_progress.waiting = std::max<qint64>(0, m_progress.waiting - 1);
            }
            bool saveNow = false;
            {
                std::lock_guard lock(counterMutex);
                if (sinceSave < kSaveEvery - 1) {
                    ++sinceSave;
                } else {
                    sinceSave = 0;
                    saveNow = true;
                }
            }
            if (saveNow) requestSave();
        }
    };
    const int n = std::max(1, std::min(workers, int(work.size())));
    std::vector<std::thread> threads;
    for (int t = 1; t < n; ++t) threads.emplace_back(worker);
    if (!work.empty()) worker();
    for (auto& t : threads) t.join();

    save();
    std::lock_guard lock(m_mutex);
    m_refreshing = false;
    std::lock_guard progress(m_progressMutex);
    m_progress.isWorking = false;
}

// MARK: readers

QSize PictureIndex::pageThumbnailSize(double width, double height) {
    const double longer = std::max(width, height);
    const double scale = longer <= 1 ? 2.0 : std::min(2400.0 / longer, 2.0);
    return QSize(int(std::lround(width * scale)), int(std::lround(height * scale)));
}

std::vector<PageImage> PictureIndex::scannedPageImages(const QString& file) {
    const auto document = m_recognition.openPdf(file);
    if (!document || document->isLocked || document->pages.empty()) return {};
    if (!document->pages.front().text.trimmed().isEmpty()) return {};
    std::vector<PageImage> images;
    const int pages = std::min<int>(2, int(document->pages.size()));
    for (int i = 0; i < pages; ++i) {
        const PdfPage& page = document->pages[std::size_t(i)];
        if (auto image = m_recognition.renderPdfPage(file, i, pageThumbnailSize(page.width, page.height)))
            images.push_back(*image);
    }
    return images;
}

QString PictureIndex::readPDFText(const QString& file, const RecognitionHandle& handle) {
    QStringList texts;
    for (const PageImage& image : scannedPageImages(file)) {
        const auto text = m_recognition.recognizeText(image, handle);
        if (!text || text->trimmed().isEmpty()) continue;
        texts.append(*text);
    }
    return texts.join(QLatin1Char('\n'));
}

QStringList PictureIndex::pictureLabels(const QString& file) {
    auto observations = m_recognition.classify(file, kLabelThumbnail);
    if (!observations) return {};
    std::vector<ImageClassification> kept;
    for (const auto& o : *observations)
        if (o.confidence >= kMinConfidence) kept.push_back(o);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ImageClassification& a, const ImageClassification& b) { return a.confidence > b.confidence; });
    QStringList labels;
    for (std::size_t i = 0; i < kept.size() && i < std::size_t(kMaxLabels); ++i)
        labels.append(QString(kept[i].identifier).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower());
    return labels;
}

} // namespace vantrel
