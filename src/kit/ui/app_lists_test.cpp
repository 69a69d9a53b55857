#include "kit/ui/app_lists.h"

#include "kit/ui/file_thumbnail.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/ui/view_test_support.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QThreadPool>
#include <gmock/gmock.h>

namespace vantrel {
namespace {

struct FakeAppLookup : AppLookup {
    QHash<QString, QString> apps{{"com.apple.mail", "/Applications/Mail.app"},
                                 {"com.example.tool", "/Applications/My.app Tool.app"},
                                 {"com.apple.notes", "/Applications/Notes.app"}};
    mutable int iconRequests = 0;
    std::optional<QString> applicationPath(const QString& id) const override {
        auto it = apps.constFind(id);
        if (it == apps.constEnd()) return std::nullopt;
        return it.value();
    }
    QString displayName(const QString& path) const override { return path.section('/', -1); }
    QImage icon(const QString&) const override {
        ++iconRequests;
        QImage img(64, 64, QImage::Format_ARGB32_Premultiplied);
        img.fill(QColor(0x33, 0x99, 0xFF));
        return img;
    }
};

TEST(AppLists, NamesIconsAndCache) {
    clearFileIconCache();
    FakeAppLookup ws;
    EXPECT_EQ(appDisplayName(ws, "com.apple.mail"), "Mail");
    EXPECT_EQ(appDisplayName(ws, "com.example.tool"), "My.app Tool") << "only the trailing .app goes";
    EXPECT_EQ(appDisplayName(ws, "com.missing"), "com.missing");
    EXPECT_FALSE(smallAppIcon(ws, "com.missing").has_value());
    auto small = smallAppIcon(ws, "com.apple.mail");
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(small->size(), QSize(16, 16));
    EXPECT_EQ(cachedFileIcon(ws, "/Applications/Mail.app").size(), QSize(64, 64)) << "the cached image is never resized";
    EXPECT_EQ(ws.iconRequests, 1);
}

TEST(AppLists, DesktopWorkspaceNamesAndIcons) {
    QString dir = testing::makeTempDir("apps");
    QDir().mkpath(dir + "/Preview.app");
    DesktopAppLookup ws([&](const QString& id) -> std::optional<QString> {
        if (id == "com.apple.Preview") return dir + "/Preview.app";
        return std::nullopt;
    });
    EXPECT_EQ(appDisplayName(ws, "com.apple.Preview"), "Preview");
    EXPECT_EQ(appDisplayName(ws, "com.none"), "com.none");
    EXPECT_FALSE(ws.icon(dir + "/Preview.app").isNull());
}

TEST(AppLists, ListEdits) {
    struct Row {
        QStringList list, chosen, expected;
    };
    const Row rows[] = {
        {{"a"}, {"a"}, {"a"}},
        {{"a", "b"}, {"c", "a", "d"}, {"a", "b", "c", "d"}},
        {{}, {"x", "x"}, {"x"}},
    };
    for (const auto& r : rows) EXPECT_EQ(appendingApps(r.list, r.chosen), r.expected);
    EXPECT_EQ(removingApp({"a", "b", "a", "c"}, "a"), (QStringList{"b", "c"}));
    const QStringList dup{"a", "a", "b"};
    EXPECT_FALSE(rowHasDivider(dup, 0));
    EXPECT_FALSE(rowHasDivider(dup, 1)) << "a second copy of the first shows no divider";
    EXPECT_TRUE(rowHasDivider(dup, 2));
}

TEST(AppLists, IconAndChipOfUnknownApp) {
    FakeAppLookup ws;
    AppIcon missing(ws, "com.missing", 20);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(missing.sizeHint(), QSize(0, 0));
    AppChip chip(ws, "com.missing");
    EXPECT_EQ(chip.nameLabel()->text(), "com.missing");
    AppChip known(ws, "com.apple.mail");
    testing::showAt(&known, known.sizeHint().width());
    testing::saveScreenshot(&known, "app_chip");
}

TEST(AppListPopover, AddRemoveAndDividers) {
    FakeAppLookup ws;
    QStringList list;
    Binding<QStringList> binding{[&] { return list; }, [&](QStringList v) { list = v; }, nullptr};
    QStringList chosen;
    int chooserCalls = 0;
    bool askedMultiple = false;
    AppListPopover popover(ws, "Never quit", "These apps stay open.", binding, [&](bool multiple) {
        ++chooserCalls;
        askedMultiple = multiple;
        return chosen;
    });
    testing::showAt(&popover, 320);
    EXPECT_EQ(popover.width(), 320);
    EXPECT_TRUE(testing::showsText(&popover, "No apps yet."));

    chosen = {"com.apple.mail", "com.apple.notes", "com.missing"};
    testing::click(popover.addButton());
    EXPECT_TRUE(askedMultiple);
    EXPECT_EQ(list, chosen);
    EXPECT_EQ(popover.dividerCount(), 2);

    chosen = {"com.apple.notes", "com.example.tool"};
    testing::click(popover.addButton());
    EXPECT_EQ(list, (QStringList{"com.apple.mail", "com.apple.notes", "com.missing", "com.example.tool"}));

    chosen = {};
    testing::click(popover.addButton()); // cancelled
    EXPECT_EQ(list.size(), 4);

    QApplication::processEvents();
    testing::saveScreenshot(&popover, "app_list_popover");
    testing::click(popover.removeButtons().front());
    QApplication::processEvents();
    EXPECT_EQ(list.first(), "com.apple.notes");
    EXPECT_EQ(popover.dividerCount(), 2) << "the new first row lost its divider";
    EXPECT_EQ(popover.width(), 320);
}

struct FakeThumbnails : ThumbnailService {
    struct Pending {
        QString path;
        QSize pixels;
        std::function<void(std::optional<QImage>)> done;
    };
    std::vector<Pending> pending;
    void request(const QString& path, QSize pixels, std::function<void(std::optional<QImage>)> done) override {
        pending.push_back({path, pixels, std::move(done)});
    }
};

TEST(FileThumbnail, CacheKey) {
    struct Row {
        double size, scale;
        std::optional<double> modified;
        QString expected;
    };
    const Row rows[] = {
        {64, 2, 1700000000.0, "/f.png#128#1700000000.0"},
        {64, 2, 1700000000.25, "/f.png#128#1700000000.25"},
        {33.3, 1.5, std::nullopt, "/f.png#49#0.0"},
        {10, 1, 0.1, "/f.png#10#0.1"},
    };
    for (const auto& r : rows) EXPECT_EQ(thumbnailCacheKey("/f.png", r.size, r.scale, r.modified), r.expected);
}

TEST(FileThumbnail, IconFirstThenThumbnailCachedAndStaleResultsDropped) {
    clearThumbnailCache();
    FakeAppLookup ws;
    FakeThumbnails service;
    QString dir = testing::makeTempDir("thumbs");
    QString a = dir + "/a.png", b = dir + "/b.png";
    for (const QString& p : {a, b}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QImage wideImage(200, 100, QImage::Format_ARGB32_Premultiplied);
    wideImage.fill(Qt::red);

    {
        FileThumbnail view(ws, service, a, 64);
        testing::showAt(&view, 64);
        ASSERT_EQ(service.pending.size(), 1u);
        EXPECT_FALSE(view.hasThumbnail());
        EXPECT_EQ(service.pending[0].pixels, QSize(64, 64) * view.devicePixelRatioF());
        service.pending[0].done(wideImage);
        EXPECT_TRUE(view.hasThumbnail());
        EXPECT_DOUBLE_EQ(view.cornerRadius(), 64 * 0.18);
        testing::saveScreenshot(&view, "file_thumbnail");

        // Another file: the old thumbnail goes and a late answer for it is dropped.
        view.setPath(b);
        EXPECT_FALSE(view.hasThumbnail());
        ASSERT_EQ(service.pending.size(), 2u);
        service.pending[0].done(wideImage);
        EXPECT_FALSE(view.hasThumbnail());
        service.pending[1].done(std::nullopt); // no thumbnail: the icon stays
        EXPECT_FALSE(view.hasThumbnail());
    }
    // Same file and size again: straight from the cache, no request.
    FileThumbnail again(ws, service, a, 64);
    testing::showAt(&again, 64);
    EXPECT_TRUE(again.hasThumbnail());
    EXPECT_EQ(service.pending.size(), 2u);
}

TEST(FileThumbnail, PictureServiceReadsImages) {
    VirtualMainLoop loop;
    ImageThumbnailService service(loop);
    QString dir = testing::makeTempDir("thumbs2");
    QImage img(300, 100, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(dir + "/pic.png"));
    std::optional<std::optional<QImage>> result;
    service.request(dir + "/pic.png", QSize(64, 64), [&](std::optional<QImage> r) { result = r; });
    service.request(dir + "/missing.png", QSize(64, 64), [&](std::optional<QImage>) {});
    QThreadPool::globalInstance()->waitForDone();
    loop.runPending();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(result->has_value());
    EXPECT_GE((*result)->height(), 64);
}

// At quit the loop goes soon after the service: reads still queued must
// never run, and one under way must end first, or they post to a loop that is gone.
TEST(FileThumbnail, PictureServiceReadsNothingOnceItIsGone) {
    auto loop = std::make_unique<VirtualMainLoop>();
    auto service = std::make_unique<ImageThumbnailService>(*loop);
    QString dir = testing::makeTempDir("thumbs-quit");
    QImage img(600, 400, QImage::Format_RGB32);
    img.fill(Qt::green);
    ASSERT_TRUE(img.save(dir + "/pic.png"));
    int delivered = 0;
    for (int i = 0; i < 32; ++i) service->request(dir + "/pic.png", QSize(64, 64), [&](std::optional<QImage>) { ++delivered; });
    service.reset();
    loop.reset();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(delivered, 0);
}

} // namespace
} // namespace vantrel
