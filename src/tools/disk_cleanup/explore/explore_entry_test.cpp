#include "tools/disk_cleanup/explore/explore_entry.h"

#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/background.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::writeFile;

TEST(ExploreEntry, MadeWithoutValuesHidesByTheLeadingDot) {
    const ExploreEntry hidden = ExploreEntry::make(QStringLiteral("/h/.zshrc"), std::nullopt);
    EXPECT_TRUE(hidden.isHidden);
    EXPECT_FALSE(hidden.isDirectory || hidden.isPackage || hidden.isSymlink);
    EXPECT_EQ(hidden.fileBytes, 0);
    EXPECT_EQ(hidden.id, QStringLiteral("/h/.zshrc"));
    EXPECT_FALSE(ExploreEntry::make(QStringLiteral("/h/notes.txt"), std::nullopt).isHidden);
}

TEST(ExploreEntry, ListsHiddenItemsAndFailsOnAMissingFolder) {
    const QString root = testing::makeTempDir(QStringLiteral("list"));
    writeFile(root + "/.DS_Store", 10);
    writeFile(root + "/Tool.app/Contents/x", 10);
    const auto list = ExploreEntry::list(root);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    for (const ExploreEntry& e : *list) {
        if (e.name == QLatin1String("Tool.app")) {
            EXPECT_TRUE(e.isPackage && e.isDirectory);
        }
    }
    EXPECT_FALSE(ExploreEntry::list(root + "/missing"));
}

TEST(ExploreEntry, MeasureGivesMinusOneForUnreadableAndNothingWhenCancelled) {
    const QString root = testing::makeTempDir(QStringLiteral("measure-entry"));
    writeFile(root + "/a/f", 5000);
    CancelToken live;
    auto result = ExploreEntry::measure(root + "/a", live, {});
    ASSERT_TRUE(result);
    EXPECT_GT(result->second, 0);
    auto refused = std::make_shared<RefusedFolders>(QStringList{root + "/a"});
    CancelToken cancelled;
    cancelled.cancel();
    EXPECT_EQ(ExploreEntry::measure(root + "/a", cancelled, {nullptr, refused}), (std::pair{QString(root + "/a"), std::int64_t(-1)}));
    EXPECT_FALSE(ExploreEntry::measure(root + "/a", cancelled, {}));
}

TEST(ExploreEntry, SearchIgnoresCaseAndAccentsSkipsPackageInsidesAndStopsAtTheLimit) {
    const QString root = testing::makeTempDir(QStringLiteral("search"));
    writeFile(root + "/docs/Q3 Report.pdf", 1);
    writeFile(root + "/docs/résumé-report", 1);
    writeFile(root + "/Thing.app/Contents/report.txt", 1);
    std::vector<std::vector<ExploreEntry>> batches;
    ExploreEntry::search(root, QStringLiteral("report"), 300, CancelToken(), {}, [&](auto b) { batches.push_back(b); });
    QStringList names;
    for (const auto& b : batches)
        for (const ExploreEntry& e : b) names << e.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Q3 Report.pdf", "résumé-report"}));
    batches.clear();
    ExploreEntry::search(root, QStringLiteral("RESUME"), 300, CancelToken(), {}, [&](auto b) { batches.push_back(b); });
    ASSERT_EQ(batches.size(), 1u);

    for (int i = 0; i < 60; ++i) writeFile(root + QStringLiteral("/many/match-%1").arg(i), 1);
    batches.clear();
    ExploreEntry::search(root, QStringLiteral("match"), 55, CancelToken(), {}, [&](auto b) { batches.push_back(b); });
    std::vector<std::size_t> sizes;
    for (const auto& b : batches) sizes.push_back(b.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{25, 25, 5}));
}

} // namespace
} // namespace vantrel
