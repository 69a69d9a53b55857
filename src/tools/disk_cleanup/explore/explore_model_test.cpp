#include "tools/disk_cleanup/explore/explore_model.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"
#include "tools/disk_cleanup/scan/scan_types.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::allocated;
using testing::writeFile;

template <class Runner>
struct ModelRig {
    VirtualMainLoop loop;
    Runner runner;
    QString home = testing::makeTempDir(QStringLiteral("explore-home"));
    std::shared_ptr<FolderExplainer> explainer = std::make_shared<FolderExplainer>(home, nullptr);
    std::unique_ptr<ExploreModel> model;
    QStringList refusedPaths;

    ModelRig() {
        ExploreModel::Services services;
        services.mayDelete = [this](const QString& path, SafetyPolicy::Permission) { return !path.contains("/Protected"); };
        services.refused = [this] { return std::make_shared<RefusedFolders>(refusedPaths); };
        model = std::make_unique<ExploreModel>(loop, runner, home, explainer, services);
    }
    const ExploreModel::Column& column(int i) const { return model->columns()[std::size_t(i)]; }
    QStringList names(int i) const {
        QStringList out;
        for (const ExploreEntry& e : column(i).entries) out << e.name;
        return out;
    }
};

using InlineRig = ModelRig<InlineRunner>;
using ManualRig = ModelRig<testing::ManualRunner>;

TEST(ExploreModel, AColumnListsByNameThenMeasuresAndOrdersBySize) {
    InlineRig rig;
    writeFile(rig.home + "/b-small/f", 1000);
    writeFile(rig.home + "/a-big/f", 90000);
    writeFile(rig.home + "/c-file", 40000);
    QDir().mkpath(rig.home + "/d-empty");
    rig.refusedPaths << rig.home + "/e-locked";
    writeFile(rig.home + "/e-locked/f", 5000);
    rig.model->openColumn(rig.model->root());
    EXPECT_TRUE(rig.column(0).isListing);
    rig.loop.runPending();
    const auto& c = rig.column(0);
    EXPECT_FALSE(c.isListing || c.isMeasuring || c.isUnreadable);
    EXPECT_EQ(rig.names(0), (QStringList{"a-big", "c-file", "b-small", "d-empty", "e-locked"}));
    EXPECT_EQ(rig.model->sizes().value(rig.home + "/e-locked"), -1);
    EXPECT_EQ(c.total, allocated(rig.home + "/a-big/f") + allocated(rig.home + "/c-file") + allocated(rig.home + "/b-small/f"));
    EXPECT_FALSE(rig.model->hasLoadTask(c.id));
    const ExploreEntry locked = c.entries.back();
    EXPECT_TRUE(rig.model->isUnreadable(locked));
    EXPECT_FALSE(rig.model->bytes(locked));
    // Opened, the refused folder is an unreadable column.
    rig.model->select(locked.id, c.id);
    rig.loop.runPending();
    ASSERT_EQ(rig.model->columns().size(), 2u);
    EXPECT_TRUE(rig.column(1).isUnreadable);
    EXPECT_TRUE(rig.column(1).entries.empty());
}

TEST(ExploreModel, SizesArriveInBatchesAtMostEveryFifteenHundredthsOfASecond) {
    ManualRig rig;
    for (const char* name : {"x", "y", "z"}) writeFile(rig.home + "/" + name + "/f", 8000);
    rig.model->openColumn(rig.model->root());
    rig.runner.runNext(); // the listing
    rig.loop.runPending();
    EXPECT_TRUE(rig.column(0).isMeasuring);
    rig.loop.advance(0.2);
    ASSERT_TRUE(rig.runner.runNext()); // one worker measures all three
    rig.loop.runPending();
    EXPECT_EQ(rig.model->sizes().size(), 1) << "the first result is flushed at once, the next two wait";
    EXPECT_EQ(rig.column(0).total, allocated(rig.home + "/x/f"));
    rig.runner.runAll(); // the other workers end; the stream ends; the size order
    rig.loop.runPending();
    rig.runner.runAll();
    rig.loop.runPending();
    EXPECT_EQ(rig.model->sizes().size(), 3);
    EXPECT_FALSE(rig.column(0).isMeasuring);
    EXPECT_EQ(rig.column(0).total, 3 * allocated(rig.home + "/x/f"));
}

TEST(ExploreModel, FoldersWithKnownSizesNeverMeasureAgain) {
    InlineRig rig;
    writeFile(rig.home + "/a/f", 8000);
    writeFile(rig.home + "/b/f", 8000);
    ExploreModel::Sizes known{{rig.home + "/a", 100}, {rig.home + "/b", 999999}};
    rig.model->setSizes(known);
    bool measuring = false;
    QObject::connect(rig.model.get(), &ExploreModel::changed, [&] {
        if (!rig.model->columns().empty() && rig.column(0).isMeasuring) measuring = true;
    });
    rig.model->openColumn(rig.model->root());
    rig.loop.runPending();
    EXPECT_FALSE(measuring);
    EXPECT_EQ(rig.names(0), (QStringList{"b", "a"}));
    EXPECT_EQ(rig.model->sizes(), known);
}

TEST(ExploreModel, SearchWaitsForTheTypingToSettleAndStopsAtThreeHundred) {
    InlineRig rig;
    for (int i = 0; i < 320; ++i) writeFile(rig.home + QStringLiteral("/many/ab-%1").arg(i), 1);
    writeFile(rig.home + "/only-a", 1);
    rig.model->search(QStringLiteral("a"));
    rig.loop.advance(0.1);
    rig.model->search(QStringLiteral(" ab\t"));
    EXPECT_EQ(rig.model->currentQuery(), QStringLiteral("ab"));
    EXPECT_TRUE(rig.model->isSearching());
    rig.loop.advance(0.2);
    rig.loop.runPending();
    EXPECT_TRUE(rig.model->searchResults().empty()) << "still waiting";
    rig.loop.advance(0.06);
    rig.loop.runPending();
    EXPECT_EQ(rig.model->searchResults().size(), 300u);
    EXPECT_FALSE(rig.model->isSearching());
    for (const ExploreEntry& e : rig.model->searchResults()) EXPECT_TRUE(e.name.startsWith("ab-"));

    rig.model->search(QStringLiteral(" \t "));
    EXPECT_FALSE(rig.model->isSearching());
    EXPECT_TRUE(rig.model->searchResults().empty());
    EXPECT_EQ(rig.model->currentQuery(), QString());
}

TEST(ExploreModel, RevealOpensTheColumnsDownToAnItem) {
    InlineRig rig;
    writeFile(rig.home + "/a/b/c.txt", 100);
    rig.model->reveal(ExploreEntry::make(rig.home + "/a/b/c.txt", readValues(rig.home + "/a/b/c.txt")));
    rig.loop.runPending();
    ASSERT_EQ(rig.model->columns().size(), 3u);
    EXPECT_EQ(rig.column(0).selection, rig.home + "/a");
    EXPECT_EQ(rig.column(1).selection, rig.home + "/a/b");
    EXPECT_EQ(rig.column(2).selection, rig.home + "/a/b/c.txt");
    EXPECT_EQ(rig.column(2).url.toLocalFile(), rig.home + "/a/b");
    EXPECT_EQ(rig.model->selectedEntry()->name, QStringLiteral("c.txt"));
    // The home folder itself and places outside it reveal nothing.
    rig.model->reveal(ExploreEntry::make(rig.home, std::nullopt));
    rig.model->reveal(ExploreEntry::make(QStringLiteral("/usr/bin"), std::nullopt));
    EXPECT_EQ(rig.model->columns().size(), 3u);
}

TEST(ExploreModel, SelectingOpensFoldersAndRefreshClosesVanishedOnes) {
    InlineRig rig;
    writeFile(rig.home + "/A/B/f", 100);
    writeFile(rig.home + "/Tool.app/Contents/x", 100);
    rig.model->openColumn(rig.model->root());
    rig.loop.runPending();
    rig.model->select(rig.home + "/Tool.app", rig.column(0).id);
    EXPECT_EQ(rig.model->columns().size(), 1u) << "a package opens no column";
    rig.model->select(rig.home + "/A", rig.column(0).id);
    rig.loop.runPending();
    rig.model->select(rig.home + "/A/B", rig.column(1).id);
    rig.loop.runPending();
    ASSERT_EQ(rig.model->columns().size(), 3u);
    const QUuid second = rig.column(1).id;
    rig.model->select(rig.home + "/A/B", second); // the same again: nothing closes
    EXPECT_EQ(rig.model->columns().size(), 3u);

    QDir(rig.home + "/A/B").removeRecursively();
    rig.model->refresh();
    rig.loop.runPending();
    ASSERT_EQ(rig.model->columns().size(), 2u);
    EXPECT_FALSE(rig.column(1).selection);
    EXPECT_EQ(rig.names(1), QStringList());
    EXPECT_FALSE(rig.model->selectedEntry()) << "the selected folder went away";
}

TEST(ExploreModel, AMoveDropsTheSizesOfTheFoldersThatHeldItSoTheyAreMeasuredAgain) {
    InlineRig rig;
    writeFile(rig.home + "/A/B/big", 80000);
    writeFile(rig.home + "/A/B/small", 4000);
    writeFile(rig.home + "/Other/f", 4000);
    rig.model->openColumn(rig.model->root());
    rig.loop.runPending();
    rig.model->select(rig.home + "/A", rig.column(0).id);
    rig.loop.runPending();
    const std::int64_t before = rig.model->sizes().value(rig.home + "/A");
    EXPECT_EQ(rig.model->sizes().value(rig.home + "/A/B"), before);
    QFile::remove(rig.home + "/A/B/big");
    rig.model->forgetRemoved({rig.home + "/A/B/big"});
    rig.loop.runPending();
    EXPECT_EQ(rig.model->sizes().value(rig.home + "/A"), allocated(rig.home + "/A/B/small"));
    EXPECT_EQ(rig.model->sizes().value(rig.home + "/A/B"), allocated(rig.home + "/A/B/small"));
    EXPECT_EQ(rig.column(0).total, allocated(rig.home + "/A/B/small") + allocated(rig.home + "/Other/f"));

    EXPECT_FALSE(ExploreModel::keepsMeasuredSize("/h/x", {"/h/x"}, {}));
    EXPECT_FALSE(ExploreModel::keepsMeasuredSize("/h/x/y", {"/h/x"}, {"/h/x"}));
    EXPECT_TRUE(ExploreModel::keepsMeasuredSize("/h/x2", {"/h/x"}, {"/h/x"}));
}

TEST(ExploreModel, AdoptFillsOnlyUnknownSizesAndExplanationsAddThePolicysVerdictOnce) {
    InlineRig rig;
    rig.model->setSizes({{"/h/known", 5}});
    ScanResult r;
    r.categories.push_back(ScanCategory::make(ScanCategoryID::caches, {{QUrl::fromLocalFile("/h/known"), 50}, {QUrl::fromLocalFile("/h/new"), 7}}));
    rig.model->adopt(r);
    EXPECT_EQ(rig.model->sizes(), (ExploreModel::Sizes{{"/h/known", 5}, {"/h/new", 7}}));

    const ExploreEntry guarded = ExploreEntry::make(rig.home + "/Protected/x.txt", std::nullopt);
    for (int i = 0; i < 2; ++i) {
        const FolderExplanation e = rig.model->explanation(guarded);
        EXPECT_EQ(e.safety, Safety::keep);
        EXPECT_EQ(e.detail, QStringLiteral("One of your files. Vantrel never removes things in this location."));
    }
}

} // namespace
} // namespace vantrel
