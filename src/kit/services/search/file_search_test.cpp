#include "kit/services/search/file_search.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "kit/services/search/fake_metadata_service.h"
#include "kit/services/search/search_test_support.h"
#include "kit/testing/test_environment.h"

#include <QSignalSpy>
#include <atomic>
#include <deque>
#include <future>
#include <thread>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
using testing::at;
using testing::FakeMetadataItem;
using testing::FakeMetadataService;
using testing::makePicture;

// Background work waits until the test lets it run.
struct QueuedExecutor {
    std::deque<std::function<void()>> jobs;
    FileSearch::Executor executor() {
        return [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    }
    void runAll() {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
};

QueryCalendar utc() {
    QueryCalendar c;
    c.zone = QTimeZone::utc();
    return c;
}

QStringList names(const std::vector<FileHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out.append(QFileInfo(h.url.toLocalFile()).fileName());
    return out;
}

class FileSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing::makeTempDir("file-search");
        pictures = PictureIndex::canonicalPath(dir) + "/Pictures";
        downloads = PictureIndex::canonicalPath(dir) + "/Downloads";
        QDir().mkpath(downloads);
        for (int i = 0; i < 4; ++i) {
            const QString digest = makePicture(QString("%1/pic%2.png").arg(pictures).arg(i), i + 1, at(2025, 3, 1 + i));
            table[digest.toStdString()] = {{"text", "Invoice from the shop"}};
        }
        recognition = std::make_unique<SimulatedPictureRecognition>(table);
        index = std::make_unique<PictureIndex>(dir + "/support/pictures.json", *recognition);
        index->setParallelism(1);
        search = std::make_unique<FileSearch>(loop, metadata, *index, background.executor());
        search->setCalendar([] { return utc(); });
    }

    void spotlightFinds(int count, const QString& folder) {
        metadata.nextResults.clear();
        for (int i = 0; i < count; ++i)
            metadata.nextResults.push_back(FakeMetadataItem{QString("%1/doc%2.pdf").arg(folder).arg(i), at(2025, 2, 1)});
    }

    // Lets the delayed search start, runs the background work and answers the metadata query.
    void settle() {
        loop.advance(FileSearch::kTypingDelay);
        background.runAll();
        loop.runPending();
        if (!metadata.queries.empty()) metadata.finishGathering();
        loop.runPending();
    }

    QString dir, pictures, downloads;
    Json table = Json::object();
    VirtualMainLoop loop{at(2025, 3, 15)};
    FakeMetadataService metadata;
    QueuedExecutor background;
    std::unique_ptr<SimulatedPictureRecognition> recognition;
    std::unique_ptr<PictureIndex> index;
    std::unique_ptr<FileSearch> search;
};

TEST_F(FileSearchTest, FastTypingStartsOneQueryForTheLastText) {
    QSignalSpy spy(search.get(), &FileSearch::hitsChanged);
    search->search("pdf", QStringList{downloads});
    loop.advance(0.1);
    search->search("pdf inv", QStringList{downloads});
    loop.advance(0.1);
    EXPECT_TRUE(metadata.queries.empty());
    spotlightFinds(2, downloads);
    settle();
    ASSERT_EQ(metadata.queries.size(), 1u);
    EXPECT_TRUE(metadata.queries[0]->predicate.format().contains("\"inv\""));
    EXPECT_EQ(search->hits().size(), 2u);
    EXPECT_EQ(search->hitsQuery(), QString("pdf inv"));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(FileSearchTest, MergesBothSourcesSpotlightFirstAtMostNine) {
    index->refresh({pictures}, true, false);
    const struct {
        const char* name;
        int spotlight;
        QStringList expected;
    } cases[] = {
        {"3 and 4", 3, {"doc0.pdf", "doc1.pdf", "doc2.pdf", "pic3.png", "pic2.png", "pic1.png", "pic0.png"}},
        {"9 and 4", 9, {"doc0.pdf", "doc1.pdf", "doc2.pdf", "doc3.pdf", "doc4.pdf", "doc5.pdf", "doc6.pdf", "doc7.pdf", "doc8.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        spotlightFinds(c.spotlight, pictures);
        search->search("invoice", QStringList{pictures});
        settle();
        EXPECT_EQ(names(search->hits()), c.expected);
    }
    // A file both sources find is listed once, with the metadata index's reason.
    metadata.nextResults = {FakeMetadataItem{QString(pictures + "/pic2.png"), at(2025, 3, 3)}};
    search->search("invoice shop", QStringList{pictures});
    settle();
    EXPECT_EQ(names(search->hits()), (QStringList{"pic2.png", "pic3.png", "pic1.png", "pic0.png"}));
    EXPECT_EQ(search->hits()[0].reason, FileHit::Reason::text());
    EXPECT_EQ(search->hits()[1].reason.which, FileHit::Reason::Case::pictureText);
}

TEST_F(FileSearchTest, ScopesFollowThePlace) {
    const QStringList folders{"/home/u/Downloads", "/home/u/Desktop", "/Volumes/Backup/DOWNLOADS", "/home/u/Documents/"};
    const struct {
        const char* text;
        QStringList scopes;
    } cases[] = {
        {"invoices", folders},
        {"invoices in downloads", {"/home/u/Downloads", "/Volumes/Backup/DOWNLOADS"}},
        {"invoices in documents", {"/home/u/Documents/"}},
        {"invoices in pictures", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileSearch::scopes(FileQuery::parse(c.text, at(2025, 3, 15), utc()), folders), c.scopes);
    }
    search->search("invoices in downloads", QStringList{"/home/u/Downloads", "/home/u/Desktop"});
    settle();
    ASSERT_EQ(metadata.queries.size(), 1u);
    EXPECT_EQ(metadata.queries[0]->scopes, QStringList{"/home/u/Downloads"});
}

TEST_F(FileSearchTest, NothingToSearchEmptiesTheHitsAtOnce) {
    spotlightFinds(2, downloads);
    search->search("report", QStringList{downloads});
    settle();
    ASSERT_EQ(search->hits().size(), 2u);
    const struct {
        const char* text;
        std::optional<QStringList> folders;
    } cases[] = {
        {"report", std::nullopt},
        {"a", QStringList{downloads}},
        {"invoices in pictures", QStringList{downloads}},
        {"report", QStringList{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        search->search("report", QStringList{downloads}); // a search waiting to start is called off
        search->search(c.text, c.folders);
        EXPECT_TRUE(search->hits().empty());
        EXPECT_EQ(search->hitsQuery(), QString(c.text));
        const std::size_t queries = metadata.queries.size();
        settle();
        EXPECT_EQ(metadata.queries.size(), queries);
        spotlightFinds(2, downloads);
        search->search("report", QStringList{downloads});
        settle();
    }
}

TEST_F(FileSearchTest, OldHitsStayWhileTheNextSearchRunsAndACancelledOneNeverPublishes) {
    spotlightFinds(2, downloads);
    search->search("report", QStringList{downloads});
    settle();
    search->search("invoice", QStringList{downloads});
    loop.advance(FileSearch::kTypingDelay);
    EXPECT_EQ(search->hits().size(), 2u);
    EXPECT_EQ(search->hitsQuery(), QString("report"));
    // The running search is stopped before its sources answer.
    search->stop();
    EXPECT_TRUE(search->hits().empty());
    EXPECT_EQ(search->hitsQuery(), std::nullopt);
    background.runAll();
    loop.runPending();
    metadata.finishGathering();
    loop.advance(5);
    EXPECT_TRUE(search->hits().empty());
    EXPECT_EQ(search->hitsQuery(), std::nullopt);
}

TEST_F(FileSearchTest, RefreshesArePacedAndNeverRunTwice) {
    search->refreshIndex({pictures}, true, false, false);
    EXPECT_TRUE(search->isRefreshing());
    search->refreshIndex({pictures}, true, false, true); // forced while running: nothing
    background.runAll();
    EXPECT_EQ(recognition->readCount(), 4);
    loop.runPending();
    EXPECT_FALSE(search->isRefreshing());
    EXPECT_EQ(search->progress(), (PictureIndex::Progress{4, 0, false}));

    loop.advance(300);
    makePicture(pictures + "/new.png", 77, at(2025, 3, 10));
    search->refreshIndex({pictures}, true, false, false); // 5 minutes later: nothing
    EXPECT_FALSE(search->isRefreshing());
    EXPECT_TRUE(background.jobs.empty());
    loop.advance(300);
    search->refreshIndex({pictures}, true, false, false); // 10 minutes after the last start
    EXPECT_TRUE(search->isRefreshing());
    background.runAll();
    loop.runPending();
    EXPECT_EQ(search->progress(), (PictureIndex::Progress{5, 0, false}));
    EXPECT_EQ(search->lastRefresh(), loop.clock().now());

    // A clock set back counts as too soon.
    loop.advance(700);
    search->refreshIndex({pictures}, true, false, false);
    background.runAll();
    loop.runPending();
    const QDateTime last = *search->lastRefresh();
    VirtualMainLoop earlier{last.addSecs(-3600)};
    FileSearch other(earlier, metadata, *index, background.executor());
    other.refreshIndex({pictures}, true, false, false);
    other.refreshIndex({pictures}, true, false, false);
    EXPECT_EQ(background.jobs.size(), 2u); // the folder check and the one refresh
    background.runAll();
}

TEST_F(FileSearchTest, ProgressIsPolledEverySecondWhileRefreshing) {
    std::vector<PictureIndex::Progress> seen;
    QObject::connect(search.get(), &FileSearch::progressChanged, [&] { seen.push_back(search->progress()); });
    int reads = 0;
    recognition->setBeforeRead([&](const QString&) {
        // Between files, a second passes on the main loop.
        if (++reads == 3) loop.advance(1.0);
    });
    search->refreshIndex({pictures}, true, false, true);
    background.runAll();
    loop.runPending();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), (PictureIndex::Progress{2, 2, true}));
    EXPECT_EQ(seen.back(), (PictureIndex::Progress{4, 0, false}));
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(FileSearchTest, StopCancelsTheRefreshButKeepsUnreadable) {
    search->setFolderLister([&](const QString& f) { return f != downloads; });
    search->refreshIndex({pictures, downloads, dir + "/deleted"}, true, false, true);
    search->stop();
    EXPECT_FALSE(search->isRefreshing());
    background.runAll();
    loop.runPending();
    EXPECT_EQ(recognition->readCount(), 0);
    EXPECT_EQ(search->unreadable(), QStringList{downloads});
    EXPECT_EQ(search->progress(), (PictureIndex::Progress{0, 4, false}));
    // A refresh can start again at once when forced.
    search->refreshIndex({pictures}, true, false, true);
    background.runAll();
    loop.runPending();
    EXPECT_EQ(search->progress(), (PictureIndex::Progress{4, 0, false}));
    EXPECT_TRUE(search->unreadable().isEmpty());
}

TEST_F(FileSearchTest, RebuildWaitsForTheCancelledRefreshThenReadsEverythingAgain) {
    search->refreshIndex({pictures}, true, false, true);
    background.runAll();
    loop.runPending();
    ASSERT_EQ(recognition->readCount(), 4);

    // A refresh is running (its job has started) when the rebuild comes.
    std::function<void()> runningJob;
    search->refreshIndex({pictures}, true, false, true);
    background.jobs.pop_front(); // folder check
    runningJob = std::move(background.jobs.front());
    background.jobs.pop_front();
    search->rebuildIndex(QStringList{pictures}, true, false);
    EXPECT_TRUE(background.jobs.empty()); // waits
    runningJob();
    loop.runPending();
    background.runAll(); // clear
    loop.runPending();
    background.runAll(); // folder check and refresh
    loop.runPending();
    EXPECT_EQ(recognition->readCount(), 8);
    EXPECT_EQ(search->progress(), (PictureIndex::Progress{4, 0, false}));

    // Without folders it only empties.
    search->rebuildIndex(std::nullopt, true, false);
    background.runAll();
    loop.runPending();
    EXPECT_EQ(index->count(), 0);
    EXPECT_EQ(search->progress(), PictureIndex::Progress{});
}

TEST_F(FileSearchTest, ShowIndexSizeAlwaysNotifies) {
    index->refresh({pictures}, true, false);
    QSignalSpy spy(search.get(), &FileSearch::progressChanged);
    search->showIndexSize();
    background.runAll();
    loop.runPending();
    EXPECT_EQ(search->progress().read, 4);
    search->showIndexSize();
    background.runAll();
    loop.runPending();
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(FileSearchTest, WorkEndsQuietlyOnceTheSearchIsGone) {
    spotlightFinds(1, downloads);
    search->search("report", QStringList{downloads});
    search->refreshIndex({pictures}, true, false, true);
    loop.advance(FileSearch::kTypingDelay);
    search.reset();
    background.runAll();
    loop.runPending();
    loop.advance(10);
    EXPECT_EQ(loop.timerCount(), 0u);
}

// Reads a picture's text until the caller calls the read off.
struct HeldRecognition : PictureRecognition {
    std::promise<void> started;
    std::atomic<bool> finished{false};
    std::optional<QString> readText(const QString&, const RecognitionHandle& handle) override {
        started.set_value();
        while (!handle.isCancelled()) std::this_thread::yield();
        finished = true;
        return std::nullopt;
    }
    std::optional<PdfDocumentInfo> openPdf(const QString&) override { return std::nullopt; }
    std::optional<PageImage> renderPdfPage(const QString&, int, QSize) override { return std::nullopt; }
    std::optional<QString> recognizeText(const PageImage&, const RecognitionHandle&) override { return std::nullopt; }
    std::optional<std::vector<ImageClassification>> classify(const QString&, int) override { return std::nullopt; }
};

// At quit the search goes before the picture index and the loop it lends
// its background work: a refresh under way must have ended by then.
TEST(FileSearchShutdown, ARefreshUnderWayEndsBeforeTheSearchIsGone) {
    const QString dir = testing::makeTempDir("file-search-quit");
    const QString folder = PictureIndex::canonicalPath(dir) + "/Pictures";
    makePicture(folder + "/scan.png", 1);
    VirtualMainLoop loop{at(2025, 3, 15)};
    FakeMetadataService metadata;
    auto recognition = std::make_unique<HeldRecognition>();
    auto index = std::make_unique<PictureIndex>(dir + "/pictures.json", *recognition);
    index->setParallelism(1);
    std::vector<std::thread> threads;
    auto search = std::make_unique<FileSearch>(loop, metadata, *index, [&](std::function<void()> job) {
        threads.emplace_back(std::move(job));
    });

    search->refreshIndex({folder}, true, false, true);
    recognition->started.get_future().wait();
    search.reset();
    EXPECT_TRUE(recognition->finished);
    index.reset();
    recognition.reset();
    for (std::thread& t : threads) t.join();
    loop.runPending();
}

} // namespace
} // namespace vantrel

#include "platform/metadata/file_metadata_index.h"
#include "platform/metadata/indexed_metadata_service.h"

namespace vantrel {
namespace {

// The whole search over real files in the home folder in use.
class FileSearchOnDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = PictureIndex::canonicalPath(testing::makeTempDir("home"));
        documents = home + "/Documents";
        downloads = home + "/Downloads";
        desktop = home + "/Desktop";
        using testing::makeFile;
        makeFile(documents + "/Invoices/invoice-0142.pdf", "%PDF-1.7 a", at(2025, 2, 12));
        makeFile(documents + "/Invoices/invoice-0139.pdf", "%PDF-1.7 b", at(2025, 1, 20));
        makeFile(downloads + "/Invoice March.pdf", "%PDF-1.7 c", at(2025, 3, 3));
        makeFile(downloads + "/invoice-summary.xlsx", "xlsx", at(2025, 2, 14));
        makeFile(downloads + "/receipt.pdf", "%PDF-1.7 d", at(2025, 2, 2));
        makeFile(documents + "/notes.txt", "Remember to pay the invoice for the roof", at(2025, 2, 20));
        makeFile(desktop + "/Screenshot 2025-02-03 at 10.00.png", "png", at(2025, 2, 3));
        makeFile(desktop + "/holiday.png", "png", at(2025, 2, 4));
        makeFile(documents + "/.invoice-hidden.pdf", "%PDF-1.7 e", at(2025, 2, 12));
        service = std::make_unique<IndexedMetadataService>(metadataIndex, loop);
        search = std::make_unique<FileSearch>(loop, *service, *pictures, [](std::function<void()> job) { job(); });
        search->setCalendar([] { return utc(); });
    }

    QStringList find(const char* text, QStringList folders = {}) {
        if (folders.isEmpty()) folders = {documents, downloads, desktop};
        search->search(text, folders);
        loop.advance(FileSearch::kTypingDelay);
        for (int i = 0; i < 5; ++i) {
            service->waitForIdle();
            loop.runPending();
        }
        return names(search->hits());
    }

    QString home, documents, downloads, desktop;
    VirtualMainLoop loop{at(2025, 3, 15)};
    FileMetadataIndex metadataIndex{2};
    SimulatedPictureRecognition recognition{Json::object()};
    std::unique_ptr<PictureIndex> pictures = std::make_unique<PictureIndex>(home + "/pictures.json", recognition);
    std::unique_ptr<IndexedMetadataService> service;
    std::unique_ptr<FileSearch> search;
};

TEST_F(FileSearchOnDiskTest, FindsRealFilesByNameKindAndDates) {
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"pdf invoices from last month", {}}, // no file name holds "invoices"
        {"pdf invoice from last month", {"invoice-0142.pdf"}},
        // Folders are items too; this one changed today.
        {"invoice", {"Invoices", "Invoice March.pdf", "invoice-summary.xlsx", "invoice-0142.pdf", "invoice-0139.pdf", "notes.txt"}},
        {"invoice in downloads", {"Invoice March.pdf", "invoice-summary.xlsx"}},
        {"spreadsheets", {"invoice-summary.xlsx"}},
        {"pdfs from february", {"invoice-0142.pdf", "receipt.pdf"}},
        {"screenshots on desktop", {"Screenshot 2025-02-03 at 10.00.png"}},
        {"images", {"holiday.png", "Screenshot 2025-02-03 at 10.00.png"}},
        {"roof", {"notes.txt"}},
        {"invoice march 2025", {"Invoice March.pdf"}},
        {"documents in 2024", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(find(c.text), c.expected);
        EXPECT_EQ(search->hitsQuery(), QString(c.text));
    }
    // The text match comes after the name matches and says so.
    find("invoice");
    ASSERT_EQ(search->hits().size(), 6u);
    EXPECT_EQ(search->hits()[5].reason.detail(), QString("Text inside"));
    EXPECT_EQ(search->hits()[1].date, at(2025, 3, 3));
}

// Words, kind and date phrase of one typed line must all hold.
TEST_F(FileSearchOnDiskTest, KindWordAndDatePhraseTogether) {
    const QString archive = home + "/Archive";
    using testing::makeFile;
    makeFile(archive + "/Invoices February.pdf", "%PDF-1.7 g", at(2025, 2, 25));
    makeFile(archive + "/invoices-2024.pdf", "%PDF-1.7 h", at(2024, 12, 1)); // another month
    makeFile(archive + "/invoices this month.pdf", "%PDF-1.7 i", at(2025, 3, 2));
    makeFile(archive + "/invoices.txt", "not a pdf", at(2025, 2, 10));
    makeFile(archive + "/statement.pdf", "%PDF-1.7 j", at(2025, 2, 11)); // no such word
    EXPECT_EQ(find("pdf invoices from last month", {archive}), QStringList{"Invoices February.pdf"});
    EXPECT_EQ(find("invoices from last month", {archive}), (QStringList{"Invoices February.pdf", "invoices.txt"}));
}

TEST_F(FileSearchOnDiskTest, SeesFilesAddedAfterTheIndexWasBuilt) {
    EXPECT_EQ(find("budget"), QStringList{});
    testing::makeFile(downloads + "/budget 2025.pdf", "%PDF-1.7 f", at(2025, 3, 10));
    metadataIndex.sync();
    EXPECT_EQ(find("budget"), QStringList{"budget 2025.pdf"});
    QFile::remove(downloads + "/budget 2025.pdf");
    metadataIndex.sync();
    EXPECT_EQ(find("budget"), QStringList{});
}

} // namespace
} // namespace vantrel
