#include "tools/color_picker/views/image_file.h"

#include "kit/base/checked_file.h"
#include "tools/color_picker/model/image_palette.h"

#include <QFileInfo>
#include <QImageReader>

namespace vantrel {

bool isImageFileName(const QString& path) {
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty())
        return false;
    // Pictures the reader may not decode here still count as pictures, so they aren't read as text.
    static const QList<QByteArray> known{"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp", "heic", "heif",
                                         "avif", "jp2", "ico", "icns", "tga", "psd", "pbm", "pgm", "ppm", "xbm", "xpm"};
    return known.contains(suffix) || QImageReader::supportedImageFormats().contains(suffix);
}

std::optional<PixelImage> readImageFile(const QString& path) {
    // The checked reader never blocks on a FIFO or opens a device.
    const auto bytes = readOutsideFile(path, kMaxImageFileSize, FollowLinks::yes);
    if (!bytes)
        return std::nullopt;
    return loadImageData(bytes.value(), kMaxImagePixels);
}

} // namespace vantrel
