#include "tools/color_picker/model/image_palette.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vantrel {

namespace {

std::optional<PixelImage> readImage(QImageReader& reader, qint64 maxPixels) {
    reader.setAutoTransform(false);
    if (maxPixels > 0) {
        // Refused before decoding: the size comes from the header alone.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * qint64(size.height()) > maxPixels)
            return std::nullopt;
    }
    if (!reader.canRead())
        return std::nullopt;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    PixelImage out;
    const QColorSpace space = image.colorSpace();
    if (space.isValid()) {
        PixelColorSpace cs;
        cs.icc = space.iccProfile();
        cs.rgbModel = true; // Qt here reads RGB profiles only
        if (cs.icc.isEmpty()) {
            // Qt knows the space by its primaries only; name the two the reader has names for.
            if (space == QColorSpace(QColorSpace::SRgb))
                cs.name = QString::fromLatin1(kCGColorSpaceSRGB);
            else if (space == QColorSpace(QColorSpace::DisplayP3))
                cs.name = QString::fromLatin1(kCGColorSpaceDisplayP3);
            else if (space == QColorSpace(QColorSpace::SRgbLinear))
                cs.name = QString::fromLatin1(kCGColorSpaceExtendedLinearSRGB);
        }
        if (cs.name || !cs.icc.isEmpty())
            out.colorSpace = cs;
    }
    image.setColorSpace(QColorSpace()); // pixels stay as stored; the reader converts
    out.image = std::move(image);
    return out;
}

} // namespace

std::optional<PixelImage> loadImage(const QString& path) {
    QImageReader reader(path);
    return readImage(reader, 0);
}

std::optional<PixelImage> loadImageData(const QByteArray& bytes, qint64 maxPixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    return readImage(reader, maxPixels);
}

namespace ImagePalette {
namespace {

struct SplitMix64 {
    std::uint64_t state = 0x5EEDC0DEULL;
    std::uint64_t next() {
        state += 0x9E3779B97F4A7C15ULL;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
};

double distance(const Triple& a, const Triple& b) {
    const double dl = a[0] - b[0], da = a[1] - b[1], db = a[2] - b[2];
    return std::sqrt(dl * dl + da * da + db * db);
}

struct Cluster {
    Triple centre;
    std::size_t count = 0;
};

} // namespace

Result extract(const PixelImage& image, int requested) {
    Result result;
    if (image.colorSpace)
        result.profile = PixelReader::profileName(*image.colorSpace);
    const auto px = PixelReader::pixels(image, 128);
    const std::size_t n = px.size();
    if (n == 0)
        return result;
    std::vector<Triple> samples(n);
    for (std::size_t i = 0; i < n; ++i)
        samples[i] = linearSRGBToOKLab({px[i][0], px[i][1], px[i][2]});

    std::size_t k = static_cast<std::size_t>(std::max(requested, 1));
    k = std::min({k, n, std::size_t{16}});

    SplitMix64 rng;
    std::vector<Triple> centres;
    centres.reserve(k);
    centres.push_back(samples[rng.next() % n]);
    std::vector<double> d(n);
    for (std::size_t i = 0; i < n; ++i)
        d[i] = distance(samples[i], centres[0]);
    while (centres.size() < k) {
        double total = 0;
        for (std::size_t i = 0; i < n; ++i)
            total += d[i] * d[i];
        if (!(total > 0))
            break;
        double r = total * (static_cast<double>(rng.next() % 1000000) / 1000000.0);
        std::size_t chosen = 0;
        for (std::size_t i = 0; i < n; ++i) {
            r -= d[i] * d[i];
            if (r <= 0) {
                chosen = i;
                break;
            }
        }
        centres.push_back(samples[chosen]);
        for (std::size_t i = 0; i < n; ++i)
            d[i] = std::min(d[i], distance(samples[i], centres.back()));
    }

    std::vector<std::size_t> assignment(n, 0);
    std::vector<Triple> sums(centres.size());
    std::vector<std::size_t> counts(centres.size());
    for (int round = 0; round < 14; ++round) {
        std::fill(sums.begin(), sums.end(), Triple{});
        std::fill(counts.begin(), counts.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            double best = std::numeric_limits<double>::infinity();
            std::size_t bestIndex = 0;
            for (std::size_t c = 0; c < centres.size(); ++c) {
                const double dc = distance(samples[i], centres[c]);
                if (dc < best) {
                    best = dc;
                    bestIndex = c;
                }
            }
            assignment[i] = bestIndex;
            for (int j = 0; j < 3; ++j)
                sums[bestIndex][j] += samples[i][j];
            ++counts[bestIndex];
        }
        for (std::size_t c = 0; c < centres.size(); ++c)
            if (counts[c] > 0)
                for (int j = 0; j < 3; ++j)
                    centres[c][j] = sums[c][j] / static_cast<double>(counts[c]);
    }

    std::vector<Cluster> clusters;
    for (std::size_t c = 0; c < centres.size(); ++c)
        if (counts[c] > 0)
            clusters.push_back({centres[c], counts[c]});
    std::stable_sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) { return a.count > b.count; });

    std::vector<Cluster> kept;
    for (const Cluster& c : clusters) {
        auto near = std::find_if(kept.begin(), kept.end(), [&](const Cluster& k2) { return distance(c.centre, k2.centre) < 0.025; });
        if (near != kept.end())
            near->count += c.count;
        else
            kept.push_back(c);
    }
    for (const Cluster& c : kept) {
        const ColorValue colour = ColorValue::fromLinearSRGB(okLabToLinearSRGB(c.centre), 1).color;
        result.colors.push_back({colour, static_cast<double>(c.count) / static_cast<double>(n)});
    }
    return result;
}

} // namespace ImagePalette
} // namespace vantrel
