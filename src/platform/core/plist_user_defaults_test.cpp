#include "platform/core/plist_user_defaults.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/property_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QVariantMap onDisk(const QString& path) {
    auto parsed = plist::parse(readFile(path));
    return parsed ? parsed->toMap() : QVariantMap();
}

class PlistUserDefaultsTest : public ::testing::Test {
protected:
    QString dir = vantrel::testing::makeTempDir("defaults");
    QString path = dir + "/Vantrel/com.example.Test.plist";
};

} // namespace

TEST_F(PlistUserDefaultsTest, NothingStoredAndNoFileIsNoDomain) {
    PlistUserDefaults defaults(path);
    EXPECT_FALSE(defaults.persistentDomain().has_value());
    EXPECT_FALSE(defaults.contains("a"));
    defaults.remove("a");
    defaults.synchronize();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PlistUserDefaultsTest, WithoutALoopEveryChangeIsWrittenAsBinaryAndReadBack) {
    {
        PlistUserDefaults defaults(path);
        defaults.setValue("name", QString("Vantrel"));
        EXPECT_TRUE(readFile(path).startsWith("bplist00"));
        defaults.setValue("count", qint64(3));
        defaults.setValue("blob", QByteArray("{\"x\":1}"));
        EXPECT_EQ(onDisk(path).value("count"), QVariant(qint64(3)));
    }
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    PlistUserDefaults again(path);
    EXPECT_EQ(again.string("name"), "Vantrel");
    EXPECT_EQ(again.integer("count"), 3);
    EXPECT_EQ(again.data("blob"), QByteArray("{\"x\":1}"));
    again.remove("name");
    EXPECT_FALSE(onDisk(path).contains("name"));
    again.setValue("count", QVariant());
    EXPECT_EQ(onDisk(path), (QVariantMap{{"blob", QByteArray("{\"x\":1}")}}));
}

TEST_F(PlistUserDefaultsTest, ReadsAnXmlFileAndRewritesItAsBinary) {
    writeFile(path, plist::toXml(QVariantMap{{"on", true}, {"ratio", 0.5}}));
    PlistUserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolValue("on"));
    EXPECT_DOUBLE_EQ(defaults.doubleValue("ratio"), 0.5);
    defaults.setValue("more", QString("x"));
    EXPECT_TRUE(readFile(path).startsWith("bplist00"));
    EXPECT_EQ(onDisk(path).size(), 3);
}

TEST_F(PlistUserDefaultsTest, WithALoopABurstOfChangesIsOneWriteOnTheLoop) {
    VirtualMainLoop loop;
    PlistUserDefaults defaults(path, &loop);
    for (int i = 0; i < 50; ++i) defaults.setValue(QString("k%1").arg(i), qint64(i));
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written before the loop runs";
    EXPECT_EQ(defaults.integer("k49"), 49);
    loop.runPending();
    EXPECT_EQ(onDisk(path).size(), 50);

    // A later burst is written by its own posted write.
    defaults.setValue("k0", qint64(100));
    EXPECT_EQ(onDisk(path).value("k0"), QVariant(qint64(0)));
    loop.runPending();
    EXPECT_EQ(onDisk(path).value("k0"), QVariant(qint64(100)));
}

TEST_F(PlistUserDefaultsTest, SynchronizeAndTheDestructorWritePendingChanges) {
    VirtualMainLoop loop;
    {
        PlistUserDefaults defaults(path, &loop);
        defaults.setValue("a", qint64(1));
        defaults.synchronize();
        EXPECT_EQ(onDisk(path), (QVariantMap{{"a", qint64(1)}}));
        defaults.setValue("b", qint64(2));
    }
    EXPECT_EQ(onDisk(path), (QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}}));
    loop.runPending(); // the write posted by the gone object does nothing
}

TEST_F(PlistUserDefaultsTest, UnreadableFileIsSetAsideUnderADatedNameAndTheDomainStartsEmpty) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"garbage", QByteArray("this is not a property list")},
        {"empty file", QByteArray()},
        {"array, not a dictionary", plist::toBinary(QVariantList{qint64(1), qint64(2)})},
        {"truncated binary", plist::toBinary(QVariantMap{{"a", QString("long enough value")}}).left(20)},
        {"string at the top", plist::toXml(QString("hello"))},
    };
    VirtualMainLoop loop; // 2026-12-17 09:00:00 UTC
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir + "/Vantrel").removeRecursively();
        writeFile(path, c.bytes);
        PlistUserDefaults defaults(path, &loop);
        EXPECT_FALSE(defaults.persistentDomain().has_value());
        const QString aside = dir + "/Vantrel/com.example.Test.unreadable-2026-12-17T09-00-00.plist";
        EXPECT_EQ(defaults.setAsidePath(), aside);
        EXPECT_EQ(readFile(aside), c.bytes);
        EXPECT_FALSE(QFile::exists(path));
        defaults.setValue("fresh", true);
        defaults.synchronize();
        EXPECT_EQ(onDisk(path), (QVariantMap{{"fresh", true}}));
    }
}

TEST_F(PlistUserDefaultsTest, SecondSetAsideInTheSameSecondGetsItsOwnName) {
    VirtualMainLoop loop;
    writeFile(path, "bad one");
    PlistUserDefaults first(path, &loop);
    EXPECT_FALSE(first.persistentDomain().has_value());
    writeFile(path, "bad two");
    PlistUserDefaults second(path, &loop);
    EXPECT_FALSE(second.persistentDomain().has_value());
    EXPECT_EQ(readFile(dir + "/Vantrel/com.example.Test.unreadable-2026-12-17T09-00-00.plist"), "bad one");
    EXPECT_EQ(readFile(dir + "/Vantrel/com.example.Test.unreadable-2026-12-17T09-00-00-2.plist"), "bad two");
}

TEST_F(PlistUserDefaultsTest, PersistentDomainReplaceAndRemove) {
    PlistUserDefaults defaults(path);
    defaults.setValue("old", qint64(1));
    defaults.setPersistentDomain({{"new", QString("n")}});
    EXPECT_FALSE(defaults.contains("old"));
    EXPECT_EQ(onDisk(path), (QVariantMap{{"new", QString("n")}}));

    defaults.removePersistentDomain();
    EXPECT_FALSE(defaults.persistentDomain().has_value());
    EXPECT_FALSE(QFile::exists(path));
    PlistUserDefaults again(path);
    EXPECT_FALSE(again.persistentDomain().has_value());

    // An emptied domain is still a domain.
    again.setValue("x", qint64(1));
    again.remove("x");
    ASSERT_TRUE(PlistUserDefaults(path).persistentDomain().has_value());
    EXPECT_TRUE(PlistUserDefaults(path).persistentDomain()->isEmpty());
}

TEST_F(PlistUserDefaultsTest, AFailedWriteIsReportedAndRetried) {
    writeFile(dir + "/blocked", "a file where the folder should be");
    const QString blockedPath = dir + "/blocked/com.example.Test.plist";
    PlistUserDefaults defaults(blockedPath);
    defaults.setValue("a", qint64(1));
    EXPECT_TRUE(defaults.lastWriteFailed());
    EXPECT_EQ(defaults.integer("a"), 1);

    QFile::remove(dir + "/blocked");
    defaults.synchronize();
    EXPECT_FALSE(defaults.lastWriteFailed());
    EXPECT_EQ(onDisk(blockedPath), (QVariantMap{{"a", qint64(1)}}));
}

TEST(PlistUserDefaultsPath, LivesUnderTheConfigFolder) {
    EXPECT_EQ(PlistUserDefaults::defaultPath("com.vantrel.Vantrel", "/cfg"), "/cfg/Vantrel/com.vantrel.Vantrel.plist");
    EXPECT_EQ(PlistUserDefaults::defaultPath("id"), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Vantrel/id.plist");
}
