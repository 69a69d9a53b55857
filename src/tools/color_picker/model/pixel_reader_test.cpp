#include "tools/color_picker/model/pixel_reader.h"

#include <QtEndian>
#include <gtest/gtest.h>
#include <lcms2.h>

using namespace vantrel;

namespace {

PixelImage solid(QImage::Format format, const QColor& colour, std::optional<PixelColorSpace> space, int w = 4, int h = 3) {
    QImage image(w, h, format);
    image.fill(colour);
    return {image, std::move(space)};
}

PixelImage floatPixel(float r, float g, float b, float a, std::optional<PixelColorSpace> space) {
    QImage image(1, 1, QImage::Format_RGBA32FPx4);
    auto* f = reinterpret_cast<float*>(image.bits());
    f[0] = r, f[1] = g, f[2] = b, f[3] = a;
    return {image, std::move(space)};
}

void putBE32(QByteArray& d, int at, quint32 v) {
    if (d.size() < at + 4)
        d.resize(at + 4, '\0');
    qToBigEndian(v, d.data() + at);
}

// A minimal profile: a header, one tag directory entry and the tag.
QByteArray profileWithTag(const QByteArray& tag, const char* signature = "desc") {
    QByteArray d(132, '\0');
    putBE32(d, 128, 1);
    d.append(signature, 4);
    putBE32(d, 136, 144);
    putBE32(d, 140, static_cast<quint32>(tag.size()));
    d.append(tag);
    return d;
}

QByteArray mlucTag(const QString& text) {
    QByteArray tag("mluc");
    tag.append(4, '\0');
    putBE32(tag, 8, 1);
    putBE32(tag, 12, 12);
    tag.append("enUS", 4);
    putBE32(tag, 20, static_cast<quint32>(text.size() * 2));
    putBE32(tag, 24, 28);
    for (QChar c : text) {
        tag.append(char(c.unicode() >> 8));
        tag.append(char(c.unicode() & 0xFF));
    }
    return tag;
}

QByteArray descTag(const QByteArray& ascii) {
    QByteArray tag("desc");
    tag.append(4, '\0');
    putBE32(tag, 8, static_cast<quint32>(ascii.size() + 1));
    tag.append(ascii);
    tag.append('\0');
    tag.append(67 + 12, '\0'); // the Unicode and ScriptCode parts, empty
    return tag;
}

QByteArray lcmsProfile(const cmsCIExyYTRIPLE& primaries, double gamma, const char* description) {
    cmsCIExyY d65{0.3127, 0.3290, 1.0};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE p = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", description);
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    cmsMLUfree(mlu);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(p, bytes.data(), &size);
    cmsCloseProfile(p);
    return bytes;
}

const cmsCIExyYTRIPLE kP3Primaries{{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};

} // namespace

TEST(PixelReader, OutsideTheImageIsNothing) {
    const PixelImage image = solid(QImage::Format_ARGB32, Qt::red, PixelColorSpace::named(kCGColorSpaceSRGB));
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {4, 0}, {0, 3}})
        EXPECT_FALSE(PixelReader::sample(image, x, y)) << x << "," << y;
    EXPECT_TRUE(PixelReader::sample(image, 3, 2));
}

TEST(PixelReader, TransparentPixelBecomesOpaqueBlackWhenAlphaIsIgnored) {
    const auto s = PixelReader::sample(floatPixel(0.4f, 0.2f, 0.1f, 0, std::nullopt), 0, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->linear, (Triple{0, 0, 0}));
    EXPECT_EQ(s->source, (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(s->alpha, 0);
    const auto fitted = PixelReader::color(*s, ColorOrigin::Kind::screen, true);
    EXPECT_EQ(fitted.color, (ColorValue{RGBSpace::sRGB, 0, 0, 0, 1}));
    EXPECT_FALSE(fitted.wasMapped);
}

TEST(PixelReader, DisplayP3RedStaysDisplayP3) {
    const auto s = PixelReader::sample(floatPixel(1, 0, 0, 1, PixelColorSpace::named(kCGColorSpaceDisplayP3)), 0, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->standardSpace, RGBSpace::displayP3);
    EXPECT_EQ(s->profile, QStringLiteral("Display P3"));
    EXPECT_TRUE(s->isProfileVerified);
    const auto fitted = PixelReader::color(*s, ColorOrigin::Kind::image, false);
    EXPECT_EQ(fitted.color.space, RGBSpace::displayP3);
    EXPECT_NEAR(fitted.color.red, 1, 1e-12);
    EXPECT_NEAR(fitted.color.green, 0, 1e-12);
    EXPECT_NEAR(fitted.color.blue, 0, 1e-12);
    EXPECT_FALSE(fitted.wasMapped);
    EXPECT_EQ(fitted.origin.kind, ColorOrigin::Kind::image);
    EXPECT_EQ(fitted.origin.profile, QStringLiteral("Display P3"));
    EXPECT_EQ(fitted.origin.sourceComponents, (std::vector<double>{1, 0, 0}));
}

TEST(PixelReader, UnverifiedSpacesReadInTheFallback) {
    struct Case {
        std::optional<PixelColorSpace> imageSpace;
        std::optional<PixelColorSpace> fallback;
        QString profile;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, "sRGB"},
        {std::nullopt, PixelColorSpace::named(kCGColorSpaceDisplayP3), "Display P3"},
        {PixelColorSpace::named("kCGColorSpaceDeviceRGB"), std::nullopt, "sRGB"},
        {PixelColorSpace::named(kCGColorSpaceGenericRGBLinear), PixelColorSpace::named(kCGColorSpaceExtendedSRGB), "Extended sRGB"},
        {PixelColorSpace::named("kCGColorSpaceGenericGray"), PixelColorSpace::named("kCGColorSpaceGenericRGB"), "GenericRGB"},
    };
    for (const Case& c : cases) {
        PixelImage image = solid(QImage::Format_RGB32, QColor(200, 100, 50), c.imageSpace);
        if (c.imageSpace && c.imageSpace->name->contains("Gray"))
            image.colorSpace->rgbModel = false;
        const auto s = PixelReader::sample(image, 1, 1, c.fallback);
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->isProfileVerified) << c.profile.toStdString();
        EXPECT_EQ(s->profile, c.profile);
        EXPECT_EQ(s->bitsPerComponent, 8);
        EXPECT_NEAR(s->source[0], 200 / 255.0, 1e-7);
    }
}

TEST(PixelReader, ToleranceFollowsDepthAndProfileName) {
    // 5/255 above 1 after conversion: clamped in the wide band, moved to Display P3 in the narrow one.
    const double over = 1 + 5 / 255.0;
    PixelReader::Sample s;
    s.linear = srgbToLinear({over, 0.5, 0.5});
    s.alpha = 1;
    s.source = {over, 0.5, 0.5};
    struct Case {
        int bits;
        std::optional<QString> profile;
        RGBSpace expected;
    };
    for (const Case& c : std::vector<Case>{{8, QString("Generic RGB"), RGBSpace::sRGB},
                                           {8, std::nullopt, RGBSpace::sRGB},
                                           {8, QString("my SRGB profile"), RGBSpace::displayP3},
                                           {16, QString("Generic RGB"), RGBSpace::displayP3}}) {
        s.bitsPerComponent = c.bits;
        s.profile = c.profile;
        const auto fitted = PixelReader::color(s, ColorOrigin::Kind::screen, true);
        EXPECT_EQ(fitted.color.space, c.expected) << c.bits << " " << c.profile.value_or("none").toStdString();
        if (c.expected == RGBSpace::sRGB) {
            EXPECT_EQ(fitted.color.red, 1);
        }
    }
}

TEST(PixelReader, SixteenBitImagesReportTheirDepth) {
    const auto s = PixelReader::sample(solid(QImage::Format_RGBA64, Qt::white, std::nullopt), 0, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->bitsPerComponent, 16);
}

TEST(PixelReader, IccDescriptions) {
    struct Case {
        const char* what;
        QByteArray data;
        std::optional<QString> expected;
    };
    QByteArray tooBig = profileWithTag(descTag("Monitor"));
    putBE32(tooBig, 140, 0x7FFFFFFF);
    QByteArray countPastEnd = profileWithTag(descTag("Monitor"));
    putBE32(countPastEnd, 144 + 8, 0xFFFFFFF0);
    QByteArray farOffset = profileWithTag(descTag("Monitor"));
    putBE32(farOffset, 136, 0xFFFFFFF0); // 64-bit sums: no wrap-around to a small offset
    const std::vector<Case> cases{
        {"mluc trimmed", profileWithTag(mlucTag("  Display  ")), QString("Display")},
        {"mluc non-ASCII", profileWithTag(mlucTag(QString::fromUtf8("Écran\u00A0"))), QString::fromUtf8("Écran")},
        {"desc", profileWithTag(descTag("Monitor 1")), QString("Monitor 1")},
        {"desc not ASCII", profileWithTag(descTag("Caf\xC3\xA9")), std::nullopt},
        {"short", QByteArray(132, '\0'), std::nullopt},
        {"size past end", tooBig, std::nullopt},
        {"count past end", countPastEnd, std::nullopt},
        {"offset past end", farOffset, std::nullopt},
        {"no desc tag", profileWithTag(descTag("Monitor"), "cprt"), std::nullopt},
        {"other type", profileWithTag(QByteArray("text\0\0\0\0Hello there", 19)), std::nullopt},
        {"lcms writes mluc", lcmsProfile(kP3Primaries, 2.2, "Wide Monitor"), QString("Wide Monitor")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelReader::iccDescription(c.data), c.expected) << c.what;
}

TEST(PixelReader, NamesSpaces) {
    struct Case {
        PixelColorSpace space;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {PixelColorSpace::named(kCGColorSpaceSRGB), QString("sRGB")},
        {PixelColorSpace::named(kCGColorSpaceExtendedSRGB), QString("Extended sRGB")},
        {PixelColorSpace::named("kCGColorSpaceGenericRGB"), QString("GenericRGB")},
        {PixelColorSpace::fromICC(profileWithTag(mlucTag("Studio"))), QString("Studio")},
        {PixelColorSpace::fromICC(QByteArray(40, 'x')), std::nullopt},
        {{QString("kCGColorSpaceAdobeRGB1998"), QByteArray(40, 'x'), true}, QString("AdobeRGB1998")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PixelReader::profileName(c.space), c.expected);
}

TEST(PixelReader, ImageProfilesAreConvertedThroughTheirICCData) {
    // A Display P3 look-alike profile with a plain 2.2 curve: full red is outside sRGB.
    const QByteArray icc = lcmsProfile(kP3Primaries, 2.2, "Wide Monitor");
    const auto s = PixelReader::sample(floatPixel(1, 0, 0, 1, PixelColorSpace::fromICC(icc)), 0, 0);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isProfileVerified);
    EXPECT_EQ(s->profile, QStringLiteral("Wide Monitor"));
    EXPECT_FALSE(s->standardSpace);
    const Triple expected = linearP3ToLinearSRGB({1, 0, 0});
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s->linear[i], expected[i], 2e-3) << i;
    const auto fitted = PixelReader::color(*s, ColorOrigin::Kind::image, false);
    EXPECT_EQ(fitted.color.space, RGBSpace::displayP3);
    EXPECT_NEAR(fitted.color.red, 1, 5e-3);
}

TEST(PixelReader, DownscalesToTheLargestSide) {
    struct Case {
        int w, h;
        std::size_t expected;
    };
    for (const Case& c : std::vector<Case>{{4000, 1000, 128 * 32}, {100, 50, 100 * 50}, {1000, 3, 128 * 1}}) {
        const auto px = PixelReader::pixels(solid(QImage::Format_RGB32, QColor(255, 0, 0), std::nullopt, c.w, c.h), 128);
        ASSERT_EQ(px.size(), c.expected) << c.w << "x" << c.h;
        EXPECT_NEAR(px.front()[0], 1, 1e-5);
        EXPECT_NEAR(px.front()[3], 1, 1e-6);
    }
}

TEST(PixelReader, DownscalingLeavesOutNearlyTransparentPixels) {
    QImage image(4, 1, QImage::Format_RGBA32FPx4);
    auto* f = reinterpret_cast<float*>(image.bits());
    const float alphas[4] = {0.0f, 0.04f, 0.06f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        f[4 * i] = 0.5f, f[4 * i + 1] = 0.5f, f[4 * i + 2] = 0.5f, f[4 * i + 3] = alphas[i];
    }
    const auto px = PixelReader::pixels({image, std::nullopt}, 128);
    ASSERT_EQ(px.size(), 2u);
    EXPECT_NEAR(px[0][0], srgbToLinear({0.5, 0.5, 0.5})[0], 1e-6);
    EXPECT_NEAR(px[0][3], 0.06, 1e-6);
}
