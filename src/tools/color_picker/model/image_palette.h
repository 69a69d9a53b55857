#pragma once

#include "tools/color_picker/model/color_value.h"
#include "tools/color_picker/model/pixel_reader.h"

#include <QString>
#include <optional>
#include <vector>

namespace vantrel {

// The first image of a picture file, with its colour profile; none when it is not a picture.
std::optional<PixelImage> loadImage(const QString& path);
// The same from a file's bytes; a picture of more than `maxPixels` pixels (when above 0) is not decoded.
std::optional<PixelImage> loadImageData(const QByteArray& bytes, qint64 maxPixels);

namespace ImagePalette {

struct Entry {
    ColorValue color;
    double share = 0;
    bool operator==(const Entry&) const = default;
};

struct Result {
    std::vector<Entry> colors;
    std::optional<QString> profile;
    bool operator==(const Result&) const = default;
};

// Up to 16 main colours by OKLab clustering; the same picture always gives the same answer.
Result extract(const PixelImage& image, int requested);

} // namespace ImagePalette
} // namespace vantrel
