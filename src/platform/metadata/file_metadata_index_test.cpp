#include "platform/metadata/file_metadata_index.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "platform/metadata/indexed_metadata_service.h"
#include "platform/metadata/uniform_types.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <utime.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QDateTime& d, std::ostream* os) { *os << d.toString(Qt::ISODateWithMs).toStdString(); }
QT_END_NAMESPACE

namespace vantrel {
namespace {

using P = MetadataPredicate;
namespace A = MetadataAttribute;

void writeFile(const QString& path, const QByteArray& bytes = "x", std::optional<QDateTime> modified = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    if (modified) {
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(*modified, QFileDevice::FileModificationTime);
        f.close();
    }
}

QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(12, 0), QTimeZone::utc()); }

QStringList names(const std::vector<FileMetadataIndex::Item>& items) {
    QStringList out;
    for (const auto& i : items) out.append(i.name);
    return out;
}

class FileMetadataIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testing::makeTempDir("metadata");
        writeFile(root + "/Invoice March.pdf", "%PDF", day(2025, 3, 2));
        writeFile(root + "/docs/invoice-feb.pdf", "%PDF", day(2025, 2, 10));
        writeFile(root + "/docs/Café menu.txt", "soup of the day", day(2025, 1, 5));
        writeFile(root + "/docs/notes.md", "the Budget for 2024 is final", day(2025, 2, 20));
        writeFile(root + "/pics/Screenshot 2025-02-01.png", "png", day(2025, 2, 1));
        writeFile(root + "/pics/beach.png", "png", day(2025, 2, 3));
        writeFile(root + "/.hidden/invoice secret.pdf", "%PDF", day(2025, 3, 1));
        writeFile(root + "/.invoice dot.pdf", "%PDF", day(2025, 3, 1));
        writeFile(root + "/Tool.app/Contents/invoice inside.pdf", "%PDF", day(2025, 3, 1));
        writeFile(root + "/outside/invoice linked.pdf", "%PDF", day(2025, 3, 1));
        QFile::link(root + "/outside", root + "/link");
        QFile::link(root + "/Invoice March.pdf", root + "/invoice alias.pdf");
    }

    std::vector<FileMetadataIndex::Item> run(FileMetadataIndex& index, const P& p, QStringList scopes = {},
                                             int limit = 0) {
        if (scopes.isEmpty()) scopes = {root};
        return index.evaluate(p, scopes, {{A::fsContentChangeDate, false}}, limit);
    }

    QString root;
};

TEST_F(FileMetadataIndexTest, FindsByNameNewestFirstSkippingHiddenLinksAndPackageContents) {
    FileMetadataIndex index(4);
    ASSERT_TRUE(index.addRoot(root));
    const auto found = run(index, P::contains(A::fsName, "INVOICE"));
    // The linked folder's file is found once, through its real folder, not through the link.
    EXPECT_EQ(names(found), (QStringList{"Invoice March.pdf", "invoice linked.pdf", "invoice-feb.pdf"}));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, QFileInfo(root).canonicalFilePath() + "/Invoice March.pdf");
    EXPECT_EQ(found[0].type, "com.adobe.pdf");
    EXPECT_EQ(found[0].modified, day(2025, 3, 2));
    // The package is one item.
    EXPECT_EQ(names(run(index, P::contains(A::fsName, "tool"))), QStringList{"Tool.app"});
}

TEST_F(FileMetadataIndexTest, MatchesIgnoringCaseAndDiacritics) {
    FileMetadataIndex index(2);
    ASSERT_TRUE(index.addRoot(root));
    EXPECT_EQ(names(run(index, P::contains(A::fsName, "CAFE"))), QStringList{"Café menu.txt"});
    EXPECT_EQ(names(run(index, P::contains(A::fsName, "café"))), QStringList{"Café menu.txt"});
}

TEST_F(FileMetadataIndexTest, ConditionsOnTypesDatesTextAndScreenCaptures) {
    FileMetadataIndex index(2);
    ASSERT_TRUE(index.addRoot(root));
    struct Case {
        const char* name;
        P predicate;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"pdf type", P::equals(A::contentTypeTree, "com.adobe.pdf"),
         {"Invoice March.pdf", "invoice linked.pdf", "invoice-feb.pdf"}},
        {"images", P::equals(A::contentTypeTree, "public.image"), {"beach.png", "Screenshot 2025-02-01.png"}},
        {"screen captures", P::allOf({P::equals(A::contentTypeTree, "public.image"), P::equals(A::isScreenCapture, 1)}),
         {"Screenshot 2025-02-01.png"}},
        {"february", P::allOf({P::greaterOrEqual(A::fsContentChangeDate, day(2025, 2, 1).addSecs(-12 * 3600)),
                               P::less(A::fsContentChangeDate, day(2025, 3, 1).addSecs(-12 * 3600)),
                               P::equals(A::contentTypeTree, "public.data")}),
         {"notes.md", "invoice-feb.pdf", "beach.png", "Screenshot 2025-02-01.png"}},
        {"text inside", P::anyOf({P::contains(A::fsName, "budget"), P::contains(A::textContent, "BUDGET")}),
         {"notes.md"}},
        {"text of a pdf is not read", P::contains(A::textContent, "pdf"), {}},
        {"plain text", P::equals(A::contentTypeTree, "public.plain-text"), {"notes.md", "Café menu.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(run(index, c.predicate)), c.expected);
    }
}

TEST_F(FileMetadataIndexTest, DateRangeIncludesItsStartAndExcludesItsEnd) {
    const QDateTime start(QDate(2025, 2, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime end(QDate(2025, 3, 1), QTime(0, 0), QTimeZone::utc());
    writeFile(root + "/range/at-start.txt", "x", start);
    writeFile(root + "/range/before-start.txt", "x", start.addMSecs(-1));
    writeFile(root + "/range/at-end.txt", "x", end);
    writeFile(root + "/range/before-end.txt", "x", end.addMSecs(-1));
    FileMetadataIndex index(1);
    ASSERT_TRUE(index.addRoot(root));
    const P february = P::allOf({P::greaterOrEqual(A::fsContentChangeDate, start), P::less(A::fsContentChangeDate, end)});
    EXPECT_EQ(names(run(index, february, {root + "/range"})), (QStringList{"before-end.txt", "at-start.txt"}));
}

TEST_F(FileMetadataIndexTest, MarkedScreenCaptureAttribute) {
    writeFile(root + "/pics/capture.png", "png", day(2025, 2, 2));
    ASSERT_EQ(::setxattr((root + "/pics/capture.png").toUtf8().constData(),
                         "user.com.apple.metadata:kMDItemIsScreenCapture", "1", 1, 0), 0);
    FileMetadataIndex index(1);
    ASSERT_TRUE(index.addRoot(root));
    EXPECT_EQ(names(run(index, P::equals(A::isScreenCapture, 1))), (QStringList{"capture.png", "Screenshot 2025-02-01.png"}));
}

TEST_F(FileMetadataIndexTest, ScopesAndLimit) {
    FileMetadataIndex index(2);
    ASSERT_TRUE(index.addRoot(root));
    const P any = P::equals(A::contentTypeTree, "public.item");
    EXPECT_EQ(names(run(index, any, {root + "/docs"})), (QStringList{"notes.md", "invoice-feb.pdf", "Café menu.txt"}));
    EXPECT_EQ(names(run(index, any, {root + "/docs"}, 2)), (QStringList{"notes.md", "invoice-feb.pdf"}));
    // A scope given through a link finds the items of its target.
    EXPECT_EQ(names(run(index, any, {root + "/link"})), QStringList{"invoice linked.pdf"});
    EXPECT_TRUE(run(index, any, {root + "/missing"}).empty());
    EXPECT_EQ(names(run(index, P::contains(A::fsName, "invoice"), {root + "/docs", root + "/outside"})),
              (QStringList{"invoice linked.pdf", "invoice-feb.pdf"}));
}

TEST_F(FileMetadataIndexTest, KeepsUpWithChangesOnDisk) {
    FileMetadataIndex index(2);
    ASSERT_TRUE(index.addRoot(root));
    const P invoice = P::contains(A::fsName, "invoice");

    writeFile(root + "/docs/invoice-new.pdf", "%PDF", day(2025, 4, 1));
    QDir().mkpath(root + "/new/deeper");
    writeFile(root + "/new/deeper/invoice-deep.pdf", "%PDF", day(2025, 4, 2));
    index.sync();
    EXPECT_EQ(names(run(index, invoice)).mid(0, 2), (QStringList{"invoice-deep.pdf", "invoice-new.pdf"}));

    // Later files in the new folder are seen too: it is watched.
    writeFile(root + "/new/deeper/invoice-later.pdf", "%PDF", day(2025, 4, 3));
    index.sync();
    EXPECT_EQ(names(run(index, invoice)).first(), "invoice-later.pdf");

    ASSERT_TRUE(QFile::rename(root + "/docs/invoice-feb.pdf", root + "/docs/receipt-feb.pdf"));
    ASSERT_TRUE(QFile::remove(root + "/Invoice March.pdf"));
    ASSERT_TRUE(QDir(root + "/new").removeRecursively());
    index.sync();
    EXPECT_EQ(names(run(index, invoice)), (QStringList{"invoice-new.pdf", "invoice linked.pdf"}));
    EXPECT_EQ(names(run(index, P::contains(A::fsName, "receipt"))), QStringList{"receipt-feb.pdf"});

    // A changed date moves the file in the order.
    writeFile(root + "/docs/invoice-new.pdf", "%PDF-2", day(2024, 1, 1));
    index.sync();
    const auto found = run(index, invoice);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[1].name, "invoice-new.pdf");
    EXPECT_EQ(found[1].modified, day(2024, 1, 1));
    EXPECT_EQ(found[1].size, 6);

    // A folder moved in from outside brings its contents.
    const QString away = testing::makeTempDir("away");
    writeFile(away + "/box/invoice-moved.pdf", "%PDF", day(2025, 5, 1));
    ASSERT_TRUE(QDir().rename(away + "/box", root + "/box"));
    index.sync();
    EXPECT_EQ(names(run(index, invoice)).first(), "invoice-moved.pdf");
}

TEST_F(FileMetadataIndexTest, ParentRootReplacesChildRoot) {
    FileMetadataIndex index(2);
    ASSERT_TRUE(index.addRoot(root + "/docs"));
    EXPECT_TRUE(index.covers(root + "/docs/notes.md"));
    EXPECT_FALSE(index.covers(root + "/pics"));
    const std::size_t before = index.itemCount();
    EXPECT_EQ(before, 3u);
    ASSERT_TRUE(index.addRoot(root));
    EXPECT_EQ(index.roots(), QStringList{QFileInfo(root).canonicalFilePath()});
    EXPECT_EQ(names(run(index, P::contains(A::fsName, "notes"))), QStringList{"notes.md"});
    EXPECT_TRUE(index.addRoot(root + "/docs")); // already held
    EXPECT_FALSE(index.addRoot(root + "/missing"));
}

TEST_F(FileMetadataIndexTest, ServiceGathersOffTheMainThreadAndReportsOnTheLoop) {
    FileMetadataIndex index(2);
    VirtualMainLoop loop;
    IndexedMetadataService service(index, loop);
    auto query = service.makeQuery(P::contains(A::fsName, "invoice"), {root + "/docs"}, {{A::fsContentChangeDate, false}});
    int finished = 0;
    query->setFinishedGatheringHandler([&] { ++finished; });
    ASSERT_TRUE(query->start());
    EXPECT_FALSE(query->start());
    service.waitForIdle();
    EXPECT_EQ(finished, 0);
    loop.runPending();
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(query->resultCount(), 1);
    const auto item = query->result(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value(A::path).toString(), QFileInfo(root).canonicalFilePath() + "/docs/invoice-feb.pdf");
    EXPECT_TRUE(item->value(A::contentTypeTree).toStringList().contains("public.data"));
    EXPECT_FALSE(query->result(1));

    // A stopped query reports nothing.
    auto stopped = service.makeQuery(P::contains(A::fsName, "invoice"), {root}, {});
    int late = 0;
    stopped->setFinishedGatheringHandler([&] { ++late; });
    ASSERT_TRUE(stopped->start());
    stopped->stop();
    service.waitForIdle();
    loop.runPending();
    EXPECT_EQ(late, 0);
    EXPECT_EQ(stopped->resultCount(), 0);
}

TEST(UniformTypesTest, TypesFromExtensions) {
    EXPECT_EQ(UniformTypes::typeForFileName("a.PDF"), "com.adobe.pdf");
    EXPECT_EQ(UniformTypes::typeForFileName("noext"), "public.data");
    EXPECT_EQ(UniformTypes::typeForFileName(".png"), "public.data");
    EXPECT_TRUE(UniformTypes::typeForExtension("xyz").isEmpty());
    EXPECT_TRUE(UniformTypes::conforms("public.jpeg", "public.image"));
    EXPECT_TRUE(UniformTypes::conforms("org.openxmlformats.wordprocessingml.document", "public.archive"));
    EXPECT_TRUE(UniformTypes::conforms("com.apple.disk-image-udif", "public.disk-image"));
    EXPECT_FALSE(UniformTypes::conforms("com.adobe.pdf", "public.image"));
    EXPECT_EQ(UniformTypes::conformanceTree("public.png").first(), "public.png");
    EXPECT_TRUE(UniformTypes::conformanceTree("public.png").contains("public.item"));
    EXPECT_EQ(UniformTypes::typeName(UniformTypes::typeNumberForFileName("x.jpeg")), "public.jpeg");
}

TEST(MetadataPredicateTest, ReadableForm) {
    const P p = P::allOf({P::anyOf({P::contains(A::fsName, "in\"v"), P::contains(A::textContent, "inv")}),
                          P::equals(A::isScreenCapture, 1)});
    EXPECT_EQ(p.format(),
              "(kMDItemFSName CONTAINS[cd] \"in\\\"v\" OR kMDItemTextContent CONTAINS[cd] \"inv\") AND kMDItemIsScreenCapture == 1");
}

} // namespace
} // namespace vantrel
