#include "tools/clipboard_history/picker/file_availability.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/ui/app_lists.h"
#include "kit/testing/test_environment.h"
#include "tools/clipboard_history/engine/clipboard_settings.h"
#include "tools/clipboard_history/picker/clip_picker_view.h"

#include <QDir>
#include <QFileInfo>
#include "kit/base/relative_date.h"
#include <QFile>
#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// Holds file checks until the test lets them run, as a slow disk would.
struct HeldChecks {
    std::vector<std::function<void()>> jobs;
    FileAvailability::Runner runner() {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAll() {
        auto now = std::move(jobs);
        jobs.clear();
        for (auto& job : now) job();
    }
};

QString touch(const QString& path) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

ClipItem fileClip(const std::vector<QString>& paths) {
    ClipItem clip;
    clip.id = QUuid::createUuid();
    clip.kind = ClipItem::Kind::files;
    clip.date = QDateTime::currentDateTime();
    for (const QString& path : paths) clip.files.push_back({path, makeBookmark(path)});
    return clip;
}

} // namespace

TEST(FileAvailability, OverallAndDetailLineFollowWhatTheChecksFind) {
    struct Case {
        const char* name;
        int removed; // how many of the two files are gone before the check runs
        FileAvailability::Overall overall;
        const char* word;
    };
    const Case cases[] = {
        {"both present", 0, FileAvailability::Overall::available, nullptr},
        {"one gone", 1, FileAvailability::Overall::someMissing, "Some missing"},
        {"both gone", 2, FileAvailability::Overall::allMissing, "Missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = vantrel::testing::makeTempDir(QStringLiteral("availability"));
        const ClipItem clip = fileClip({touch(dir + "/a.txt"), touch(dir + "/b.txt")});
        for (int i = 0; i < c.removed; ++i) QFile::remove(clip.files[std::size_t(i)].path);
        VirtualMainLoop loop;
        HeldChecks held;
        FileAvailability files(loop, held.runner());
        files.check({clip});
        const ClipboardSettings settings;
        const QString pending = clipDetailLine(clip, settings, &files, nullptr, clip.date);
        EXPECT_EQ(files.overall(clip), FileAvailability::Overall::checking);
        EXPECT_FALSE(pending.contains("Missing") || pending.contains("missing"));
        held.runAll();
        loop.runPending();
        EXPECT_EQ(files.overall(clip), c.overall);
        const QStringList parts = clipDetailLine(clip, settings, &files, nullptr, clip.date).split(QStringLiteral(" \u00B7 "));
        if (c.word) EXPECT_TRUE(parts.contains(QString::fromUtf8(c.word))) << parts.join('|').toStdString();
        else EXPECT_FALSE(parts.contains("Missing") || parts.contains("Some missing"));
        EXPECT_EQ(files.availableURLs(clip).size(), std::size_t(2 - c.removed));
    }
}

TEST(FileAvailability, AFileRenamedInItsFolderIsFoundThroughItsBookmark) {
    const QString dir = vantrel::testing::makeTempDir(QStringLiteral("availability-moved"));
    const ClipItem clip = fileClip({touch(dir + "/report.txt")});
    ASSERT_TRUE(QFile::rename(dir + "/report.txt", dir + "/report final.txt"));
    VirtualMainLoop loop;
    HeldChecks held;
    FileAvailability files(loop, held.runner());
    files.check({clip});
    held.runAll();
    loop.runPending();
    EXPECT_EQ(files.state(clip.files[0]), FileAvailability::State::available(dir + "/report final.txt"));
    EXPECT_EQ(files.availableURLs(clip), std::vector<QString>{dir + "/report final.txt"});
}

TEST(FileAvailability, EachPathIsCheckedOnceAndOnlyTheNewestCheckCounts) {
    const QString dir = vantrel::testing::makeTempDir(QStringLiteral("availability-once"));
    const ClipItem first = fileClip({touch(dir + "/a.txt"), dir + "/gone.txt"});
    const ClipItem again = fileClip({dir + "/a.txt"});
    ClipItem text;
    text.kind = ClipItem::Kind::text;
    VirtualMainLoop loop;
    HeldChecks held;
    FileAvailability files(loop, held.runner());
    int redraws = 0;
    QObject::connect(&files, &FileAvailability::changed, [&] { ++redraws; });
    files.check({first, again, text});
    files.check({first, again});
    EXPECT_EQ(held.jobs.size(), 2u); // one per path, whatever clips share it
    EXPECT_EQ(files.state(first.files[1]), FileAvailability::State::checking());

    // A second check of one path makes the first one's late answer stale.
    files.request(first.files[0]);
    QFile::remove(dir + "/a.txt");
    held.runAll();
    loop.runPending();
    EXPECT_EQ(files.state(first.files[0]), FileAvailability::State::missing());
    EXPECT_EQ(files.state(first.files[1]), FileAvailability::State::missing());
    EXPECT_EQ(redraws, 2);

    // Once recorded, a path isn't looked at again in this showing.
    touch(dir + "/a.txt");
    files.check({first});
    EXPECT_TRUE(held.jobs.empty());
}

TEST(FileAvailability, ResultsArrivingAfterThePickerClosedAreDropped) {
    const QString dir = vantrel::testing::makeTempDir(QStringLiteral("availability-closed"));
    VirtualMainLoop loop;
    HeldChecks held;
    auto files = std::make_unique<FileAvailability>(loop, held.runner());
    files->check({fileClip({touch(dir + "/a.txt")})});
    files.reset();
    held.runAll();
    loop.runPending(); // must not touch the gone object
    EXPECT_FALSE(loop.hasPending());
}

TEST(FileAvailability, ResolveAllKeepsTheOrderOfTheReferences) {
    const QString dir = vantrel::testing::makeTempDir(QStringLiteral("availability-all"));
    VirtualMainLoop loop;
    HeldChecks held;
    std::optional<std::vector<std::optional<QString>>> got;
    FileAvailability::resolveAll(loop, {}, [&](auto results) { got = results; }, held.runner());
    held.runAll();
    loop.runPending();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->empty());

    const ClipItem clip = fileClip({touch(dir + "/1"), dir + "/2", touch(dir + "/3")});
    FileAvailability::resolveAll(loop, clip.files, [&](auto results) { got = results; }, held.runner());
    EXPECT_EQ(got->size(), 0u); // nothing before the worker ran
    held.runAll();
    loop.runPending();
    const std::vector<std::optional<QString>> expected{dir + "/1", std::nullopt, dir + "/3"};
    EXPECT_EQ(*got, expected);
}

namespace {

class FakeApps final : public AppLookup {
public:
    std::optional<QString> applicationPath(const QString& bundleID) const override {
        if (bundleID == "com.apple.TextEdit") return QStringLiteral("/Applications/TextEdit.app");
        return std::nullopt;
    }
    QString displayName(const QString& path) const override { return QFileInfo(path).fileName(); }
    QImage icon(const QString&) const override { return {}; }
};

} // namespace

TEST(ClipRowText, DetailAndSpokenLinesNameWhatTheRowShows) {
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    ClipItem image;
    image.kind = ClipItem::Kind::image;
    image.preview = QStringLiteral("Screenshot");
    image.imageWidth = 320;
    image.imageHeight = 200;
    image.date = now.addSecs(-120);
    image.sourceBundleID = QStringLiteral("com.apple.TextEdit");
    const Pinboard board{QUuid::createUuid(), QStringLiteral("Work")};
    image.pinboardID = board.id;
    const FakeApps apps;
    struct Case {
        const char* name;
        ClipItem::OCRState ocr;
        std::optional<QString> ocrText;
        bool showsSource;
        std::optional<QString> bundle;
        const char* extra;   // the word the OCR state adds, if any
        const char* source;  // the app part, if any
    };
    const Case cases[] = {
        {"pending, app known", ClipItem::OCRState::pending, std::nullopt, true, "com.apple.TextEdit", "Reading text\u2026", "TextEdit"},
        {"done with empty text", ClipItem::OCRState::done, QString(), true, "org.gone.App", "Has text", "org.gone.App"},
        {"failed, app hidden", ClipItem::OCRState::failed, std::nullopt, false, "com.apple.TextEdit", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipItem clip = image;
        clip.ocrState = c.ocr;
        clip.ocrText = c.ocrText;
        clip.sourceBundleID = c.bundle;
        ClipboardSettings settings;
        settings.showsSourceApp = c.showsSource;
        QStringList expected{clip.summary()};
        if (c.extra) expected << QString::fromUtf8(c.extra);
        if (c.source) expected << QString::fromUtf8(c.source);
        expected << relativeDateText(clip.date, now);
        EXPECT_EQ(clipDetailLine(clip, settings, nullptr, &apps, now), expected.join(QString::fromUtf8(" \u00B7 ")));
    }
    EXPECT_EQ(clipAccessibilityText(image, {board}, true, now),
              "Image, " + image.title() + ", " + relativeDateText(image.date, now) + ", pinned in Work, chosen");
    // A deleted pinboard is not spoken.
    EXPECT_FALSE(clipAccessibilityText(image, {}, false, now).contains("pinned"));
}
