#pragma once

// A square preview of a file: the desktop's thumbnail once made, the file's
// icon until then or when none can be made. Thumbnails are cached for the run.

#include "kit/base/main_loop.h"
#include "kit/base/work_gate.h"
#include "kit/ui/app_lists.h"

#include <QImage>
#include <QWidget>
#include <memory>

namespace vantrel {

// Makes real thumbnails (never icons or low-quality previews) in the background.
class ThumbnailService {
public:
    virtual ~ThumbnailService() = default;
    // Answers on the main thread with an image, or none when the file has no thumbnail.
    virtual void request(const QString& path, QSize pixelSize, std::function<void(std::optional<QImage>)> done) = 0;
};

// Thumbnails of pictures, read and scaled on a worker thread.
class ImageThumbnailService final : public ThumbnailService {
public:
    explicit ImageThumbnailService(MainLoop& loop) : m_loop(loop) {}
    // Waits for a read under way; one not yet begun never runs.
    ~ImageThumbnailService() override { m_reading.close(); }
    void request(const QString& path, QSize pixelSize, std::function<void(std::optional<QImage>)> done) override;

private:
    MainLoop& m_loop;
    // The reads post to the loop, which only outlives this service.
    WorkGate m_reading;
};

// "path#pixels#modification", the modification time in seconds since 1970 in
// its shortest exact form with ".0" after whole seconds (0.0 when unknown).
QString thumbnailCacheKey(const QString& path, double sizePoints, double displayScale,
                          std::optional<double> modificationSeconds);
// Drops the thumbnail cache (tests).
void clearThumbnailCache();

class FileThumbnail : public QWidget {
    Q_OBJECT
public:
    FileThumbnail(const AppLookup& workspace, ThumbnailService& service, const QString& path, double size,
                  QWidget* parent = nullptr);
    ~FileThumbnail() override;

    // Shows another file; a late thumbnail of the old one is dropped.
    void setPath(const QString& path);
    QString path() const { return m_path; }
    bool hasThumbnail() const { return !m_thumbnail.isNull(); }
    double cornerRadius() const { return m_size * 0.18; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void load();

    const AppLookup& m_workspace;
    ThumbnailService& m_service;
    QString m_path;
    double m_size;
    QImage m_thumbnail;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    bool m_loaded = false;
};

} // namespace vantrel
