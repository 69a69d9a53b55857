#include "kit/services/search/picture_index.h"

#include "kit/base/json.h"
#include "kit/services/search/search_test_support.h"
#include "kit/testing/test_environment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;
using testing::at;
using testing::makeFile;
using testing::makePicture;
using testing::setModified;

FileQuery words(QStringList w) {
    FileQuery q;
    q.words = std::move(w);
    return q;
}

qint64 entriesOnDisk(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const auto parsed = json::parse(f.readAll());
    return parsed ? qint64(parsed->size()) : -1;
}

class PictureIndexRefreshTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing::makeTempDir("refresh");
        folder = PictureIndex::canonicalPath(dir) + "/Pictures";
        file = dir + "/support/File Index/pictures.json";
    }

    // Pictures with text "word<i>" and the label "thing<i>".
    void addPictures(int count, int firstSeed = 0, const QString& sub = QString()) {
        for (int i = firstSeed; i < firstSeed + count; ++i) {
            const QString digest = makePicture(QString("%1/%2p%3.png").arg(folder, sub).arg(i), i + 1,
                                               at(2024, 1, 1).addSecs(3600 * i));
            table[digest.toStdString()] = {{"text", QString("word%1").arg(i).toStdString()},
                                           {"labels", {{{"identifier", QString("thing_%1").arg(i).toStdString()},
                                                        {"confidence", 0.9}}}}};
        }
    }

    std::unique_ptr<SimulatedPictureRecognition> recognition;
    std::unique_ptr<PictureIndex> index;
    void make(int workers = 1) {
        recognition = std::make_unique<SimulatedPictureRecognition>(table);
        index = std::make_unique<PictureIndex>(file, *recognition);
        index->setParallelism(workers);
    }

    QString dir, folder, file;
    Json table = Json::object();
};

TEST_F(PictureIndexRefreshTest, ReadsTextAndLabelsOfNewPicturesAndScans) {
    addPictures(3);
    const QString scan = makeFile(folder + "/scan.pdf", "%PDF-1.7 scan", at(2024, 6, 1));
    table[scan.toStdString()] = {{"labels", {{{"identifier", "never"}, {"confidence", 1.0}}}},
                                 {"pdf", {{"pages", {{{"text", ""}, {"recognizedText", "Invoice total"}}}}}}};
    make();
    index->refresh({folder}, true, true);
    EXPECT_EQ(index->count(), 4);
    EXPECT_EQ(index->progress(), (PictureIndex::Progress{4, 0, false}));
    EXPECT_FALSE(index->isRefreshing());
    EXPECT_EQ(entriesOnDisk(file), 4);

    auto hits = index->search(words({"invoice"}), {folder}, 9);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].reason, FileHit::Reason::pictureText("Invoice total"));
    // PDFs never get labels.
    EXPECT_TRUE(index->search(words({"never"}), {folder}, 9).empty());
    hits = index->search(words({"thing"}), {folder}, 9);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].reason, FileHit::Reason::shows("thing 2"));
    EXPECT_EQ(hits[0].date, at(2024, 1, 1).addSecs(7200));
    hits = index->search(words({"word1"}), {folder}, 9);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].reason, FileHit::Reason::pictureText("word1"));

    // Only what was asked for is read.
    PictureIndex labelsOnly(dir + "/other.json", *recognition);
    labelsOnly.refresh({folder}, false, true);
    EXPECT_EQ(labelsOnly.search(words({"thing"}), {folder}, 9).size(), 3u);
    EXPECT_TRUE(labelsOnly.search(words({"word1"}), {folder}, 9).empty());
    EXPECT_TRUE(labelsOnly.search(words({"invoice"}), {folder}, 9).empty());
}

TEST_F(PictureIndexRefreshTest, WithBothSettingsOffNothingChanges) {
    addPictures(2);
    Json stale = {{QString(folder + "/gone.png").toStdString(), {{"size", 3}, {"modified", 1.0}, {"text", "old"}, {"labels", Json::array()}}}};
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(stale.dump()));
    f.close();
    const QDateTime written = QFileInfo(file).lastModified();
    make();
    index->refresh({folder}, false, false);
    EXPECT_EQ(recognition->readCount(), 0);
    EXPECT_EQ(index->count(), 1);
    EXPECT_EQ(QFileInfo(file).lastModified(), written);
    EXPECT_EQ(index->progress(), PictureIndex::Progress{});
}

TEST_F(PictureIndexRefreshTest, RereadsOnlyChangedFiles) {
    addPictures(3);
    make();
    index->refresh({folder}, true, false);
    ASSERT_EQ(recognition->readCount(), 3);

    const struct {
        const char* name;
        std::function<void(const QString&)> change;
        bool reread;
    } cases[] = {
        {"date moved by half a second", [](const QString& p) { setModified(p, QFileInfo(p).lastModified().addMSecs(500)); }, false},
        {"date moved by two seconds", [](const QString& p) { setModified(p, QFileInfo(p).lastModified().addSecs(2)); }, true},
        {"date moved back by two seconds", [](const QString& p) { setModified(p, QFileInfo(p).lastModified().addSecs(-2)); }, true},
        {"size changed",
         [](const QString& p) {
             const QDateTime d = QFileInfo(p).lastModified();
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more");
             f.close();
             setModified(p, d);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = recognition->readCount();
        c.change(folder + "/p1.png");
        index->refresh({folder}, true, false);
        EXPECT_EQ(recognition->readCount() - before, c.reread ? 1 : 0);
        EXPECT_EQ(index->count(), 3);
    }
    // The entry was replaced: the changed picture is unknown to the recogniser now.
    EXPECT_TRUE(index->search(words({"word1"}), {folder}, 9).empty());
    EXPECT_EQ(index->search(words({"word2"}), {folder}, 9).size(), 1u);
}

TEST_F(PictureIndexRefreshTest, ForgetsFilesAndFoldersThatAreGone) {
    addPictures(2);
    addPictures(2, 10, "sub/");
    const QString other = PictureIndex::canonicalPath(dir) + "/Other";
    makePicture(other + "/o.png", 99);
    make();
    index->refresh({folder, other}, true, false);
    ASSERT_EQ(index->count(), 5);
    QFile::remove(folder + "/p0.png");
    index->refresh({folder}, true, false);
    EXPECT_EQ(index->count(), 3);
    EXPECT_EQ(index->progress(), (PictureIndex::Progress{3, 0, false}));
    EXPECT_TRUE(index->search(words({"word0"}), {folder, other}, 9).empty());
    EXPECT_EQ(entriesOnDisk(file), 3);
}

TEST_F(PictureIndexRefreshTest, ConstrainedMachineReadsNothingButForgetsAndSaves) {
    addPictures(4);
    make();
    index->refresh({folder}, true, false);
    QFile::remove(folder + "/p0.png");
    addPictures(3, 20);
    bool lowPower = true;
    index->setConstrained([&] { return lowPower; });
    const int before = recognition->readCount();
    index->refresh({folder}, true, false);
    EXPECT_EQ(recognition->readCount(), before);
    EXPECT_EQ(index->count(), 3);
    EXPECT_EQ(entriesOnDisk(file), 3);
    EXPECT_EQ(index->progress(), (PictureIndex::Progress{3, 3, false}));
    lowPower = false;
    index->refresh({folder}, true, false);
    EXPECT_EQ(index->progress(), (PictureIndex::Progress{6, 0, false}));
}

TEST_F(PictureIndexRefreshTest, ScanReadWithoutTextKeepsItsEmptyTextUntilItChanges) {
    const QString scan = makeFile(folder + "/scan.pdf", "%PDF-1.7 scan");
    table[scan.toStdString()] = {{"pdf", {{"pages", {{{"text", ""}, {"recognizedText", "Invoice"}}}}}}};
    make();
    index->refresh({folder}, false, true);
    ASSERT_EQ(index->count(), 1);
    index->refresh({folder}, true, true);
    EXPECT_TRUE(index->search(words({"invoice"}), {folder}, 9).empty());
    index->clear();
    index->refresh({folder}, true, true);
    EXPECT_EQ(index->search(words({"invoice"}), {folder}, 9).size(), 1u);
}

TEST_F(PictureIndexRefreshTest, SavesAsItGoesAndIgnoresASecondRefresh) {
    addPictures(61);
    make();
    int reads = 0;
    qint64 onDiskAt61 = -1;
    bool secondRefreshWasIgnored = false;
    recognition->setBeforeRead([&](const QString&) {
        ++reads;
        if (reads == 30) {
            index->refresh({folder}, true, false); // returns at once
            secondRefreshWasIgnored = reads == 30 && index->isRefreshing();
        }
        if (reads == 61) onDiskAt61 = entriesOnDisk(file);
    });
    index->refresh({folder}, true, false);
    EXPECT_TRUE(secondRefreshWasIgnored);
    EXPECT_GE(onDiskAt61, 50);
    EXPECT_EQ(reads, 61);
    EXPECT_EQ(index->count(), 61);
    EXPECT_EQ(entriesOnDisk(file), 61);
}

TEST_F(PictureIndexRefreshTest, CancelledRefreshKeepsWhatItReadAndLeavesTheRest) {
    addPictures(10);
    make();
    std::atomic<bool> cancelled{false};
    int reads = 0;
    recognition->setBeforeRead([&](const QString&) {
        if (++reads == 4) cancelled = true; // while the 4th file is being read
    });
    index->refresh({folder}, true, false, &cancelled);
    EXPECT_EQ(index->count(), 3);
    EXPECT_EQ(entriesOnDisk(file), 3);
    EXPECT_EQ(index->progress(), (PictureIndex::Progress{3, 7, false}));
    EXPECT_FALSE(index->isRefreshing());
    // The next refresh reads the rest, newest first.
    recognition->setBeforeRead({});
    index->refresh({folder}, true, false);
    EXPECT_EQ(index->count(), 10);
}

TEST_F(PictureIndexRefreshTest, ClearDuringARefreshLetsItGoOn) {
    addPictures(6);
    make();
    int reads = 0;
    recognition->setBeforeRead([&](const QString&) {
        if (++reads == 3) index->clear();
    });
    index->refresh({folder}, true, false);
    // The two entries stored before the clear are gone; the rest were added after it.
    EXPECT_EQ(index->count(), 4);
    EXPECT_EQ(entriesOnDisk(file), 4);
}

TEST_F(PictureIndexRefreshTest, ReadsManyFilesAtOnce) {
    addPictures(120);
    make(8);
    std::atomic<int> inside{0}, most{0};
    recognition->setBeforeRead([&](const QString&) {
        const int now = ++inside;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        --inside;
    });
    index->refresh({folder}, true, true);
    EXPECT_EQ(index->count(), 120);
    EXPECT_EQ(index->progress(), (PictureIndex::Progress{120, 0, false}));
    EXPECT_EQ(entriesOnDisk(file), 120);
    EXPECT_EQ(index->search(words({"word77"}), {folder}, 9).size(), 1u);
}

} // namespace
} // namespace vantrel
