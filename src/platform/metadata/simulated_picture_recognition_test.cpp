#include "platform/metadata/simulated_picture_recognition.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

QString picture(const QString& path, QRgb colour) {
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "PNG"));
    return SimulatedPictureRecognition::digestOf(path);
}

TEST(SimulatedPictureRecognitionTest, AnswersByDigestAndSkipsMalformedEntries) {
    const QString dir = testing::makeTempDir("sim-pictures");
    const QString known = picture(dir + "/known.png", 0xff112233);
    picture(dir + "/unknown.png", 0xff445566);
    QFile junk(dir + "/junk.png");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();

    nlohmann::json table = {
        {known.toUpper().toStdString(),
         {{"text", "Hello\nworld"},
          {"labels", {{{"identifier", "cat"}, {"confidence", 0.7}}, {{"confidence", 0.9}}, "bad", {{"identifier", "dog"}}}}}},
        {"0000", "not an object"},
    };
    SimulatedPictureRecognition recognition(table);
    RecognitionHandle handle;
    EXPECT_EQ(recognition.readText(dir + "/known.png", handle), QString("Hello\nworld"));
    EXPECT_EQ(recognition.readText(dir + "/unknown.png", handle), QString());
    EXPECT_EQ(recognition.readText(dir + "/junk.png", handle), std::nullopt);
    EXPECT_EQ(recognition.readText(dir + "/missing.png", handle), std::nullopt);
    RecognitionHandle cancelled;
    cancelled.cancel();
    EXPECT_EQ(recognition.readText(dir + "/known.png", cancelled), std::nullopt);

    const auto labels = recognition.classify(dir + "/known.png", 1024);
    ASSERT_TRUE(labels);
    ASSERT_EQ(labels->size(), 2u);
    EXPECT_EQ((*labels)[0].identifier, "cat");
    EXPECT_FLOAT_EQ((*labels)[0].confidence, 0.7f);
    EXPECT_EQ((*labels)[1].identifier, "dog");
    EXPECT_FLOAT_EQ((*labels)[1].confidence, 0.0f);
    EXPECT_EQ(recognition.classify(dir + "/unknown.png", 1024), std::vector<ImageClassification>{});
    EXPECT_FALSE(recognition.classify(dir + "/junk.png", 1024));
    // A file that is no PDF can't be opened as one.
    EXPECT_FALSE(recognition.openPdf(dir + "/known.png"));
    EXPECT_EQ(recognition.readCount(), 6);

    // A table that is not an object knows nothing.
    SimulatedPictureRecognition empty(nlohmann::json::array());
    EXPECT_EQ(empty.readText(dir + "/known.png", handle), QString());
}

} // namespace
} // namespace vantrel
