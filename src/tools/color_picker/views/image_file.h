#pragma once

#include "tools/color_picker/model/pixel_reader.h"

#include <QString>
#include <optional>

namespace vantrel {

// A picture file is read whole into memory before decoding: bounded, so a wrong choice can't exhaust the app.
inline constexpr qint64 kMaxImageFileSize = 256LL * 1024 * 1024;
// 8192 × 8192: a decoded picture stays within the image reader's own allocation limit.
inline constexpr qint64 kMaxImagePixels = 8192LL * 8192;

// Whether the file's extension names a picture.
bool isImageFileName(const QString& path);

// The first image of a picture file, unrotated; none when it can't be read, is too large, or isn't a picture.
std::optional<PixelImage> readImageFile(const QString& path);

} // namespace vantrel
