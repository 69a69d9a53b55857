#pragma once

#include "tools/color_picker/model/color_history.h"
#include "tools/color_picker/model/color_value.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

// The system colour-space names the reader knows.
inline constexpr char kCGColorSpaceSRGB[] = "kCGColorSpaceSRGB";
inline constexpr char kCGColorSpaceDisplayP3[] = "kCGColorSpaceDisplayP3";
inline constexpr char kCGColorSpaceExtendedSRGB[] = "kCGColorSpaceExtendedSRGB";
inline constexpr char kCGColorSpaceExtendedLinearSRGB[] = "kCGColorSpaceExtendedLinearSRGB";
inline constexpr char kCGColorSpaceGenericRGBLinear[] = "kCGColorSpaceGenericRGBLinear";

// A colour space as a bitmap carries it: a system name, ICC data, or both.
struct PixelColorSpace {
    std::optional<QString> name;
    QByteArray icc;
    bool rgbModel = true;

    static PixelColorSpace named(const char* name) { return {QString::fromLatin1(name), {}, true}; }
    static PixelColorSpace fromICC(QByteArray data) { return {std::nullopt, std::move(data), true}; }
    bool operator==(const PixelColorSpace&) const = default;
};

// A bitmap with its colour space. Pixel values are the space's encoded components.
struct PixelImage {
    QImage image;
    std::optional<PixelColorSpace> colorSpace;

    int width() const { return image.width(); }
    int height() const { return image.height(); }
    int bitsPerComponent() const;
};

struct PixelLocation {
    std::uint32_t displayID = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const PixelLocation&) const = default;
};

std::size_t qHash(const PixelLocation& l, std::size_t seed = 0);

namespace PixelReader {

struct Sample {
    Triple linear{};
    double alpha = 0;
    std::vector<double> source;
    std::optional<QString> profile;
    bool isProfileVerified = false;
    std::int64_t bitsPerComponent = 8;
    std::optional<RGBSpace> standardSpace;
    bool operator==(const Sample&) const = default;
};

struct Fitted {
    ColorValue color;
    ColorOrigin origin;
    bool wasMapped = false;
};

std::optional<Sample> sample(const PixelImage& image, std::int64_t x, std::int64_t y,
                             const std::optional<PixelColorSpace>& fallback = std::nullopt);
Fitted color(const Sample& sample, ColorOrigin::Kind kind, bool ignoresAlpha);
std::optional<QString> profileName(const PixelColorSpace& space);
std::optional<QString> iccDescription(const QByteArray& data);
bool hasRealProfile(const PixelColorSpace& space);

struct SourceSpace {
    PixelColorSpace space;
    bool verified = false;
};
SourceSpace sourceSpace(const PixelImage& image, const std::optional<PixelColorSpace>& fallback);

// Visible pixels (alpha above 0.05) of the picture scaled to at most `largestSide`:
// linear sRGB un-premultiplied, then alpha, four doubles a pixel.
std::vector<std::array<double, 4>> pixels(const PixelImage& image, int largestSide);

// Encoded components of `space` to extended linear sRGB.
Triple toLinearSRGB(const PixelColorSpace& space, const Triple& encoded);

} // namespace PixelReader
} // namespace vantrel
