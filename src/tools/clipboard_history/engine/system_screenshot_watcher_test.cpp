#include "tools/clipboard_history/engine/system_screenshot_watcher.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/core/places.h"
#include "platform/core/property_list.h"
#include "platform/system/folder_access.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>
#include <sys/xattr.h>

using namespace vantrel;

namespace {

struct TestPlaces final : Places {
    QString home;
    QString path(Place place) const override {
        if (place == Place::preferences) return home + "/prefs";
        return home;
    }
    QString resolveMacPath(const QString& macPath) const override { return macPath; }
    QString simulatedRoot() const override { return home; }
};

struct TestAccess final : FolderAccess {
    bool denied = false;
    FolderListing listFolder(const QString&) const override { return denied ? FolderListing::denied : FolderListing::listed; }
};

bool writePicture(const QString& path, std::optional<QVariant> captureFlag) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!image.save(path, "PNG")) return false;
    if (!captureFlag) return true;
    const QByteArray value = plist::toXml(*captureFlag);
    return ::setxattr(QFile::encodeName(path).constData(), SystemScreenshotWatcher::kAttribute, value.constData(),
                      std::size_t(value.size()), 0) == 0;
}

struct Rig {
    VirtualMainLoop loop{QDateTime::currentDateTimeUtc()};
    TestPlaces places;
    TestAccess access;
    std::unique_ptr<SystemScreenshotWatcher> watcher;
    QStringList reported;
    std::vector<std::optional<QString>> problems;
    Rig() {
        places.home = vantrel::testing::makeTempDir("shots");
        QDir(places.home).mkpath("Desktop");
        QDir(places.home).mkpath("prefs");
        watcher = std::make_unique<SystemScreenshotWatcher>(loop, places, &access, true);
        watcher->onScreenshot = [this](const QString& f) { reported << QFileInfo(f).fileName(); };
        watcher->onProblem = [this](const std::optional<QString>& p) { problems.push_back(p); };
    }
    void setPreferences(const QVariantMap& domain) {
        QFile f(places.home + "/prefs/com.apple.screencapture.plist");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(plist::toXml(domain));
    }
    QString desktop() const { return places.home + "/Desktop"; }
};

} // namespace

TEST(SystemScreenshotWatcher, TheFolderFollowsThePreferences) {
    Rig rig;
    EXPECT_EQ(rig.watcher->screenshotFolder(), rig.desktop());
    rig.setPreferences({{"location", "~/nowhere"}});
    EXPECT_EQ(rig.watcher->screenshotFolder(), rig.desktop());
    QDir(rig.places.home).mkpath("Shots");
    rig.setPreferences({{"location", "~/Shots"}});
    EXPECT_EQ(rig.watcher->screenshotFolder(), rig.places.home + "/Shots");
    rig.setPreferences({{"target", "clipboard"}});
    EXPECT_EQ(rig.watcher->screenshotFolder(), std::nullopt);
    rig.watcher->start();
    rig.loop.runPending();
    ASSERT_EQ(rig.problems.size(), 1u);
    EXPECT_EQ(rig.problems.back(), std::nullopt);
}

TEST(SystemScreenshotWatcher, OnlyScreenCapturesAreReportedOnceOldestFirst) {
    Rig rig;
    if (!writePicture(rig.desktop() + "/probe.png", QVariant(true)))
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    QFile::remove(rig.desktop() + "/probe.png");
    rig.watcher->start();
    rig.loop.runPending();
    ASSERT_TRUE(writePicture(rig.desktop() + "/Screenshot 1.png", QVariant(true)));
    ASSERT_TRUE(writePicture(rig.desktop() + "/photo.png", std::nullopt));
    ASSERT_TRUE(writePicture(rig.desktop() + "/not a capture.png", QVariant(false)));
    ASSERT_TRUE(writePicture(rig.desktop() + "/Screenshot 2.png", QVariant(1)));
    rig.watcher->folderChanged();
    rig.loop.advance(0.25);
    EXPECT_EQ(rig.reported, (QStringList{"Screenshot 1.png", "Screenshot 2.png"}));
    rig.loop.advance(1);
    rig.watcher->folderChanged();
    rig.loop.advance(2);
    EXPECT_EQ(rig.reported.size(), 2); // each name once

    // A stop while a scan is pending drops it.
    ASSERT_TRUE(writePicture(rig.desktop() + "/Screenshot 3.png", QVariant(true)));
    rig.watcher->folderChanged();
    rig.watcher->stop();
    rig.loop.advance(2);
    EXPECT_EQ(rig.reported.size(), 2);
}

TEST(SystemScreenshotWatcher, AFolderItMayNotReadIsNamedInTheProblem) {
    Rig rig;
    rig.access.denied = true;
    rig.watcher->start();
    rig.loop.runPending();
    ASSERT_FALSE(rig.problems.empty());
    EXPECT_EQ(rig.problems.back(),
              QString::fromUtf8("Vantrel can't see the Desktop folder, where macOS saves screenshots. Allow it in System "
                                "Settings \u203A Privacy & Security \u203A Files & Folders."));
}

TEST(SystemScreenshotWatcher, LoadingKeepsPngBytesAndReencodesOthers) {
    const QString dir = vantrel::testing::makeTempDir("load");
    QImage image(500, 250, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir + "/a.png", "PNG"));
    ASSERT_TRUE(image.save(dir + "/a.jpg", "JPEG"));
    QFile png(dir + "/a.png");
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    auto fromPng = SystemScreenshotWatcher::loadScreenshotImage(dir + "/a.png");
    ASSERT_TRUE(fromPng);
    EXPECT_EQ(fromPng->png, png.readAll());
    EXPECT_EQ(fromPng->pixelSize, QSize(500, 250));
    EXPECT_EQ(QImage::fromData(fromPng->thumbnail).size(), QSize(240, 120));
    auto fromJpeg = SystemScreenshotWatcher::loadScreenshotImage(dir + "/a.jpg");
    ASSERT_TRUE(fromJpeg);
    EXPECT_TRUE(fromJpeg->png.startsWith("\x89PNG"));
    EXPECT_FALSE(SystemScreenshotWatcher::loadScreenshotImage(dir + "/missing.png"));
}
