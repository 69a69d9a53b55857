#include "tools/color_picker/model/image_palette.h"

#include <QColorSpace>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

using namespace vantrel;

namespace {

PixelImage stripes(const std::vector<std::pair<QColor, int>>& bands, int height = 16) {
    int width = 0;
    for (const auto& b : bands)
        width += b.second;
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    int x = 0;
    for (const auto& [colour, w] : bands) {
        p.fillRect(x, 0, w, height, colour);
        x += w;
    }
    p.end();
    return {image, PixelColorSpace::named(kCGColorSpaceSRGB)};
}

double shareSum(const ImagePalette::Result& r) {
    double sum = 0;
    for (const auto& e : r.colors)
        sum += e.share;
    return sum;
}

} // namespace

TEST(ImagePalette, FlatPictureGivesOneColourWhateverTheCount) {
    const PixelImage flat = stripes({{QColor(26, 104, 234), 40}});
    for (int requested : {0, 1, 5, 40}) {
        const auto r = ImagePalette::extract(flat, requested);
        ASSERT_EQ(r.colors.size(), 1u) << requested;
        EXPECT_EQ(r.colors[0].share, 1);
        EXPECT_EQ(eightBit(r.colors[0].color.red), 26);
        EXPECT_EQ(eightBit(r.colors[0].color.green), 104);
        EXPECT_EQ(eightBit(r.colors[0].color.blue), 234);
        EXPECT_EQ(r.colors[0].color.space, RGBSpace::sRGB);
        EXPECT_EQ(r.profile, QStringLiteral("sRGB"));
    }
}

TEST(ImagePalette, LargerClustersComeFirstAndSharesAddUp) {
    const PixelImage picture = stripes({{Qt::blue, 10}, {Qt::red, 30}, {Qt::white, 20}});
    const auto r = ImagePalette::extract(picture, 3);
    ASSERT_EQ(r.colors.size(), 3u);
    EXPECT_EQ(r.colors[0].color.space, RGBSpace::sRGB);
    EXPECT_NEAR(r.colors[0].color.red, 1, 1e-9);
    EXPECT_NEAR(r.colors[0].color.green, 0, 1e-9);
    EXPECT_NEAR(r.colors[0].share, 0.5, 1e-12);
    EXPECT_NEAR(r.colors[1].share, 20.0 / 60, 1e-12);
    EXPECT_NEAR(r.colors[2].share, 10.0 / 60, 1e-12);
    EXPECT_NEAR(shareSum(r), 1, 1e-12);
    EXPECT_EQ(ImagePalette::extract(picture, 3), r) << "the same picture gives the same answer";
}

TEST(ImagePalette, CountIsCappedBySixteenAndByThePixels) {
    std::vector<std::pair<QColor, int>> bands;
    for (int i = 0; i < 20; ++i)
        bands.push_back({QColor::fromHsv(i * 18, 255, 255), 3});
    const auto many = ImagePalette::extract(stripes(bands, 2), 40);
    EXPECT_LE(many.colors.size(), 16u);
    EXPECT_GE(many.colors.size(), 10u);
    EXPECT_NEAR(shareSum(many), 1, 1e-9);
    const auto tiny = ImagePalette::extract(stripes({{Qt::red, 1}, {Qt::green, 1}}, 1), 8);
    EXPECT_EQ(tiny.colors.size(), 2u);
}

TEST(ImagePalette, NearColoursMergeIntoTheLargerCluster) {
    // Two greys about 0.01 apart in OKLab lightness, three times as much of the first.
    const auto r = ImagePalette::extract(stripes({{QColor(120, 120, 120), 30}, {QColor(122, 122, 122), 10}}), 2);
    ASSERT_EQ(r.colors.size(), 1u);
    EXPECT_EQ(r.colors[0].share, 1);
    EXPECT_EQ(eightBit(r.colors[0].color.red), 120);
}

TEST(ImagePalette, TransparentPictureHasNoColoursButKeepsItsProfile) {
    PixelImage clear = stripes({{QColor(255, 0, 0, 10), 8}});
    clear.colorSpace = PixelColorSpace::named(kCGColorSpaceDisplayP3);
    const auto r = ImagePalette::extract(clear, 4);
    EXPECT_TRUE(r.colors.empty());
    EXPECT_EQ(r.profile, QStringLiteral("Display P3"));
}

TEST(ImagePalette, WideColoursStayWide) {
    QImage image(20, 10, QImage::Format_RGBA32FPx4);
    for (int y = 0; y < 10; ++y) {
        auto* f = reinterpret_cast<float*>(image.scanLine(y));
        for (int x = 0; x < 20; ++x, f += 4) {
            const bool red = x < 10;
            f[0] = red ? 1 : 0.2f, f[1] = red ? 0 : 0.4f, f[2] = red ? 0 : 0.6f, f[3] = 1;
        }
    }
    const auto r = ImagePalette::extract({image, PixelColorSpace::named(kCGColorSpaceDisplayP3)}, 2);
    ASSERT_EQ(r.colors.size(), 2u);
    std::set<RGBSpace> spaces{r.colors[0].color.space, r.colors[1].color.space};
    EXPECT_EQ(spaces, (std::set<RGBSpace>{RGBSpace::sRGB, RGBSpace::displayP3}));
}

TEST(ImagePalette, LoadsTheFirstImageOfPicturesOnly) {
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.png");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just words, not a picture");
    f.close();
    EXPECT_FALSE(loadImage(text));
    EXPECT_FALSE(loadImage(dir.filePath("missing.png")));

    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    const QString png = dir.filePath("wide.png");
    ASSERT_TRUE(picture.save(png));
    const auto loaded = loadImage(png);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->width(), 6);
    ASSERT_TRUE(loaded->colorSpace);
    const auto s = PixelReader::sample(*loaded, 2, 2);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->isProfileVerified);
    EXPECT_NEAR(s->source[0], 10 / 255.0, 1e-6);
    // Read as Display P3: the linear value is the P3 decode, not sRGB's.
    EXPECT_NEAR(s->linear[2], linearP3ToLinearSRGB(srgbToLinear({10 / 255.0, 20 / 255.0, 30 / 255.0}))[2], 2e-3);
}
