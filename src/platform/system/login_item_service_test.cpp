#include "platform/system/login_item_service.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include "kit/testing/test_environment.h"

namespace vantrel {
namespace {

QString read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

TEST(XdgAutostartLoginItems, RegisterWritesAnEntryAndUnregisterRemovesIt) {
    const QString folder = testing::makeTempDir("config") + "/autostart";
    XdgAutostartLoginItems items(folder, "/opt/Vantrel/bin/Vantrel");
    EXPECT_EQ(items.entryPath(), folder + "/vantrel.desktop");

    EXPECT_FALSE(items.isRegistered());
    EXPECT_EQ(items.registerMainApp(), std::nullopt);
    EXPECT_TRUE(items.isRegistered());
    const QString entry = read(items.entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/Vantrel/bin/Vantrel\"\n"));

    EXPECT_EQ(items.registerMainApp(), std::nullopt); // again: still one entry
    EXPECT_EQ(items.unregisterMainApp(), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(items.entryPath()));
    EXPECT_FALSE(items.isRegistered());
    EXPECT_EQ(items.unregisterMainApp(), std::nullopt); // nothing to undo
}

TEST(XdgAutostartLoginItems, FailuresGiveATextToShow) {
    const QString dir = testing::makeTempDir("config");
    QFile blocker(dir + "/autostart");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartLoginItems blocked(dir + "/autostart", "/opt/Vantrel/bin/Vantrel");
    const auto error = blocked.registerMainApp();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());

    EXPECT_TRUE(XdgAutostartLoginItems(dir + "/a", "relative/Vantrel").registerMainApp());
    EXPECT_TRUE(XdgAutostartLoginItems(dir + "/a", "").registerMainApp());
    // A line break would let the path add lines of its own to the entry.
    EXPECT_TRUE(XdgAutostartLoginItems(dir + "/a", "/x\nExec=/bin/sh").registerMainApp());
    EXPECT_FALSE(QFileInfo::exists(dir + "/a/vantrel.desktop"));
}

TEST(XdgAutostartLoginItems, ExecValueQuotesEverythingSpecial) {
    const std::pair<QString, QString> cases[] = {
        {"/opt/Vantrel", R"("/opt/Vantrel")"},
        {"/My Apps/Vantrel", R"("/My Apps/Vantrel")"},
        {"/a\"b", R"("/a\\"b")"},
        {"/a$HOME", R"("/a\\$HOME")"},
        {"/a`id`", R"("/a\\`id\\`")"},
        {"/a\\b", R"("/a\\\\b")"},
        {"/100%u", R"("/100%%u")"},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(XdgAutostartLoginItems::execValue(path), expected) << path.toStdString();
    }
}

TEST(XdgAutostartLoginItems, DefaultFolderFollowsXdgConfigHome) {
    EXPECT_EQ(XdgAutostartLoginItems::defaultAutostartFolder(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/autostart");
}

} // namespace
} // namespace vantrel
