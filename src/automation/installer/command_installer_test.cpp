#include "automation/installer/command_installer.h"

#include "kit/testing/test_environment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;

namespace {

struct Fixture {
    QString root = vantrel::testing::makeTempDir("command-installer");
    QString home = root + "/home";
    QString app = root + "/opt/Vantrel/Vantrel";
    QString system = root + "/usr-local-bin/vantrel";
    Fixture() {
        QDir().mkpath(home);
        QDir().mkpath(root + "/opt/Vantrel");
        QDir().mkpath(root + "/usr-local-bin");
        QFile f(app);
        f.open(QIODevice::WriteOnly);
    }
    CommandInstaller installer() const { return CommandInstaller(home, app, system); }
};

} // namespace

TEST(CommandInstaller, InstallsTheUserLinkWithNewFoldersOpenToAll) {
    Fixture f;
    ::umask(077);
    EXPECT_FALSE(f.installer().isInstalled());
    EXPECT_EQ(f.installer().install(), std::nullopt);
    ::umask(022);
    EXPECT_EQ(f.installer().linkPath(), f.home + "/.local/bin/vantrel");
    EXPECT_EQ(QFile::symLinkTarget(f.installer().linkPath()), f.app);
    EXPECT_TRUE(f.installer().isInstalled());
    struct stat st {};
    ::stat(QFile::encodeName(f.home + "/.local").constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(CommandInstaller, ReplacesAnOldLinkButNeverAFile) {
    Fixture f;
    QDir().mkpath(f.home + "/.local/bin");
    ASSERT_TRUE(QFile::link(f.root + "/old/Vantrel", f.installer().linkPath()));
    EXPECT_FALSE(f.installer().isInstalled());
    EXPECT_EQ(f.installer().install(), std::nullopt);
    EXPECT_TRUE(f.installer().isInstalled());

    Fixture g;
    QDir().mkpath(g.home + "/.local/bin");
    QFile plain(g.installer().linkPath());
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    EXPECT_EQ(g.installer().install(),
              QString("There's already a file called vantrel in ~/.local/bin. Move it away, then try again."));
    EXPECT_EQ(QFile(g.installer().linkPath()).size(), 10);
}

TEST(CommandInstaller, LinksAreComparedAsStored) {
    Fixture f;
    ASSERT_TRUE(QFile::link(f.app, f.system));
    EXPECT_TRUE(f.installer().isInstalled()); // the system link counts
    EXPECT_EQ(f.installer().install(), std::nullopt); // and the user link is still added
    EXPECT_TRUE(QFileInfo(f.installer().linkPath()).isSymLink());

    Fixture g;
    const QString alias = g.root + "/alias";
    ASSERT_TRUE(QFile::link(g.app, alias));
    ASSERT_TRUE(QFile::link(alias, g.system)); // names the app through another link
    EXPECT_FALSE(g.installer().isInstalled());
    EXPECT_FALSE(g.installer().pointsHere(g.app)); // a plain file
    EXPECT_FALSE(g.installer().pointsHere(g.root + "/missing"));
}

TEST(CommandInstaller, Failures) {
    EXPECT_EQ(CommandInstaller("/tmp", "").install(), QString("Vantrel couldn't find itself."));
    Fixture f;
    QFile blocker(f.home + "/.local");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failure = f.installer().install();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith("Vantrel couldn't make ~/.local/bin: ")) << failure->toStdString();
}
