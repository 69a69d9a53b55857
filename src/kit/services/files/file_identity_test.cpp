#include "kit/services/files/file_identity.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "kit/base/clock.h"
#include "kit/base/json.h"
#include "kit/testing/test_environment.h"

namespace vantrel {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(FileIdentity, ReadsNumberAndDatesOfAnExistingItem) {
    const QString dir = testing::makeTempDir("identity");
    writeFile(dir + "/a.txt", "hello");
    const auto identity = FileIdentity::read(dir + "/a.txt");
    ASSERT_TRUE(identity);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dir + "/a.txt").constData(), &info), 0);
    EXPECT_EQ(identity->fileNumber, info.st_ino);
    ASSERT_TRUE(identity->modified && identity->statusChanged);
    EXPECT_NEAR(*identity->modified, double(info.st_mtim.tv_sec) - kReferenceDateOffset, 1.0);
    EXPECT_NEAR(*identity->statusChanged, double(info.st_ctim.tv_sec) - kReferenceDateOffset, 1.0);

    EXPECT_TRUE(FileIdentity::read(dir)); // folders have an identity too
    EXPECT_FALSE(FileIdentity::read(dir + "/missing"));
    EXPECT_FALSE(FileIdentity::read(QString()));
}

TEST(FileIdentity, RenameKeepsTheNumberAndACopyGetsANewOne) {
    const QString dir = testing::makeTempDir("identity");
    writeFile(dir + "/a.txt", "hello");
    const auto original = FileIdentity::read(dir + "/a.txt");
    ASSERT_TRUE(QFile::rename(dir + "/a.txt", dir + "/b.txt"));
    const auto renamed = FileIdentity::read(dir + "/b.txt");
    ASSERT_TRUE(original && renamed);
    EXPECT_EQ(renamed->fileNumber, original->fileNumber);
    EXPECT_TRUE(original->stillMatches(dir + "/b.txt"));

    ASSERT_TRUE(QFile::copy(dir + "/b.txt", dir + "/c.txt"));
    ASSERT_TRUE(QFile::remove(dir + "/b.txt"));
    ASSERT_TRUE(QFile::rename(dir + "/c.txt", dir + "/b.txt"));
    const auto replaced = FileIdentity::read(dir + "/b.txt");
    ASSERT_TRUE(replaced);
    EXPECT_NE(replaced->fileNumber, original->fileNumber);
    EXPECT_FALSE(original->stillMatches(dir + "/b.txt"));
    EXPECT_FALSE(original->stillMatches(dir + "/gone"));
}

TEST(FileIdentity, AChangedModificationDateIsNoLongerAMatch) {
    const QString dir = testing::makeTempDir("identity");
    writeFile(dir + "/a.txt", "hello");
    auto recorded = FileIdentity::read(dir + "/a.txt");
    ASSERT_TRUE(recorded);
    recorded->statusChanged = 1.0; // not compared by the check
    EXPECT_TRUE(recorded->stillMatches(dir + "/a.txt"));
    recorded->modified = *recorded->modified - 10;
    EXPECT_FALSE(recorded->stillMatches(dir + "/a.txt"));
    recorded->modified.reset();
    EXPECT_FALSE(recorded->stillMatches(dir + "/a.txt"));
}

TEST(FileIdentity, ALinkIsReadItselfNotItsTarget) {
    const QString dir = testing::makeTempDir("identity");
    writeFile(dir + "/target.txt", "x");
    ASSERT_TRUE(QFile::link(dir + "/target.txt", dir + "/link"));
    ASSERT_TRUE(QFile::link(dir + "/nowhere", dir + "/dangling"));
    const auto target = FileIdentity::read(dir + "/target.txt");
    const auto link = FileIdentity::read(dir + "/link");
    ASSERT_TRUE(target && link);
    EXPECT_NE(link->fileNumber, target->fileNumber);
    EXPECT_TRUE(FileIdentity::read(dir + "/dangling"));
}

TEST(FileIdentity, AnItemSwappedForALinkToItIsNoLongerAMatch) {
    // A mover checks the item itself: a link put in its place, even one that
    // points at the very same file, is not the recorded item.
    const QString dir = testing::makeTempDir("identity");
    writeFile(dir + "/a.txt", "x");
    const auto recorded = FileIdentity::read(dir + "/a.txt");
    ASSERT_TRUE(recorded);
    ASSERT_TRUE(QFile::rename(dir + "/a.txt", dir + "/elsewhere.txt"));
    ASSERT_TRUE(QFile::link(dir + "/elsewhere.txt", dir + "/a.txt"));
    EXPECT_FALSE(recorded->stillMatches(dir + "/a.txt"));
    EXPECT_TRUE(recorded->stillMatches(dir + "/elsewhere.txt"));
}

TEST(FileIdentity, EqualityAndHash) {
    const FileIdentity base{7, 1.5, 2.5};
    EXPECT_EQ(base, (FileIdentity{7, 1.5, 2.5}));
    EXPECT_NE(base, (FileIdentity{8, 1.5, 2.5}));
    EXPECT_NE(base, (FileIdentity{7, std::nullopt, 2.5}));
    EXPECT_NE(base, (FileIdentity{7, 1.5, std::nullopt}));
    EXPECT_NE(base, (FileIdentity{7, 1.25, 2.5}));
    EXPECT_EQ((FileIdentity{7, std::nullopt, std::nullopt}), (FileIdentity{7, std::nullopt, std::nullopt}));
    // An absent date never equals a present zero.
    EXPECT_NE((FileIdentity{7, std::nullopt, 0.0}), (FileIdentity{7, 0.0, 0.0}));

    const FileIdentity plusZero{1, 0.0, 0.0};
    const FileIdentity minusZero{1, -0.0, -0.0};
    EXPECT_EQ(plusZero, minusZero);
    EXPECT_EQ(qHash(plusZero), qHash(minusZero));
    EXPECT_EQ(std::hash<FileIdentity>{}(base), std::hash<FileIdentity>{}(FileIdentity{7, 1.5, 2.5}));

    QSet<FileIdentity> set{base, FileIdentity{7, 1.5, 2.5}, FileIdentity{7, std::nullopt, 2.5}};
    EXPECT_EQ(set.size(), 2);
}

TEST(FileIdentity, JsonForm) {
    const json::Json full = FileIdentity{18446744073709551615ULL, 12.5, -3.0};
    EXPECT_EQ(full.dump(), R"({"fileNumber":18446744073709551615,"modified":12.5,"statusChanged":-3.0})");
    EXPECT_EQ(json::Json(FileIdentity{5, std::nullopt, std::nullopt}).dump(), R"({"fileNumber":5})");

    const auto decode = [](const char* text) -> std::optional<FileIdentity> {
        try {
            return json::Json::parse(text).get<FileIdentity>();
        } catch (const nlohmann::json::exception&) {
            return std::nullopt;
        }
    };
    EXPECT_EQ(decode(R"({"fileNumber":18446744073709551615,"modified":12.5,"statusChanged":-3})"),
              (FileIdentity{18446744073709551615ULL, 12.5, -3.0}));
    EXPECT_EQ(decode(R"({"fileNumber":5})"), (FileIdentity{5, std::nullopt, std::nullopt}));
    EXPECT_EQ(decode(R"({"fileNumber":5,"modified":null,"statusChanged":null,"extra":"x"})"),
              (FileIdentity{5, std::nullopt, std::nullopt}));
    EXPECT_EQ(decode(R"({"fileNumber":5,"modified":100})"), (FileIdentity{5, 100.0, std::nullopt}));
    EXPECT_EQ(decode(R"({"modified":1,"statusChanged":2})"), std::nullopt);
    EXPECT_EQ(decode(R"({"fileNumber":-1})"), std::nullopt);
    EXPECT_EQ(decode(R"({"fileNumber":1.5})"), std::nullopt);
    EXPECT_EQ(decode(R"({"fileNumber":"5"})"), std::nullopt);
    EXPECT_EQ(decode(R"({"fileNumber":5,"modified":"yesterday"})"), std::nullopt);
    EXPECT_EQ(decode(R"([5])"), std::nullopt);

    // A lenient list of records keeps the good ones.
    const auto list = json::lenientList<FileIdentity>(json::Json::parse(R"([{"fileNumber":1},{"x":2},{"fileNumber":3}])"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].fileNumber, 3u);
}

} // namespace
} // namespace vantrel
