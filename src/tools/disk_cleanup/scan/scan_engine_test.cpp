#include "tools/disk_cleanup/scan/scan_engine.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::ManualRunner;

struct EngineRig {
    VirtualMainLoop loop;
    ManualRunner runner;
    QString home = testing::makeTempDir(QStringLiteral("engine-home"));
    ScanEngine engine{loop, runner, [this] {
                          ScanSetup s;
                          s.home = home;
                          s.refused = std::make_shared<RefusedFolders>();
                          return s;
                      }};
    std::vector<QString> events;
    int passes = 0;

    EngineRig() {
        engine.onScan = [this](const ScanResult&) { events.push_back(QStringLiteral("onScan")); };
    }
    // Runs the queued pass and delivers its result.
    void finishPass() {
        ASSERT_TRUE(runner.runNext());
        ++passes;
        loop.runPending();
    }
};

TEST(ScanEngine, ScanForceChaining) {
    struct Case {
        const char* name;
        std::vector<bool> requestsDuringPass; // forced or not
        int expectedPasses;
    } cases[] = {
        {"no request", {}, 1},
        {"one forced", {true}, 2},
        {"three forced", {true, true, true}, 2},
        {"unforced only", {false, false}, 1},
    };
    for (const Case& c : cases) {
        EngineRig rig;
        rig.engine.scan(false);
        EXPECT_TRUE(rig.engine.isScanning()) << c.name;
        for (bool force : c.requestsDuringPass) rig.engine.scan(force);
        int guard = 0;
        while (rig.runner.pending() && guard++ < 5) {
            rig.finishPass();
            if (rig.runner.pending()) {
                // Between chained passes the result is out and scanning goes on.
                EXPECT_TRUE(rig.engine.result().has_value()) << c.name;
                EXPECT_TRUE(rig.engine.isScanning()) << c.name;
                EXPECT_FALSE(rig.engine.rescanRequested()) << c.name;
            }
        }
        EXPECT_EQ(rig.passes, c.expectedPasses) << c.name;
        EXPECT_EQ(int(rig.events.size()), c.expectedPasses) << c.name;
        EXPECT_FALSE(rig.engine.isScanning()) << c.name;
    }
}

TEST(ScanEngine, AnUnforcedScanWithAResultDoesNothingAForcedOneRuns) {
    EngineRig rig;
    rig.engine.scan(false);
    rig.finishPass();
    rig.engine.scan(false);
    EXPECT_FALSE(rig.engine.isScanning());
    EXPECT_EQ(rig.runner.pending(), 0u);
    rig.engine.scan(true);
    EXPECT_TRUE(rig.engine.isScanning());
    rig.finishPass();
    EXPECT_EQ(rig.events.size(), 2u);
}

ScanResult sampleResult() {
    ScanResult r;
    r.trashBytes = 1000;
    r.filesScanned = 9;
    r.categories.push_back(ScanCategory::make(ScanCategoryID::caches, {{QUrl::fromLocalFile("/h/a"), 10}, {QUrl::fromLocalFile("/h/b"), 5}}));
    r.categories.push_back(ScanCategory::make(ScanCategoryID::logs, {{QUrl::fromLocalFile("/h/l"), 3}}));
    r.categories.push_back(ScanCategory::make(ScanCategoryID::installers, {{QUrl::fromLocalFile("/h/i"), 100}}));
    r.categories.push_back(ScanCategory::make(ScanCategoryID::oldDownloads, {{QUrl::fromLocalFile("/h/o"), 7}}));
    return r;
}

TEST(ScanResult, ForgetAndReduceTrash) {
    struct Case {
        const char* name;
        QSet<QUrl> forget;
        std::int64_t reduce;
        std::int64_t junk;
        std::int64_t trash;
        bool notified;
    } cases[] = {
        {"nothing", {}, 0, 118, 1000, false},
        {"one cache", {QUrl::fromLocalFile("/h/a")}, 0, 108, 1000, true},
        {"unknown url", {QUrl::fromLocalFile("/h/zzz")}, 0, 118, 1000, true},
        {"trash part", {}, 400, 118, 600, true},
        {"trash beyond", {}, 5000, 118, 0, true},
        {"negative", {}, -5, 118, 1000, false},
    };
    for (const Case& c : cases) {
        EngineRig rig;
        rig.engine.forget({QUrl::fromLocalFile("/h/a")}); // no result yet: nothing
        rig.engine.reduceTrash(10);
        EXPECT_FALSE(rig.engine.result());
        rig.engine.scan(false);
        rig.runner.runNext();
        rig.loop.runPending();
        // Stand the sample in for the pass's (empty) result.
        rig.engine.forget({});
        int notified = 0;
        QObject::connect(&rig.engine, &ScanEngine::changed, [&] { ++notified; });
        const_cast<std::optional<ScanResult>&>(rig.engine.result()) = sampleResult();
        rig.engine.forget(c.forget);
        rig.engine.reduceTrash(c.reduce);
        EXPECT_EQ(rig.engine.result()->junkBytes(), c.junk) << c.name;
        EXPECT_EQ(rig.engine.result()->trashBytes, c.trash) << c.name;
        EXPECT_EQ(rig.engine.result()->filesScanned, 9) << c.name;
        EXPECT_EQ(notified > 0, c.notified) << c.name;
    }
}

TEST(ScanCategory, BasketItemsCarryTheCategoryTexts) {
    const ScanCategory c = sampleResult().categories[0];
    const std::vector<BasketItem> items = c.basketItems(QStringLiteral("home"));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].url, QUrl::fromLocalFile("/h/a"));
    EXPECT_EQ(items[0].bytes, 10);
    EXPECT_EQ(items[0].group, QStringLiteral("App caches"));
    EXPECT_EQ(items[0].reason, QStringLiteral("Temporary files apps rebuild on their own"));
    EXPECT_EQ(items[0].source, QStringLiteral("home"));
    EXPECT_EQ(items[0].permission, SafetyPolicy::Permission::standard);
    EXPECT_FALSE(items[0].isFolder);
    EXPECT_FALSE(sampleResult().category(ScanCategoryID::docker));
    EXPECT_EQ(scanCategoryIDFromRaw(QStringLiteral("nodeModules")), ScanCategoryID::nodeModules);
    EXPECT_FALSE(scanCategoryIDFromRaw(QStringLiteral("NodeModules")));
}

} // namespace
} // namespace vantrel
