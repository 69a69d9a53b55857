#include "tools/disk_cleanup/basket/cleanup_basket.h"

#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace vantrel {
namespace {

using testing::writeFile;

struct BasketRig {
    QString home = testing::makeTempDir(QStringLiteral("basket-home"));
    std::shared_ptr<SafetyPolicy> policy = std::make_shared<SafetyPolicy>(SafetyPolicy::Options::forHome(home));
    CleanupBasket basket{policy};
    BasketItem item(const QString& relative, std::int64_t bytes = 10) const {
        BasketItem b;
        b.url = QUrl::fromLocalFile(home + "/" + relative);
        b.bytes = bytes;
        b.source = QStringLiteral("explore");
        return b;
    }
    QStringList names() const {
        QStringList out;
        for (const BasketItem& b : basket.items()) out << b.url.toLocalFile().mid(home.size() + 1);
        return out;
    }
};

TEST(CleanupBasket, OnceByCanonicalPathAndNeverInsideAFolderEntry) {
    BasketRig rig;
    writeFile(rig.home + "/Projects/old/x", 1);
    writeFile(rig.home + "/Projects/old/y", 1);
    writeFile(rig.home + "/Projects/older/z", 1);
    ::symlink(QFile::encodeName(rig.home + "/Projects").constData(), QFile::encodeName(rig.home + "/P").constData());
    EXPECT_TRUE(rig.basket.add(rig.item("Projects/old/x", 5)));
    EXPECT_FALSE(rig.basket.add(rig.item("Projects/old/x", 99)));
    EXPECT_FALSE(rig.basket.add(rig.item("P/old/x")));
    EXPECT_FALSE(rig.basket.add(rig.item("Projects/older/../old/x")));
    EXPECT_EQ(rig.basket.items()[0].bytes, 5);
    EXPECT_TRUE(rig.basket.add(rig.item("Projects/old/y")));
    EXPECT_TRUE(rig.basket.add(rig.item("Projects/older/z")));
    // The folder displaces what is inside it and goes last.
    EXPECT_TRUE(rig.basket.add(rig.item("Projects/old")));
    EXPECT_EQ(rig.names(), (QStringList{"Projects/older/z", "Projects/old"}));
    EXPECT_TRUE(rig.basket.items().back().isFolder);
    EXPECT_TRUE(rig.basket.items().back().identity.has_value());
    EXPECT_FALSE(rig.basket.add(rig.item("Projects/old/x")));
    EXPECT_TRUE(rig.basket.covers(rig.basket.canonicalPath(QUrl::fromLocalFile(rig.home + "/Projects/old/x"))));
    EXPECT_FALSE(rig.basket.covers(rig.basket.canonicalPath(QUrl::fromLocalFile(rig.home + "/Projects/olderish"))));
}

TEST(CleanupBasket, ThePolicyRefusesAndRemovalsMatchExactlyOrUnder) {
    BasketRig rig;
    writeFile(rig.home + "/Documents/a.txt", 1);
    writeFile(rig.home + "/work/f/in.txt", 1);
    writeFile(rig.home + "/work/g.txt", 1);
    BasketItem documents = rig.item("Documents/a.txt");
    EXPECT_FALSE(rig.basket.add(documents)) << "Documents needs the user's own pick";
    documents.permission = SafetyPolicy::Permission::userPicked;
    EXPECT_EQ(rig.basket.add({rig.item("Documents"), documents, rig.item("work/f"), rig.item("work/g.txt")}), 3);
    rig.basket.remove({QUrl::fromLocalFile(rig.home + "/work/f/in.txt")});
    EXPECT_EQ(rig.basket.items().size(), 3u) << "a file inside a folder entry removes nothing";
    rig.basket.removeUnder({rig.home + "/work"});
    EXPECT_EQ(rig.names(), QStringList{"Documents/a.txt"});
    rig.basket.remove({documents.url});
    EXPECT_TRUE(rig.basket.paths().isEmpty());
    BasketItem withCopy = rig.item("work/g.txt");
    EXPECT_FALSE(withCopy.dependsOnIdentity);
}

} // namespace
} // namespace vantrel
