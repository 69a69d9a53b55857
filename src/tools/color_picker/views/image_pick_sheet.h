#pragma once

#include "tools/color_picker/model/color_history.h"
#include "tools/color_picker/model/pixel_reader.h"

#include <QDialog>
#include <QRectF>
#include <functional>
#include <optional>

namespace vantrel {

class ColorPickerStore;

struct ImagePixel {
    int x = 0;
    int y = 0;
    bool operator==(const ImagePixel&) const = default;
};

// Where the picture is drawn in the area: as large as fits, centred, never cropped.
QRectF displayedImageRect(const QSizeF& area, const QSize& image);
// The pixel under a point of the area; none in the letterbox. Left and top edges count as inside.
std::optional<ImagePixel> pixelAt(const QPointF& point, const QRectF& displayed, const QSize& image);
// An arrow key's move, one pixel or ten with Shift, stopping at the edges.
ImagePixel movedPixel(ImagePixel pixel, int key, bool shift, const QSize& image);
// The marker square around a pixel: at least 6 points, else one displayed pixel.
QRectF pixelMarkerRect(ImagePixel pixel, const QRectF& displayed, const QSize& image);
// Smoothing only when the picture is drawn no larger than it is.
bool drawsSmoothly(const QRectF& displayed, const QSize& image);

struct PixelReading {
    ColorValue color;
    ColorOrigin origin;
};
// The pixel's colour as an image pick, alpha kept; none when it can't be read.
std::optional<PixelReading> readPixel(const PixelImage& image, ImagePixel pixel);
// "12, 40 · read in Display P3", or "… · no profile, read as sRGB".
QString pixelCaption(ImagePixel pixel, const ColorOrigin& origin);
// Copies in the user's format; on success records it and puts it into the editor.
void copyImagePixel(ColorPickerStore& store, const PixelImage& image, std::optional<ImagePixel> pixel);

class ImagePickArea;

// Picks a colour from a picture file: hover, click, arrow keys and Return; Extract Palette hands the file on.
class ImagePickSheet final : public QDialog {
    Q_OBJECT
public:
    ImagePickSheet(ColorPickerStore& store, QString path, std::function<void(const QString& path)> extractPalette,
                   QWidget* parent = nullptr);

    // Reads the picture; runs once when the sheet first shows.
    void load();
    const std::optional<PixelImage>& image() const { return m_image; }
    const std::optional<ImagePixel>& pixel() const { return m_pixel; }
    void setPixel(const std::optional<ImagePixel>& pixel);
    void copyPixel();
    // The picture area, which takes the pointer and the keys.
    QWidget* area() const;
    const QString& path() const { return m_path; }
    void setExtractPalette(std::function<void(const QString& path)> extractPalette) {
        m_extractPalette = std::move(extractPalette);
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void refreshReadout();

    ColorPickerStore& m_store;
    QString m_path;
    std::function<void(const QString&)> m_extractPalette;
    std::optional<PixelImage> m_image;
    std::optional<ImagePixel> m_pixel;
    bool m_loaded = false;
    QWidget* m_body = nullptr;
    ImagePickArea* m_area = nullptr;
    QWidget* m_readout = nullptr;
};

} // namespace vantrel
