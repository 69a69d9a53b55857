#include "kit/ui/file_thumbnail.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <charconv>

namespace vantrel {

namespace {
QHash<QString, QImage>& thumbnailCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

std::optional<double> modificationSeconds(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    QDateTime modified = info.lastModified();
    if (!modified.isValid()) return std::nullopt;
    return modified.toMSecsSinceEpoch() / 1000.0;
}
} // namespace

void ImageThumbnailService::request(const QString& path, QSize pixelSize,
                                    std::function<void(std::optional<QImage>)> done) {
    MainLoop* loop = &m_loop;
    QThreadPool::globalInstance()->start(m_reading.guard([loop, path, pixelSize, done] {
        QImageReader reader(path);
        reader.setAutoTransform(true);
        std::optional<QImage> result;
        if (reader.canRead()) {
            QSize source = reader.size();
            if (source.isValid()) {
                // Enough pixels to fill the square; the view crops.
                QSize scaled = source.scaled(pixelSize, Qt::KeepAspectRatioByExpanding);
                if (scaled.width() < source.width()) reader.setScaledSize(scaled);
            }
            QImage image = reader.read();
            if (!image.isNull()) result = image;
        }
        loop->post([done, result] { done(result); });
    }));
}

QString thumbnailCacheKey(const QString& path, double sizePoints, double displayScale,
                          std::optional<double> modification) {
    long long pixels = static_cast<long long>(sizePoints * displayScale); // toward zero
    double seconds = modification.value_or(0.0);
    char buffer[64];
    auto res = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString time = QString::fromLatin1(buffer, int(res.ptr - buffer));
    if (!time.contains(QLatin1Char('.'))) time += QStringLiteral(".0");
    return path + QLatin1Char('#') + QString::number(pixels) + QLatin1Char('#') + time;
}

void clearThumbnailCache() { thumbnailCache().clear(); }

FileThumbnail::FileThumbnail(const AppLookup& workspace, ThumbnailService& service, const QString& path, double size,
                             QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_service(service), m_path(path), m_size(size) {
    int side = int(std::ceil(size));
    setFixedSize(side, side);
    setAttribute(Qt::WA_TranslucentBackground);
}

FileThumbnail::~FileThumbnail() { ++*m_generation; }

void FileThumbnail::setPath(const QString& path) {
    if (path == m_path) return;
    m_path = path;
    if (m_loaded || isVisible()) load();
}

void FileThumbnail::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_loaded) load();
}

void FileThumbnail::load() {
    m_loaded = true;
    int generation = ++*m_generation;
    QString key = thumbnailCacheKey(m_path, m_size, devicePixelRatioF(), modificationSeconds(m_path));
    auto hit = thumbnailCache().constFind(key);
    if (hit != thumbnailCache().constEnd()) {
        m_thumbnail = hit.value();
        update();
        return;
    }
    // The icon shows while the thumbnail is made.
    m_thumbnail = QImage();
    update();
    int pixels = int(m_size * devicePixelRatioF());
    std::weak_ptr<int> alive = m_generation;
    m_service.request(m_path, QSize(pixels, pixels), [this, alive, generation, key](std::optional<QImage> image) {
        auto current = alive.lock();
        // Cancelled: the view went away or shows another file now.
        if (!current || *current != generation || !image) return;
        thumbnailCache().insert(key, *image);
        m_thumbnail = *image;
        update();
    });
}

void FileThumbnail::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF square(0, 0, m_size, m_size);
    if (!m_thumbnail.isNull()) {
        // Fill the square keeping the aspect ratio; what overflows is cropped.
        p.setClipPath(roundedRectPath(square, cornerRadius()));
        QSizeF filled = QSizeF(m_thumbnail.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF((m_size - filled.width()) / 2, (m_size - filled.height()) / 2, filled.width(), filled.height()),
                    m_thumbnail);
        return;
    }
    QImage icon = cachedFileIcon(m_workspace, m_path);
    if (icon.isNull()) return;
    QSizeF fitted = QSizeF(icon.size()).scaled(square.size(), Qt::KeepAspectRatio);
    p.drawImage(QRectF((m_size - fitted.width()) / 2, (m_size - fitted.height()) / 2, fitted.width(), fitted.height()), icon);
}

} // namespace vantrel
