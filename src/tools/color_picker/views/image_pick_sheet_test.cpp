#include "tools/color_picker/views/image_pick_sheet.h"

#include "kit/ui/view_test_support.h"
#include "tools/color_picker/views/color_picker_test_support.h"

#include <QImage>
#include <QImageReader>
#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

struct Toasts : CopyToastView {
    QStringList* shown;
    explicit Toasts(QStringList* s) : shown(s) {}
    void show(const QString& value, const std::optional<ColorValue>&, const QString& title, bool failed, QPointF) override {
        *shown << title + (failed ? QStringLiteral(" failed: ") : QStringLiteral(": ")) + value;
    }
};

TEST(ImagePickGeometry, LetterboxPixelsAndKeys) {
    // A 1 × 1 picture fills the shorter side; every point of it is pixel 0, 0.
    const QSize one(1, 1);
    const QRectF square = displayedImageRect(QSizeF(480, 360), one);
    EXPECT_EQ(square, QRectF(60, 0, 360, 360));
    EXPECT_EQ(pixelAt({60, 0}, square, one), (ImagePixel{0, 0}));
    EXPECT_EQ(pixelAt({419.9, 359.9}, square, one), (ImagePixel{0, 0}));
    EXPECT_EQ(pixelAt({420, 10}, square, one), std::nullopt); // the right edge is outside
    EXPECT_EQ(pixelAt({59.9, 10}, square, one), std::nullopt); // the letterbox
    EXPECT_EQ(pixelMarkerRect({0, 0}, square, one), square);
    EXPECT_FALSE(drawsSmoothly(square, one));
    for (int key : {int(Qt::Key_Left), int(Qt::Key_Right), int(Qt::Key_Up), int(Qt::Key_Down)})
        EXPECT_EQ(movedPixel({0, 0}, key, true, one), (ImagePixel{0, 0}));

    const QSize wide(101, 51);
    EXPECT_EQ(movedPixel({95, 25}, Qt::Key_Right, true, wide), (ImagePixel{100, 25}));
    EXPECT_EQ(movedPixel({95, 25}, Qt::Key_Up, false, wide), (ImagePixel{95, 24}));
    EXPECT_EQ(movedPixel({3, 5}, Qt::Key_Left, true, wide), (ImagePixel{0, 5}));
    EXPECT_EQ(movedPixel({3, 45}, Qt::Key_Down, true, wide), (ImagePixel{3, 50}));

    // Drawn at its own size: smooth; one point wider: pixels kept sharp.
    EXPECT_TRUE(drawsSmoothly(QRectF(0, 0, 101, 51), wide));
    EXPECT_FALSE(drawsSmoothly(QRectF(0, 0, 102, 51.5), wide));
    // A large picture's marker keeps its 6-point minimum.
    const QRectF big = displayedImageRect(QSizeF(480, 360), QSize(4000, 3000));
    EXPECT_EQ(pixelMarkerRect({2000, 1500}, big, QSize(4000, 3000)).width(), 6);
}

TEST(ImagePickGeometry, Captions) {
    ColorOrigin verified{ColorOrigin::Kind::image, QStringLiteral("Display P3"), true, std::nullopt};
    EXPECT_EQ(pixelCaption({12, 40}, verified), QStringLiteral("12, 40 · read in Display P3"));
    verified.profile.reset();
    EXPECT_EQ(pixelCaption({0, 0}, verified), QStringLiteral("0, 0 · read in its profile"));
    const ColorOrigin unverified{ColorOrigin::Kind::image, std::nullopt, false, std::nullopt};
    EXPECT_EQ(pixelCaption({1, 2}, unverified), QStringLiteral("1, 2 · no profile, read as sRGB"));
}

struct ImagePickTest : ::testing::Test {
    ColorPickerTestSupport t;
    ColorPickerStore& store = *t.store;
    QStringList toasts;
    void SetUp() override { store.setToast(std::make_unique<Toasts>(&toasts)); }
    QString picture(const QString& name, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixelColor(x, y, QColor((x * 255) / std::max(1, size.width() - 1), 0x68,
                                                 (y * 255) / std::max(1, size.height() - 1)));
        image.setPixelColor(0, 0, QColor(0x1A, 0x68, 0xEA, 128));
        const QString path = t.dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    void setSettings(const std::function<void(ColorPickerSettings&)>& edit) {
        ColorPickerSettings s = store.settings();
        edit(s);
        store.setSettings(s);
    }
};

TEST_F(ImagePickTest, StartsAtTheCentreAndCopiesClicksKeysAndButton) {
    QStringList extracted;
    ImagePickSheet sheet(store, picture(QStringLiteral("wide.png"), {101, 51}),
                         [&](const QString& p) { extracted << p; });
    sheet.resize(900, 560);
    sheet.setPalette(makePalette(ColorScheme::light));
    sheet.show();
    QApplication::processEvents();
    ASSERT_TRUE(sheet.image());
    EXPECT_EQ(sheet.pixel(), (ImagePixel{50, 25}));
    QApplication::processEvents();
    saveScreenshot(&sheet, nextScreenshotName());

    // A click in the letterbox does nothing; on the picture it picks and copies.
    QWidget* areaWidget = sheet.area();
    const QRectF shown = displayedImageRect(QSizeF(areaWidget->size()), QSize(101, 51));
    QTest::mouseClick(areaWidget, Qt::LeftButton, Qt::NoModifier, QPoint(int(shown.center().x()), 2));
    EXPECT_EQ(sheet.pixel(), (ImagePixel{50, 25}));
    EXPECT_TRUE(store.history().entries().empty());
    QTest::mouseClick(areaWidget, Qt::LeftButton, Qt::NoModifier, shown.topLeft().toPoint() + QPoint(1, 1));
    EXPECT_EQ(sheet.pixel(), (ImagePixel{0, 0}));
    ASSERT_EQ(store.history().entries().size(), 1u);
    EXPECT_EQ(store.history().entries().front().origin.kind, ColorOrigin::Kind::image);
    EXPECT_EQ(store.editorOrigin().kind, ColorOrigin::Kind::image);
    EXPECT_NEAR(store.editorColor().alpha, 128 / 255.0, 0.01); // alpha kept
    EXPECT_EQ(t.pasteboard.text(), store.settings().render(store.editorColor(), store.settings().format));
    EXPECT_EQ(toasts.size(), 1);
    // The corner: the zoom shows grey beyond the picture.
    QApplication::processEvents();
    saveScreenshot(&sheet, nextScreenshotName());

    // Arrow keys, then Return, with confirmations off: no toast, history and editor still follow.
    setSettings([](ColorPickerSettings& s) { s.showsConfirmation = false; });
    areaWidget->setFocus();
    QTest::keyClick(areaWidget, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(areaWidget, Qt::Key_Down);
    EXPECT_EQ(sheet.pixel(), (ImagePixel{10, 1}));
    QTest::keyClick(areaWidget, Qt::Key_Return);
    EXPECT_EQ(store.history().entries().size(), 2u);
    EXPECT_EQ(toasts.size(), 1);
    // A refused clipboard: the problem and the failed toast, whatever the setting; nothing recorded.
    const ColorValue editor = store.editorColor();
    sheet.setPixel(ImagePixel{100, 50});
    t.pasteboard.refuseNextWrite();
    sheet.copyPixel();
    EXPECT_EQ(store.history().entries().size(), 2u);
    EXPECT_EQ(store.editorColor(), editor);
    EXPECT_EQ(store.problem(), ColorPickerStore::clipboardProblem());
    ASSERT_EQ(toasts.size(), 2);
    EXPECT_EQ(toasts.back(), QStringLiteral("Copied failed: The clipboard refused it"));

    findButton(&sheet, QStringLiteral("Extract Palette"))->click();
    EXPECT_EQ(extracted, QStringList{sheet.path()});
}

TEST_F(ImagePickTest, HoverFollowsAndLeavingKeepsThePixel) {
    ImagePickSheet sheet(store, picture(QStringLiteral("tiny.png"), {1, 1}), {});
    sheet.resize(800, 520);
    sheet.show();
    QApplication::processEvents();
    QWidget* area = sheet.area();
    EXPECT_EQ(sheet.pixel(), (ImagePixel{0, 0}));
    const QRectF shown = displayedImageRect(QSizeF(area->size()), QSize(1, 1));
    EXPECT_EQ(shown.height(), area->height());
    QTest::keyClick(area, Qt::Key_Left);
    EXPECT_EQ(sheet.pixel(), (ImagePixel{0, 0}));
    QTest::mouseMove(area, QPoint(2, 2)); // the letterbox
    EXPECT_EQ(sheet.pixel(), (ImagePixel{0, 0}));
    QApplication::processEvents();
    saveScreenshot(&sheet, nextScreenshotName());
}

TEST_F(ImagePickTest, APhotoIsReadUnrotatedAsStored) {
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::red);
    const QString path = t.dir.filePath(QStringLiteral("camera.jpg"));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(photo.save(&buffer, "JPEG"));
    // An Exif block saying "rotate 90°", right after the start marker.
    const QByteArray exif = QByteArray::fromHex("FFE10022457869660000" "4D4D002A00000008" "0001" "011200030000000100060000"
                                                "00000000");
    jpeg.insert(2, exif);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();
    ASSERT_EQ(QImageReader(path).transformation(), QImageIOHandler::TransformationRotate90);
    ImagePickSheet sheet(store, path, {});
    sheet.load();
    ASSERT_TRUE(sheet.image());
    EXPECT_EQ(sheet.image()->image.size(), QSize(40, 20));
    EXPECT_EQ(sheet.pixel(), (ImagePixel{20, 10}));
}

TEST_F(ImagePickTest, AFileThatIsNoPictureCanOnlyBeClosed) {
    const QString path = t.dir.filePath(QStringLiteral("notes.png"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#FFFFFF");
    f.close();
    ImagePickSheet sheet(store, path, [](const QString&) { FAIL(); });
    sheet.resize(800, 520);
    sheet.setPalette(makePalette(ColorScheme::light));
    sheet.show();
    QApplication::processEvents();
    EXPECT_FALSE(sheet.image());
    EXPECT_FALSE(sheet.pixel());
    EXPECT_TRUE(showsText(&sheet, QStringLiteral("That image couldn't be opened.")));
    EXPECT_FALSE(findButton(&sheet, QStringLiteral("Extract Palette"))->isEnabled());
    sheet.copyPixel();
    EXPECT_TRUE(store.history().entries().empty());
    QApplication::processEvents();
    saveScreenshot(&sheet, nextScreenshotName());
    findButton(&sheet, QStringLiteral("Done"))->click();
    EXPECT_FALSE(sheet.isVisible());
}

} // namespace
