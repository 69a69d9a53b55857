#include "tools/clipboard_history/engine/system_screenshot_watcher.h"

#include "kit/base/clock.h"
#include "platform/core/places.h"
#include "platform/core/property_list.h"
#include "platform/system/folder_access.h"
#include "tools/clipboard_history/engine/clip_content.h"
#include "tools/clipboard_history/engine/clip_work_queue.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <sys/xattr.h>

namespace vantrel {

namespace {

const QStringList& extensions() {
    static const QStringList list{"png", "jpg", "jpeg", "heic", "tiff", "tif", "gif", "bmp"};
    return list;
}

QDateTime createdAt(const QFileInfo& info) {
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.metadataChangeTime();
}

} // namespace

SystemScreenshotWatcher::SystemScreenshotWatcher(MainLoop& loop, const Places& places, const FolderAccess* access,
                                                 bool inlineQueue)
    : m_loop(loop), m_places(places), m_access(access), m_since(loop.clock().now()),
      m_queue(std::make_unique<ClipWorkQueue>(inlineQueue ? ClipWorkQueue::Mode::inlined : ClipWorkQueue::Mode::thread)) {}

SystemScreenshotWatcher::~SystemScreenshotWatcher() {
    m_alive.reset();
    m_queue.reset();
}

std::optional<QString> SystemScreenshotWatcher::screenshotFolder() const {
    QFile file(m_places.path(Place::preferences) + QStringLiteral("/com.apple.screencapture.plist"));
    QVariantMap domain;
    if (file.open(QIODevice::ReadOnly) && file.size() < (1 << 20))
        if (auto parsed = plist::parse(file.read(1 << 20))) domain = parsed->toMap();
    const QVariant target = domain.value(QStringLiteral("target"));
    if (target.typeId() == QMetaType::QString && target.toString() != QLatin1String("file")) return std::nullopt;
    const QVariant location = domain.value(QStringLiteral("location"));
    if (location.typeId() == QMetaType::QString && !location.toString().isEmpty()) {
        QString path = location.toString();
        if (path.startsWith(u'~')) path = m_places.path(Place::home) + path.mid(1);
        if (QFileInfo(path).isDir()) return QDir::cleanPath(path);
    }
    return QDir::cleanPath(m_places.path(Place::home) + QStringLiteral("/Desktop"));
}

void SystemScreenshotWatcher::start() {
    if (m_running) return;
    m_running = true;
    m_since = m_loop.clock().now();
    m_seen.clear();
    watchFolder();
    m_locationTimer.every(m_loop, 15, [this] { checkLocation(); });
}

void SystemScreenshotWatcher::stop() {
    if (!m_running) return;
    m_running = false;
    ++m_generation;
    m_locationTimer.reset();
    m_firstScan.reset();
    m_secondScan.reset();
    m_source.reset();
    m_folder.reset();
}

void SystemScreenshotWatcher::watchFolder() {
    m_source.reset();
    const std::int64_t generation = ++m_generation;
    m_folder = screenshotFolder();
    if (!m_folder) {
        if (onProblem) onProblem(std::nullopt);
        return;
    }
    const QString folder = *m_folder;
    const FolderAccess* access = m_access;
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    m_queue->run([this, folder, access, alive, loop, generation] {
        const bool readable = QFileInfo(folder).isDir() && QFileInfo(folder).isReadable() &&
                              (!access || access->listFolder(folder) == FolderListing::listed);
        loop->post([this, alive, folder, readable, generation] {
            if (alive.expired() || generation != m_generation || !m_running) return;
            if (!readable) {
                if (onProblem)
                    onProblem(QStringLiteral("Vantrel can't see the ") + QFileInfo(folder).fileName() +
                              QStringLiteral(" folder, where macOS saves screenshots. Allow it in System Settings "
                                             "\u203A Privacy & Security \u203A Files & Folders."));
                return;
            }
            if (onProblem) onProblem(std::nullopt);
            m_source = std::make_unique<QFileSystemWatcher>(QStringList{folder});
            QObject::connect(m_source.get(), &QFileSystemWatcher::directoryChanged, [this, alive](const QString&) {
                if (!alive.expired()) folderChanged();
            });
        });
    });
}

void SystemScreenshotWatcher::checkLocation() {
    if (!m_running) return;
    if (screenshotFolder() != m_folder) watchFolder();
}

void SystemScreenshotWatcher::folderChanged() {
    if (!m_running) return;
    m_firstScan.after(m_loop, 0.25, [this] { scan(); });
    m_secondScan.after(m_loop, 1.2, [this] { scan(); });
}

void SystemScreenshotWatcher::scan() {
    if (!m_folder || !m_running) return;
    const std::int64_t generation = m_generation;
    const QDateTime cutoff = m_since.addSecs(-2);
    const QSet<QString> seen = m_seen;
    const QString folder = *m_folder;
    std::weak_ptr<bool> alive = m_alive;
    MainLoop* loop = &m_loop;
    m_queue->run([this, folder, cutoff, seen, alive, loop, generation] {
        QStringList found = screenshotCandidates(folder, cutoff, seen);
        loop->post([this, alive, found, generation] {
            if (alive.expired() || generation != m_generation || !m_running) return;
            for (const QString& file : found) {
                const QString name = QFileInfo(file).fileName();
                if (m_seen.contains(name)) continue;
                m_seen.insert(name);
                if (onScreenshot) onScreenshot(file);
            }
        });
    });
}

bool SystemScreenshotWatcher::isScreenCapture(const QString& path) {
    const QByteArray local = QFile::encodeName(path);
    const ssize_t size = ::getxattr(local.constData(), kAttribute, nullptr, 0);
    if (size < 1 || size > 1023) return false;
    QByteArray value(size, '\0');
    if (::getxattr(local.constData(), kAttribute, value.data(), std::size_t(size)) != size) return false;
    auto parsed = plist::parse(value);
    if (!parsed) return false;
    if (parsed->typeId() == QMetaType::Bool) return parsed->toBool();
    bool ok = false;
    const double number = parsed->toDouble(&ok);
    return ok && parsed->typeId() != QMetaType::QString && number != 0;
}

QStringList SystemScreenshotWatcher::screenshotCandidates(const QString& folder, const QDateTime& cutoff,
                                                          const QSet<QString>& seen) {
    std::vector<std::pair<QDateTime, QString>> kept;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        if (!extensions().contains(info.suffix().toLower())) continue;
        if (seen.contains(info.fileName())) continue;
        if (!info.isFile() || info.isSymLink()) continue;
        const QDateTime created = createdAt(info);
        if (!created.isValid() || created < cutoff) continue;
        if (!isScreenCapture(info.absoluteFilePath())) continue;
        kept.push_back({created, info.absoluteFilePath()});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& [date, path] : kept) out << path;
    return out;
}

std::optional<SystemScreenshotWatcher::LoadedScreenshot> SystemScreenshotWatcher::loadScreenshotImage(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() > (512LL << 20)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    LoadedScreenshot out;
    if (bytes.startsWith("\x89PNG")) {
        out.png = bytes;
    } else {
        QBuffer png(&out.png);
        png.open(QIODevice::WriteOnly);
        if (!image.save(&png, "PNG")) return std::nullopt;
    }
    auto thumb = ClipContent::pngThumbnail(bytes, 240);
    if (!thumb) return std::nullopt;
    out.thumbnail = *thumb;
    out.pixelSize = image.size();
    return out;
}

} // namespace vantrel
