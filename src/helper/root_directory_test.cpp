#include "helper/root_directory.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

using Kind = RootDirectory::Failure::Kind;

const RootDirectory::Trust kMine{{std::uint32_t(::geteuid())}, false};
const QStringList kComponents{"var", "lib", "Vantrel", "ChargeHelper"};
const std::map<QString, int> kModes{{"Vantrel", 0755}, {"ChargeHelper", 0700}};

QString base(const char* name) {
    const QString root = testing::makeTempDir(name);
    ::chmod(root.toLocal8Bit().constData(), 0700);
    QDir().mkpath(root + "/var/lib");
    ::chmod((root + "/var").toLocal8Bit().constData(), 0755);
    ::chmod((root + "/var/lib").toLocal8Bit().constData(), 0755);
    return root;
}

std::variant<std::unique_ptr<RootDirectory>, RootDirectory::Failure> openState(const QString& root) {
    return RootDirectory::open(root, kComponents, kModes, kMine);
}

int modeOf(const QString& path) {
    struct stat st {};
    ::lstat(path.toLocal8Bit().constData(), &st);
    return int(st.st_mode & 07777);
}

TEST(RootDirectory, CreatesItsLastTwoFoldersWithExactModesUnderAStrictUmask) {
    const QString root = base("rootdir-create");
    const mode_t old = ::umask(0077);
    auto opened = openState(root);
    ::umask(old);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<RootDirectory>>(opened));
    EXPECT_EQ(modeOf(root + "/var/lib/Vantrel"), 0755);
    EXPECT_EQ(modeOf(root + "/var/lib/Vantrel/ChargeHelper"), 0700);
}

TEST(RootDirectory, RefusesFoldersOthersCouldTamperWith) {
    struct Row {
        const char* name;
        void (*plant)(const QString& root);
        RootDirectory::Failure failure;
    };
    const Row rows[] = {
        {"group-writable", [](const QString& r) { QDir().mkpath(r + "/var/lib/Vantrel"); ::chmod((r + "/var/lib/Vantrel").toLocal8Bit(), 0775); },
         {Kind::writableByOthers, "Vantrel"}},
        {"sticky shared", [](const QString& r) { QDir().mkpath(r + "/var/lib/Vantrel"); ::chmod((r + "/var/lib/Vantrel").toLocal8Bit(), 01777); },
         {Kind::writableByOthers, "Vantrel"}},
        {"symlink", [](const QString& r) {
             QDir().mkpath(r + "/var/lib/Vantrel");
             QDir().mkpath(r + "/elsewhere");
             QFile::link(r + "/elsewhere", r + "/var/lib/Vantrel/ChargeHelper");
         }, {Kind::link, "ChargeHelper"}},
        {"file", [](const QString& r) { QFile f(r + "/var/lib/Vantrel"); f.open(QIODevice::WriteOnly); }, {Kind::notDirectory, "Vantrel"}},
        {"missing lib", [](const QString& r) { QDir(r + "/var/lib").removeRecursively(); }, {Kind::missing, "lib"}},
    };
    for (const auto& row : rows) {
        const QString root = base("rootdir-refuse");
        row.plant(root);
        auto opened = openState(root);
        ASSERT_TRUE(std::holds_alternative<RootDirectory::Failure>(opened)) << row.name;
        EXPECT_EQ(std::get<RootDirectory::Failure>(opened), row.failure) << row.name;
    }
    const QString root = base("rootdir-owner");
    auto foreign = RootDirectory::open(root, kComponents, kModes, RootDirectory::Trust{{::geteuid() + 1}, false});
    EXPECT_EQ(std::get<RootDirectory::Failure>(foreign).kind, Kind::wrongOwner);
}

TEST(RootDirectory, BadNamesAreRefusedBeforeTouchingTheDisk) {
    for (const QString& bad : {QString(), QStringLiteral(".."), QStringLiteral("a/b"), QString(256, 'x')}) {
        auto opened = RootDirectory::open("/nonexistent-root", {"ok", bad}, {}, kMine);
        EXPECT_EQ(std::get<RootDirectory::Failure>(opened), (RootDirectory::Failure{Kind::badName, bad}));
    }
    EXPECT_TRUE(RootDirectory::isValidName(QString(255, 'x')));
}

TEST(RootDirectory, ReadsOnlyPrivateSingleLinkFilesWithinTheLimit) {
    const QString root = base("rootdir-read");
    auto dir = std::move(std::get<std::unique_ptr<RootDirectory>>(openState(root)));
    const QString folder = root + "/var/lib/Vantrel/ChargeHelper/";
    ASSERT_TRUE(dir->write("state.json", QByteArray(65536, ' '), 0600));
    EXPECT_EQ(modeOf(folder + "state.json"), 0600);
    EXPECT_TRUE(dir->read("state.json", 65536));
    EXPECT_FALSE(dir->read("state.json", 65535));
    ASSERT_TRUE(dir->write("linked", "{}", 0600));
    ::link((folder + "linked").toLocal8Bit(), (folder + "second").toLocal8Bit());
    EXPECT_FALSE(dir->read("linked", 100));
    ASSERT_TRUE(dir->write("shared", "{}", 0600));
    ::chmod((folder + "shared").toLocal8Bit(), 0620);
    EXPECT_FALSE(dir->read("shared", 100));
    QFile::link(folder + "state.json", folder + "pointer");
    EXPECT_FALSE(dir->read("pointer", 100000));
    EXPECT_TRUE(dir->contains("pointer"));
    // A stale temporary file of this process is replaced, and none is left behind.
    QFile stale(folder + "floor." + QString::number(::getpid()) + ".tmp");
    stale.open(QIODevice::WriteOnly);
    stale.close();
    ASSERT_TRUE(dir->write("floor", "1", 0600));
    EXPECT_FALSE(QFile::exists(stale.fileName()));
    EXPECT_EQ(dir->remove("floor"), 0);
    EXPECT_EQ(dir->remove("floor"), ENOENT);
}

} // namespace
} // namespace vantrel
