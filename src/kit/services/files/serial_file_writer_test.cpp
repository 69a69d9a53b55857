#include "kit/services/files/serial_file_writer.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <vector>

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"

namespace vantrel {
namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

TEST(SerialFileWriter, WritesLandInCallOrder) {
    const QString path = testing::makeTempDir("writer") + "/history.json";
    SerialFileWriter writer;
    for (int i = 1; i <= 300; ++i) writer.write(json::Json{{"n", i}}, path);
    writer.waitForIdle();
    EXPECT_EQ(contents(path), R"({"n":300})");
}

TEST(SerialFileWriter, CreatesTheFolderChainFirst) {
    const QString path = testing::makeTempDir("writer") + "/a/b/c/notes.json";
    SerialFileWriter writer;
    writer.write(json::Json::array({1, "two", nullptr}), path);
    writer.waitForIdle();
    EXPECT_EQ(contents(path), R"([1,"two",null])");
}

TEST(SerialFileWriter, RemoveAndWriteKeepTheirOrder) {
    const QString dir = testing::makeTempDir("writer");
    const QString path = dir + "/sub/palettes.json";
    SerialFileWriter writer;

    writer.write(json::Json{{"a", 1}}, path);
    writer.remove(path);
    writer.waitForIdle();
    EXPECT_FALSE(QFileInfo::exists(path));

    writer.remove(dir + "/sub"); // a folder goes too, with its contents
    writer.write(json::Json{{"a", 2}}, path);
    writer.waitForIdle();
    EXPECT_EQ(contents(path), R"({"a":2})");

    writer.remove(dir + "/sub");
    writer.waitForIdle();
    EXPECT_FALSE(QFileInfo::exists(dir + "/sub"));

    writer.remove(dir + "/never-there.json"); // a missing item is fine
    writer.write(json::Json{{"a", 3}}, path);
    writer.waitForIdle();
    EXPECT_EQ(contents(path), R"({"a":3})");
}

TEST(SerialFileWriter, RemovingALinkLeavesItsTargetAlone) {
    const QString dir = testing::makeTempDir("writer");
    SerialFileWriter writer;
    writer.write(json::Json{{"keep", true}}, dir + "/target/data.json");
    writer.waitForIdle();
    ASSERT_TRUE(QFile::link(dir + "/target", dir + "/link"));
    writer.remove(dir + "/link");
    writer.waitForIdle();
    EXPECT_FALSE(QFileInfo(dir + "/link").isSymLink());
    EXPECT_EQ(contents(dir + "/target/data.json"), R"({"keep":true})");
}

TEST(SerialFileWriter, AValueThatCannotBeEncodedLeavesTheFileAlone) {
    const QString path = testing::makeTempDir("writer") + "/colors.json";
    SerialFileWriter writer;
    writer.write(json::Json{{"v", 1}}, path);
    writer.write(json::Json{{"bad", std::string("\xff\xfe")}}, path); // not UTF-8
    writer.write(json::Json{{"nan", std::numeric_limits<double>::quiet_NaN()}}, path);
    writer.write(json::Json::array({1, std::numeric_limits<double>::infinity()}), path);
    writer.writeEncoded(QByteArray(), path); // what json::encode gives on failure
    writer.waitForIdle();
    EXPECT_EQ(contents(path), R"({"v":1})");

    writer.write(json::Json{{"v", 2}}, path);
    writer.waitForIdle();
    EXPECT_EQ(contents(path), R"({"v":2})");
}

TEST(SerialFileWriter, WritesPreEncodedBytes) {
    const QString path = testing::makeTempDir("writer") + "/x/data.json";
    SerialFileWriter writer;
    writer.writeEncoded(json::encode(std::vector<int>{3, 2, 1}), path);
    writer.waitForIdle();
    EXPECT_EQ(contents(path), "[3,2,1]");
}

TEST(SerialFileWriter, AFailedWriteDoesNotStopTheQueue) {
    const QString dir = testing::makeTempDir("writer");
    QFile blocker(dir + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SerialFileWriter writer;
    writer.write(json::Json{{"x", 1}}, dir + "/file/inside.json"); // parent is a file
    writer.write(json::Json{{"x", 2}}, dir + "/ok.json");
    writer.waitForIdle();
    EXPECT_FALSE(QFileInfo::exists(dir + "/file/inside.json"));
    EXPECT_EQ(contents(dir + "/ok.json"), R"({"x":2})");
}

TEST(SerialFileWriter, FlushAllWaitsForWritersAlreadyDestroyed) {
    const QString dir = testing::makeTempDir("writer");
    {
        std::vector<std::unique_ptr<SerialFileWriter>> writers;
        for (int w = 0; w < 8; ++w) {
            writers.push_back(std::make_unique<SerialFileWriter>());
            for (int i = 0; i <= 50; ++i) {
                writers.back()->write(json::Json{{"i", i}}, dir + QString("/w%1/f.json").arg(w));
            }
        }
        // Destroying a writer does not cancel what it queued.
    }
    SerialFileWriter::flushAll();
    for (int w = 0; w < 8; ++w) {
        EXPECT_EQ(contents(dir + QString("/w%1/f.json").arg(w)), R"({"i":50})") << w;
    }
}

TEST(SerialFileWriter, WaitingOnAnIdleWriterReturnsAtOnce) {
    SerialFileWriter writer;
    writer.waitForIdle();
    SerialFileWriter::flushAll();
    SUCCEED();
}

} // namespace
} // namespace vantrel
