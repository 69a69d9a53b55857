#include "kit/services/search/picture_index.h"

#include "kit/base/json.h"
#include "kit/testing/test_environment.h"
#include "platform/core/user_defaults.h"
#include "kit/services/search/search_test_support.h"
#include "platform/metadata/simulated_picture_recognition.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using Json = nlohmann::json;

using testing::at;
using testing::makeFile;
using testing::makePicture;

Json labels(std::initializer_list<std::pair<const char*, double>> list) {
    Json out = Json::array();
    for (auto [id, c] : list) out.push_back({{"identifier", id}, {"confidence", c}});
    return out;
}

FileQuery parse(const char* text) {
    QueryCalendar c;
    c.zone = QTimeZone::utc();
    return FileQuery::parse(QString::fromUtf8(text), at(2025, 3, 15), c);
}

QStringList paths(const std::vector<FileHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out.append(QFileInfo(h.url.toLocalFile()).fileName());
    return out;
}

void writeIndexFile(const QString& file, const Json& value) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(value.dump()));
}

Json entry(double modified, const char* text, std::vector<std::string> labels = {}, qint64 size = 10) {
    return {{"size", size}, {"modified", modified}, {"text", text}, {"labels", labels}};
}

double ref(const QDateTime& d) { return toReferenceSeconds(d); }
std::string key(const QString& path) { return path.toStdString(); }

// MARK: index file and search

class PictureIndexSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testing::makeTempDir("picture-search");
        folder = PictureIndex::canonicalPath(dir + "/Pictures");
        QDir().mkpath(folder);
        file = dir + "/support/File Index/pictures.json";
        Json index = {
            {key(folder + "/dog.png"), entry(ref(at(2025, 3, 1)), "Beware of the dog", {"golden retriever", "dog"})},
            {key(folder + "/cats.jpg"), entry(ref(at(2025, 2, 1)), "", {"cat"})},
            {key(folder + "/boxes.png"), entry(ref(at(2025, 1, 1)), "", {"box", "cats"})},
            {key(folder + "/notes.png"),
             entry(ref(at(2025, 2, 15)), "Agenda\nMeeting notes for the quarterly planning session\n\nBudget review")},
            {key(folder + "/scan.PDF"), entry(ref(at(2025, 2, 10)), "Invoice 2024 total due")},
            {key(folder + "/Café.png"), entry(ref(at(2024, 12, 1)), "Crème brûlée menu")},
            {key(dir + "/Elsewhere/dog2.png"), entry(ref(at(2025, 3, 2)), "dog", {"dog"})},
        };
        writeIndexFile(file, index);
    }
    QString dir, folder, file;
    SimulatedPictureRecognition recognition{Json::object()};
};

TEST_F(PictureIndexSearchTest, FindsByLabelsAndText) {
    PictureIndex index(file, recognition);
    struct Case {
        const char* text;
        QStringList expected;
        std::vector<FileHit::Reason> reasons;
    };
    const std::vector<Case> cases = {
        // All words among the labels: shows, with the label of the first word, even when the text holds it too.
        {"dog", {"dog.png"}, {FileHit::Reason::shows("dog")}},
        {"retriever", {"dog.png"}, {FileHit::Reason::shows("golden retriever")}},
        {"cats", {"cats.jpg", "boxes.png"}, {FileHit::Reason::shows("cat"), FileHit::Reason::shows("cats")}},
        {"boxes", {"boxes.png"}, {FileHit::Reason::shows("box")}},
        {"cat", {"cats.jpg"}, {FileHit::Reason::shows("cat")}},
        // One word in the labels, one only in the text: the excerpt around the text word.
        {"dog beware", {"dog.png"}, {FileHit::Reason::pictureText("Beware of the dog")}},
        {"meeting", {"notes.png"}, {FileHit::Reason::pictureText(QString::fromUtf8("Agenda Meeting notes for the quarterly\u2026"))}},
        {"creme", {"Café.png"}, {FileHit::Reason::pictureText(QString::fromUtf8("Crème brûlée menu"))}},
        {"invoice", {"scan.PDF"}, {FileHit::Reason::pictureText("Invoice 2024 total due")}},
        {"pdf invoice", {"scan.PDF"}, {FileHit::Reason::pictureText("Invoice 2024 total due")}},
        {"image invoice", {}, {}},
        {"pdf dog", {}, {}},
        {"video dog", {}, {}},
        {"document invoice", {}, {}},
        {"dog unicorn", {}, {}},
        {"in pictures", {}, {}},
        {"notes from february", {"notes.png"}, {FileHit::Reason::pictureText(QString::fromUtf8("Agenda Meeting notes for the quarterly plann\u2026"))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto hits = index.search(parse(c.text), {folder}, 9);
        EXPECT_EQ(paths(hits), c.expected);
        for (std::size_t i = 0; i < hits.size() && i < c.reasons.size(); ++i) {
            EXPECT_EQ(hits[i].reason.which, c.reasons[i].which);
            EXPECT_EQ(hits[i].reason.value, c.reasons[i].value);
        }
    }
    EXPECT_EQ(index.count(), 7);
}

TEST_F(PictureIndexSearchTest, DatesFoldersAndLimit) {
    PictureIndex index(file, recognition);
    // An entry changed exactly at the start is in; exactly at the end is out.
    FileQuery q = parse("dog");
    q.dates = DateInterval{at(2025, 3, 1), at(2025, 3, 2)};
    EXPECT_EQ(paths(index.search(q, {folder, dir + "/Elsewhere"}, 9)), QStringList{"dog.png"});
    // Folders not given are never searched; a folder given through a link finds its target's entries.
    EXPECT_EQ(paths(index.search(parse("dog"), {dir + "/Elsewhere"}, 9)), QStringList{"dog2.png"});
    QFile::link(folder, dir + "/PicturesLink");
    EXPECT_EQ(paths(index.search(parse("dog"), {dir + "/PicturesLink"}, 9)), QStringList{"dog.png"});
    EXPECT_TRUE(index.search(parse("dog"), {}, 9).empty());
    // Newest first, at most the limit.
    const auto hits = index.search(parse("dog"), {folder, dir + "/Elsewhere"}, 1);
    EXPECT_EQ(paths(hits), QStringList{"dog2.png"});
    EXPECT_EQ(hits[0].date, at(2025, 3, 2));
}

TEST_F(PictureIndexSearchTest, UnreadableFilesGiveAnEmptyIndexThatTheNextSaveMends) {
    const std::vector<std::pair<const char*, QByteArray>> bad = {
        {"not json", "{{{"},
        {"array", "[]"},
        {"missing labels", R"({"/a.png": {"size": 1, "modified": 1.5, "text": ""}})"},
        {"size not an integer", R"({"/a.png": {"size": 1.5, "modified": 1.5, "text": "", "labels": []}})"},
        {"label not text", R"({"/a.png": {"size": 1, "modified": 1.5, "text": "", "labels": [3]}})"},
        {"good entry beside a bad one",
         R"({"/a.png": {"size": 1, "modified": 1.5, "text": "", "labels": []}, "/b.png": {"size": "1"}})"},
    };
    for (const auto& [name, bytes] : bad) {
        SCOPED_TRACE(name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        PictureIndex index(file, recognition);
        EXPECT_EQ(index.count(), 0);
        index.save();
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        EXPECT_EQ(back.readAll(), QByteArray("{}"));
    }
}

TEST_F(PictureIndexSearchTest, SaveWritesEveryEntryAndReadsBackTheSame) {
    PictureIndex index(file, recognition);
    ASSERT_EQ(index.count(), 7);
    const auto before = index.search(parse("dog"), {folder}, 9);
    index.save();
    const auto parsed = json::parse([&] {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    ASSERT_TRUE(parsed);
    const auto& dog = (*parsed)[key(folder + "/dog.png")];
    EXPECT_EQ(dog["size"], 10);
    EXPECT_DOUBLE_EQ(dog["modified"].template get<double>(), ref(at(2025, 3, 1)));
    EXPECT_EQ(dog["labels"], Json({"golden retriever", "dog"}));
    EXPECT_EQ(dog.size(), 4u);
    PictureIndex again(file, recognition);
    EXPECT_EQ(again.count(), 7);
    EXPECT_EQ(again.search(parse("dog"), {folder}, 9), before);
}

TEST_F(PictureIndexSearchTest, ClearEmptiesAndNeverReadsTheOldFile) {
    PictureIndex index(file, recognition);
    index.clear();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(index.count(), 0);
    EXPECT_EQ(index.progress(), PictureIndex::Progress{});
    // Clearing an index whose file doesn't exist is quiet; nothing is read afterwards.
    PictureIndex fresh(dir + "/none/pictures.json", recognition);
    fresh.clear();
    writeIndexFile(dir + "/none/pictures.json", {{"/x.png", entry(1, "dog", {"dog"})}});
    EXPECT_TRUE(fresh.search(parse("dog"), {"/"}, 9).empty());
    EXPECT_EQ(fresh.count(), 0);
}

TEST(PictureIndexTest, FileLocation) {
    MemoryUserDefaults defaults;
    EXPECT_EQ(PictureIndex::fileLocation(&defaults, "/s"), "/s/File Index/pictures.json");
    EXPECT_EQ(PictureIndex::fileLocation(nullptr, "/s"), "/s/File Index/pictures.json");
    defaults.setValue("VantrelFileIndexFile", 12);
    EXPECT_EQ(PictureIndex::fileLocation(&defaults, "/s"), "/s/File Index/pictures.json");
    defaults.setValue("VantrelFileIndexFile", "/elsewhere/index.json");
    EXPECT_EQ(PictureIndex::fileLocation(&defaults, "/s"), "/elsewhere/index.json");
}

TEST(PictureIndexTest, Excerpts) {
    const QString longText = "The quarterly report shows that the marketing budget was exceeded by a wide margin this year";
    const struct {
        QString text;
        const char* word;
        QString expected;
    } cases[] = {
        {longText, "budget", QString::fromUtf8("\u2026hows that the marketing budget was exceeded by a wide\u2026")},
        {"short budget note", "budget", "short budget note"},
        {"line one\r\n\nBudget\u2028line three", "budget", "line one Budget line three"},
        {"nothing here", "budget", ""},
        {QString::fromUtf8("Le café est très bon"), "cafe", QString::fromUtf8("Le café est très bon")},
        {"   padded   budget   ", "budget", "padded   budget"},
        {QString::fromUtf8("\U0001F600\U0001F600 budget"), "budget", QString::fromUtf8("\U0001F600\U0001F600 budget")},
        {QString(30, QChar('x')) + " budget", "budget", QString::fromUtf8("\u2026") + QString(23, QChar('x')) + " budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PictureIndex::excerpt(c.text, c.word), c.expected);
    }
}

// MARK: walk

TEST(PictureIndexTest, WalkFindsPicturesAndPdfsWithinItsLimits) {
    const QString root = testing::makeTempDir("walk");
    const struct {
        const char* path;
        bool found;
    } cases[] = {
        {"a.png", true},
        {"b.PDF", true},
        {"one/two/three/deep.jpg", true},          // four levels below the folder
        {"one/two/three/four/deeper.jpg", false},  // in a folder four levels below
        {"node_modules/x.png", false},
        {"vendor/x.png", false},
        {"Build/x.png", true},
        {"build/y.png", false},
        {"noext", false},
        {"notes.txt", false},
        {".hidden.png", false},
        {".hidden/x.png", false},
        {"Viewer.app/Contents/Resources/icon.png", false},
        {"Photos.photoslibrary/x.jpg", false},
    };
    int day = 1;
    for (const auto& c : cases) makeFile(root + "/" + c.path, "data", at(2025, 1, day++));
    makeFile(root + "/empty.png", "", at(2025, 2, 1));
    QFile::link(root + "/a.png", root + "/link.png");
    QFile::link(root + "/one", root + "/linked-folder");

    const auto found = PictureIndex::findFiles({root, root + "/missing"});
    QStringList names;
    for (const auto& f : found) names.append(f.path.mid(PictureIndex::canonicalPath(root).size() + 1));
    EXPECT_EQ(names, (QStringList{"Build/x.png", "one/two/three/deep.jpg", "b.PDF", "a.png"}));
    ASSERT_EQ(found.size(), 4u);
    EXPECT_TRUE(found[2].isPDF);
    EXPECT_FALSE(found[3].isPDF);
    EXPECT_EQ(found[3].size, 4);
    EXPECT_EQ(found[3].modified, at(2025, 1, 1));
}

TEST(PictureIndexTest, WalkKeepsTheNewestTwentyThousand) {
    const QString root = testing::makeTempDir("many");
    for (int i = 0; i < 20001; ++i) {
        const QString path = QString("%1/%2/p%3.png").arg(root).arg(i % 50).arg(i);
        if (i < 50) QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        f.setFileTime(at(2020, 1, 1).addSecs(i), QFileDevice::FileModificationTime);
    }
    const auto found = PictureIndex::findFiles({root});
    ASSERT_EQ(found.size(), 20000u);
    EXPECT_TRUE(found.front().path.endsWith("/p20000.png"));
    EXPECT_TRUE(found.back().path.endsWith("/p1.png"));
}

// MARK: readers

TEST(PictureIndexTest, PageThumbnailSizes) {
    EXPECT_EQ(PictureIndex::pageThumbnailSize(595, 842), QSize(1190, 1684));
    EXPECT_EQ(PictureIndex::pageThumbnailSize(2000, 3000), QSize(1600, 2400));
    EXPECT_EQ(PictureIndex::pageThumbnailSize(1, 0.5), QSize(2, 1));
    EXPECT_EQ(PictureIndex::pageThumbnailSize(1200, 1200), QSize(2400, 2400));
}

TEST(PictureIndexTest, ScannedPdfText) {
    const QString root = testing::makeTempDir("pdfs");
    auto page = [](const char* text, const char* recognized, double w = 595, double h = 842) {
        return Json{{"text", text}, {"recognizedText", recognized}, {"width", w}, {"height", h}};
    };
    Json table = Json::object();
    auto add = [&](const char* name, Json pdf) {
        const QString digest = makeFile(root + "/" + name, QByteArray("%PDF-1.7 ") + name);
        table[digest.toStdString()] = {{"pdf", pdf}};
    };
    add("five.pdf", {{"pages", {page("", "Page one\nsecond line"), page("  \n", "Page two", 2000, 3000),
                                 page("", "Page three"), page("", "four"), page("", "five")}}});
    add("text-layer.pdf", {{"pages", {page("Real text", ""), page("", "scanned")}}});
    add("blank-first.pdf", {{"pages", {page("", "   "), page("", "Only page two")}}});
    add("locked.pdf", {{"locked", true}, {"pages", {page("", "secret")}}});
    add("no-pages.pdf", {{"pages", Json::array()}});
    makeFile(root + "/damaged.pdf", "garbage");
    makeFile(root + "/unknown.pdf", "%PDF-1.4 nobody knows me");

    SimulatedPictureRecognition recognition(table);
    PictureIndex index(root + "/index.json", recognition);
    RecognitionHandle handle;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"five.pdf", "Page one\nsecond line\nPage two"},
        {"text-layer.pdf", ""},
        {"blank-first.pdf", "Only page two"},
        {"locked.pdf", ""},
        {"no-pages.pdf", ""},
        {"damaged.pdf", ""},
        {"unknown.pdf", ""},
        {"missing.pdf", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index.readPDFText(root + "/" + c.name, handle), QString(c.text));
    }
    EXPECT_EQ(index.scannedPageImages(root + "/five.pdf").size(), 2u);
    const auto sizes = recognition.renderedSizes();
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes[0], QSize(1190, 1684));
    EXPECT_EQ(sizes[1], QSize(1600, 2400));
    // A cancelled recognition gives nothing.
    RecognitionHandle cancelled;
    cancelled.cancel();
    EXPECT_EQ(index.readPDFText(root + "/five.pdf", cancelled), QString());
}

TEST(PictureIndexTest, PictureLabels) {
    const QString root = testing::makeTempDir("labels");
    Json table = Json::object();
    const QString weak = makePicture(root + "/weak.png", 1);
    table[weak.toStdString()] = {{"labels", labels({{"cat", 0.29}, {"dog", 0.1}})}};
    const QString many = makePicture(root + "/many.png", 2);
    Json lots = Json::array();
    for (int i = 0; i < 25; ++i) lots.push_back({{"identifier", "label_" + std::to_string(i)}, {"confidence", 0.31 + i * 0.02}});
    table[many.toStdString()] = {{"labels", lots}};
    const QString dog = makePicture(root + "/dog.png", 3);
    table[dog.toStdString()] = {{"labels", labels({{"Golden_Retriever", 0.8}, {"dog", 0.95}, {"grass", 0.3}})}};
    makeFile(root + "/broken.png", "not a picture");
    const QString unknown = makePicture(root + "/unknown.png", 4);
    (void)unknown;

    SimulatedPictureRecognition recognition(table);
    PictureIndex index(root + "/index.json", recognition);
    EXPECT_TRUE(index.pictureLabels(root + "/weak.png").isEmpty());
    const QStringList top = index.pictureLabels(root + "/many.png");
    ASSERT_EQ(top.size(), 10);
    EXPECT_EQ(top.first(), "label 24");
    EXPECT_EQ(top.last(), "label 15");
    EXPECT_EQ(index.pictureLabels(root + "/dog.png"), (QStringList{"dog", "golden retriever", "grass"}));
    EXPECT_TRUE(index.pictureLabels(root + "/broken.png").isEmpty());
    EXPECT_TRUE(index.pictureLabels(root + "/unknown.png").isEmpty());
    EXPECT_TRUE(index.pictureLabels(root + "/missing.png").isEmpty());
}

} // namespace
} // namespace vantrel

namespace vantrel {
namespace {

TEST(PictureIndexFileTest, TextsThatNeedEscapingReadBackTheSame) {
    const QString dir = testing::makeTempDir("escapes");
    const QString file = dir + "/pictures.json";
    const QString odd = QString::fromUtf8("quote \" backslash \\ tab\t line\nbell\x07 caf\u00e9 \U0001F600 /slash");
    nlohmann::json value = {{QString(dir + "/a \"b\".png").toStdString(),
                             {{"size", 5}, {"modified", 760000000.125}, {"text", odd.toStdString()}, {"labels", {"x\ny"}}}}};
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(value.dump()));
    f.close();
    SimulatedPictureRecognition recognition{nlohmann::json::object()};
    PictureIndex index(file, recognition);
    ASSERT_EQ(index.count(), 1);
    index.save();
    QFile back(file);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const auto parsed = json::parse(back.readAll());
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, value);
}

} // namespace
} // namespace vantrel
