#include "platform/metadata/metadata_tools.h"

#include "kit/testing/test_environment.h"
#include "platform/core/property_list.h"
#include "platform/metadata/file_metadata_index.h"
#include "platform/process/process_runner.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void makeApp(const QString& path, const QString& bundleId) {
    QVariantMap info{{"CFBundleIdentifier", bundleId}, {"CFBundleName", "Vantrel"}};
    writeFile(path + "/Contents/Info.plist", plist::toXml(info));
}

TEST(MetadataToolsTest, FindsAppsByBundleIdentifierAndFilesByName) {
    const QString root = QFileInfo(testing::makeTempDir("tools")).canonicalFilePath();
    makeApp(root + "/Applications/Vantrel.app", "com.vantrel.Vantrel");
    makeApp(root + "/Applications/Old/Vantrel.app", "com.vantrel.Vantrel");
    makeApp(root + "/Applications/Other.app", "com.example.Other");
    writeFile(root + "/Applications/readme.txt", "x");
    FileMetadataIndex index(1);
    ProcessRunner runner;
    MetadataTools::install(runner, index);

    struct Case {
        const char* name;
        QStringList arguments;
        int status;
        QByteArray output;
    };
    const QString apps = root + "/Applications";
    const std::vector<Case> cases = {
        {"bundle id", {"-onlyin", apps, "kMDItemCFBundleIdentifier == 'com.vantrel.Vantrel'"}, 0,
         (apps + "/Old/Vantrel.app\n" + apps + "/Vantrel.app\n").toUtf8()},
        {"double quotes", {"-onlyin", apps, "kMDItemCFBundleIdentifier == \"com.example.Other\""}, 0,
         (apps + "/Other.app\n").toUtf8()},
        {"unknown id", {"-onlyin", apps, "kMDItemCFBundleIdentifier == 'nobody'"}, 0, {}},
        {"name option", {"-onlyin", apps, "-name", "READ"}, 0, (apps + "/readme.txt\n").toUtf8()},
        {"plain words", {"-onlyin", apps, "read", "me"}, 0, (apps + "/readme.txt\n").toUtf8()},
        {"nul separated", {"-0", "-onlyin", apps, "-name", "readme"}, 0, (apps + "/readme.txt").toUtf8() + QByteArray(1, '\0')},
        {"no query", {"-onlyin", apps}, 64, {}},
        {"unknown option", {"-live", "x"}, 64, {}},
        {"odd query", {"-onlyin", apps, "kMDItemFSName == x' || true"}, 64, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessRequest request;
        request.program = "/usr/bin/mdfind";
        request.arguments = c.arguments;
        const ProcessResult r = runner.run(request);
        EXPECT_EQ(r.exitStatus, c.status);
        EXPECT_EQ(r.standardOutput, c.output);
    }
}

TEST(MetadataToolsTest, ImportReadsAPathAgain) {
    const QString root = QFileInfo(testing::makeTempDir("import")).canonicalFilePath();
    writeFile(root + "/a.txt", "x");
    FileMetadataIndex index(1);
    ASSERT_TRUE(index.addRoot(root));
    writeFile(root + "/b.txt", "y");
    EXPECT_EQ(MetadataTools::import(index, {root + "/b.txt"}).exitStatus, 0);
    EXPECT_EQ(MetadataTools::find(index, {"-onlyin", root, "-name", "b.txt"}).standardOutput, (root + "/b.txt\n").toUtf8());
    EXPECT_EQ(MetadataTools::import(index, {root + "/missing"}).exitStatus, 1);
    EXPECT_EQ(MetadataTools::import(index, {}).exitStatus, 64);
}

} // namespace
} // namespace vantrel
