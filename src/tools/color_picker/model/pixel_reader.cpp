#include "tools/color_picker/model/pixel_reader.h"

#include <QHash>
#include <QPixelFormat>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <mutex>

namespace vantrel {

int PixelImage::bitsPerComponent() const {
    const int bits = static_cast<int>(image.pixelFormat().redSize());
    return bits > 0 ? bits : 8;
}

std::size_t qHash(const PixelLocation& l, std::size_t seed) {
    return ::qHashMulti(seed, l.displayID, static_cast<qint64>(l.x), static_cast<qint64>(l.y));
}

namespace PixelReader {
namespace {

constexpr double kNarrowTolerance = 1.5 / 255;
constexpr double kWideTolerance = 6.0 / 255;

// Transforms from ICC profiles to extended linear sRGB, built once per profile.
class IccTransforms {
public:
    static IccTransforms& shared() {
        static IccTransforms instance;
        return instance;
    }

    // False when the profile cannot be used; the values are then left as they are.
    bool convert(const QByteArray& icc, std::vector<double>& rgb) {
        std::shared_ptr<void> t = transform(icc);
        if (!t)
            return false;
        const auto count = static_cast<cmsUInt32Number>(rgb.size() / 3);
        cmsDoTransform(t.get(), rgb.data(), rgb.data(), count);
        return true;
    }

private:
    std::shared_ptr<void> transform(const QByteArray& icc) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
            if (it->first == icc) {
                m_cache.splice(m_cache.begin(), m_cache, it);
                return m_cache.front().second;
            }
        }
        std::shared_ptr<void> made = build(icc);
        m_cache.emplace_front(icc, made);
        if (m_cache.size() > 8)
            m_cache.pop_back();
        return made;
    }

    static std::shared_ptr<void> build(const QByteArray& icc) {
        cmsHPROFILE in = cmsOpenProfileFromMem(icc.constData(), static_cast<cmsUInt32Number>(icc.size()));
        if (!in)
            return {};
        if (cmsGetColorSpace(in) != cmsSigRgbData) {
            cmsCloseProfile(in);
            return {};
        }
        cmsCIExyY d65{0.3127, 0.3290, 1.0};
        cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
        cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
        cmsToneCurve* curves[3] = {linear, linear, linear};
        cmsHPROFILE out = cmsCreateRGBProfile(&d65, &primaries, curves);
        cmsFreeToneCurve(linear);
        cmsHTRANSFORM t = out ? cmsCreateTransform(in, TYPE_RGB_DBL, out, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE)
                              : nullptr;
        cmsCloseProfile(in);
        if (out)
            cmsCloseProfile(out);
        if (!t)
            return {};
        return std::shared_ptr<void>(t, [](void* p) { cmsDeleteTransform(p); });
    }

    std::mutex m_mutex;
    std::list<std::pair<QByteArray, std::shared_ptr<void>>> m_cache;
};

bool nameIs(const PixelColorSpace& s, const char* name) { return s.name && *s.name == QLatin1String(name); }

enum class Curve { srgb, p3, linear, icc };

Curve curveOf(const PixelColorSpace& s) {
    if (nameIs(s, kCGColorSpaceDisplayP3))
        return Curve::p3;
    if (nameIs(s, kCGColorSpaceExtendedLinearSRGB) || nameIs(s, kCGColorSpaceGenericRGBLinear))
        return Curve::linear;
    if (s.name || s.icc.isEmpty())
        return Curve::srgb; // sRGB itself, and device spaces we have no better reading of
    return Curve::icc;
}

// Encoded triples, three doubles each, to linear sRGB in place.
void convertAll(const PixelColorSpace& space, std::vector<double>& rgb) {
    Curve curve = curveOf(space);
    if (curve == Curve::icc && IccTransforms::shared().convert(space.icc, rgb))
        return;
    if (curve == Curve::icc)
        curve = Curve::srgb;
    if (curve == Curve::linear)
        return;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        Triple t = srgbToLinear({rgb[i], rgb[i + 1], rgb[i + 2]});
        if (curve == Curve::p3)
            t = linearP3ToLinearSRGB(t);
        rgb[i] = t[0];
        rgb[i + 1] = t[1];
        rgb[i + 2] = t[2];
    }
}

std::uint32_t be32(const QByteArray& d, std::uint64_t at) {
    if (at + 4 > static_cast<std::uint64_t>(d.size()))
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(d.constData()) + at;
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

constexpr std::uint32_t sig(const char (&s)[5]) {
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint8_t(s[3]);
}

bool isSpaceOrControl(QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; }

} // namespace

std::optional<QString> iccDescription(const QByteArray& data) {
    const auto size = static_cast<std::uint64_t>(data.size());
    if (size <= 132)
        return std::nullopt;
    const std::uint32_t count = std::min<std::uint32_t>(be32(data, 128), 100);
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::uint64_t entry = 132 + 12 * k;
        if (be32(data, entry) != sig("desc"))
            continue;
        if (entry + 12 > size)
            return std::nullopt;
        const std::uint64_t offset = be32(data, entry + 4);
        const std::uint64_t length = be32(data, entry + 8);
        if (offset + length > size || length < 13)
            return std::nullopt;
        const std::uint32_t type = be32(data, offset);
        if (type == sig("desc")) {
            const std::uint64_t n = be32(data, offset + 8);
            if (offset + 12 + n > size || n < 2)
                return std::nullopt;
            const QByteArray text = data.mid(static_cast<qsizetype>(offset + 12), static_cast<qsizetype>(n - 1));
            if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; }))
                return std::nullopt;
            return QString::fromLatin1(text);
        }
        if (type == sig("mluc")) {
            if (be32(data, offset + 8) < 1 || be32(data, offset + 12) < 12)
                return std::nullopt;
            const std::uint64_t textLength = be32(data, offset + 20);
            const std::uint64_t textOffset = be32(data, offset + 24);
            if (offset + textOffset + textLength > size)
                return std::nullopt;
            const auto* p = reinterpret_cast<const unsigned char*>(data.constData()) + offset + textOffset;
            std::u16string units;
            for (std::uint64_t i = 0; i + 1 < textLength; i += 2)
                units.push_back(static_cast<char16_t>((p[i] << 8) | p[i + 1]));
            QString text = QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size()));
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text.at(i).isSurrogate() &&
                    !(text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))
                    return std::nullopt;
                if (text.at(i).isHighSurrogate())
                    ++i;
            }
            qsizetype from = 0;
            qsizetype to = text.size();
            while (from < to && isSpaceOrControl(text.at(from)))
                ++from;
            while (to > from && isSpaceOrControl(text.at(to - 1)))
                --to;
            return text.mid(from, to - from);
        }
    }
    return std::nullopt;
}

bool hasRealProfile(const PixelColorSpace& space) {
    if (!space.name)
        return !space.icc.isEmpty();
    return *space.name != QLatin1String(kCGColorSpaceGenericRGBLinear) && !space.name->contains(QLatin1String("DeviceRGB"));
}

std::optional<QString> profileName(const PixelColorSpace& space) {
    if (nameIs(space, kCGColorSpaceDisplayP3))
        return QStringLiteral("Display P3");
    if (nameIs(space, kCGColorSpaceSRGB))
        return QStringLiteral("sRGB");
    if (nameIs(space, kCGColorSpaceExtendedSRGB))
        return QStringLiteral("Extended sRGB");
    if (!space.icc.isEmpty())
        if (auto description = iccDescription(space.icc))
            return description;
    if (!space.name)
        return std::nullopt;
    return QString(*space.name).remove(QStringLiteral("kCGColorSpace"));
}

SourceSpace sourceSpace(const PixelImage& image, const std::optional<PixelColorSpace>& fallback) {
    if (image.colorSpace && image.colorSpace->rgbModel && hasRealProfile(*image.colorSpace))
        return {*image.colorSpace, true};
    return {fallback ? *fallback : PixelColorSpace::named(kCGColorSpaceSRGB), false};
}

Triple toLinearSRGB(const PixelColorSpace& space, const Triple& encoded) {
    std::vector<double> v{encoded[0], encoded[1], encoded[2]};
    convertAll(space, v);
    return {v[0], v[1], v[2]};
}

std::optional<Sample> sample(const PixelImage& image, std::int64_t x, std::int64_t y,
                             const std::optional<PixelColorSpace>& fallback) {
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return std::nullopt;
    const QImage pixel =
        image.image.copy(static_cast<int>(x), static_cast<int>(y), 1, 1).convertToFormat(QImage::Format_RGBA32FPx4);
    if (pixel.isNull())
        return std::nullopt;
    const auto* f = reinterpret_cast<const float*>(pixel.constBits());
    const SourceSpace read = sourceSpace(image, fallback);
    Sample s;
    const double m = f[3];
    s.alpha = m;
    if (m > 0) {
        s.source = {f[0], f[1], f[2]};
        s.linear = toLinearSRGB(read.space, {s.source[0], s.source[1], s.source[2]});
    } else {
        s.source = {0, 0, 0};
    }
    if (nameIs(read.space, kCGColorSpaceSRGB))
        s.standardSpace = RGBSpace::sRGB;
    else if (nameIs(read.space, kCGColorSpaceDisplayP3))
        s.standardSpace = RGBSpace::displayP3;
    s.profile = profileName(read.space);
    s.bitsPerComponent = image.bitsPerComponent();
    s.isProfileVerified = read.verified;
    return s;
}

Fitted color(const Sample& sample, ColorOrigin::Kind kind, bool ignoresAlpha) {
    const bool narrow =
        sample.bitsPerComponent >= 9 || (sample.profile && sample.profile->contains(QLatin1String("srgb"), Qt::CaseInsensitive));
    const double tolerance = narrow ? kNarrowTolerance : kWideTolerance;
    Triple lin = sample.linear;
    if (sample.standardSpace && sample.source.size() >= 3) {
        lin = srgbToLinear({sample.source[0], sample.source[1], sample.source[2]});
        if (*sample.standardSpace == RGBSpace::displayP3)
            lin = linearP3ToLinearSRGB(lin);
    }
    const double alpha = ignoresAlpha ? 1 : sample.alpha;
    const MappedColor fitted = ColorValue::fromLinearSRGB(lin, alpha, tolerance);
    ColorOrigin origin;
    origin.kind = kind;
    origin.profile = sample.profile;
    origin.isProfileVerified = sample.isProfileVerified;
    origin.sourceComponents = sample.source;
    return {fitted.color, origin, fitted.wasMapped};
}

std::vector<std::array<double, 4>> pixels(const PixelImage& image, int largestSide) {
    const int w = image.width();
    const int h = image.height();
    if (w <= 0 || h <= 0)
        return {};
    const double scale = std::min(1.0, static_cast<double>(largestSide) / std::max(w, h));
    const int tw = std::max(1, static_cast<int>(w * scale));
    const int th = std::max(1, static_cast<int>(h * scale));
    QImage scaled = image.image.convertToFormat(QImage::Format_RGBA32FPx4_Premultiplied);
    if (tw != w || th != h)
        scaled = scaled.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGBA32FPx4_Premultiplied);
    if (scaled.isNull())
        return {};
    std::vector<double> rgb;
    std::vector<double> alphas;
    rgb.reserve(static_cast<std::size_t>(tw) * th * 3);
    for (int row = 0; row < scaled.height(); ++row) {
        const auto* f = reinterpret_cast<const float*>(scaled.constScanLine(row));
        for (int col = 0; col < scaled.width(); ++col, f += 4) {
            const double a = f[3];
            if (!(a > 0.05))
                continue;
            rgb.insert(rgb.end(), {f[0] / a, f[1] / a, f[2] / a});
            alphas.push_back(a);
        }
    }
    convertAll(sourceSpace(image, std::nullopt).space, rgb);
    std::vector<std::array<double, 4>> out(alphas.size());
    for (std::size_t i = 0; i < alphas.size(); ++i)
        out[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alphas[i]};
    return out;
}

} // namespace PixelReader
} // namespace vantrel
