#include "tools/disk_cleanup/basket/shrink_undo_links.h"

#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using shrink_undo_links::Link;

TEST(ShrinkUndoLinks, OnlyVerifiedRestoredOriginalsLink) {
    const QString home = testing::makeTempDir(QStringLiteral("shrink-links"));
    testing::writeFile(home + "/a.mov", 100);
    testing::writeFile(home + "/b.mov", 100);
    const auto idA = FileIdentity::read(home + "/a.mov");
    auto idB = FileIdentity::read(home + "/b.mov");
    ASSERT_TRUE(idA && idB);
    FileIdentity otherDates = *idA;
    otherDates.statusChanged = otherDates.statusChanged ? std::optional<double>(*otherDates.statusChanged + 100) : std::optional<double>(1.0);
    otherDates.modified = otherDates.modified.value_or(0) + 100;
    const auto url = [&](const QString& rel) { return QUrl::fromLocalFile(home + "/" + rel); };
    // b.mov is replaced by another file of the same name.
    testing::writeFile(home + "/b.new", 50);
    QFile::remove(home + "/b.mov");
    QFile::rename(home + "/b.new", home + "/b.mov");
    struct Case {
        const char* name;
        std::vector<std::pair<QUrl, QUrl>> pairs;
        std::vector<std::pair<QUrl, std::optional<FileIdentity>>> restored;
        std::vector<Link> links;
    } cases[] = {
        {"nothing restored", {{url("a.mov"), url("a-small.mov")}}, {}, {}},
        {"no shrunk files", {}, {{url("a.mov"), idA}}, {}},
        {"same file number, other dates", {{url("a.mov"), url("a-small.mov")}}, {{url("a.mov"), otherDates}}, {{url("a.mov"), url("a-small.mov")}}},
        {"another file at the place", {{url("b.mov"), url("b-small.mov")}}, {{url("b.mov"), idB}}, {}},
        {"no recorded identity", {{url("a.mov"), url("a-small.mov")}}, {{url("a.mov"), std::nullopt}}, {}},
        {"dotted spelling", {{QUrl::fromLocalFile(home + "/x/../a.mov"), QUrl::fromLocalFile(home + "/./a-small.mov")}}, {{url("a.mov"), idA}},
         {{url("a.mov"), url("a-small.mov")}}},
        {"two pairs, one place", {{url("a.mov"), url("a1.mov")}, {url("a.mov"), url("a2.mov")}}, {{url("a.mov"), idA}},
         {{url("a.mov"), url("a1.mov")}, {url("a.mov"), url("a2.mov")}}},
    };
    for (const Case& c : cases) EXPECT_EQ(shrink_undo_links::links(c.pairs, c.restored), c.links) << c.name;
}

} // namespace
} // namespace vantrel
