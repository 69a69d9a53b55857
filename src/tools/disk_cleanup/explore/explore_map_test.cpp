#include "tools/disk_cleanup/explore/explore_map.h"

#include "kit/base/virtual_main_loop.h"
#include "kit/testing/test_environment.h"
#include "kit/ui/view_test_support.h"
#include "tools/disk_cleanup/scan/scan_test_support.h"

#include <QMouseEvent>
#include <cmath>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

constexpr double kPi = 3.14159265358979323846;

ExploreModel::Column columnOf(int items, std::int64_t each) {
    ExploreModel::Column c;
    c.id = QUuid::createUuid();
    c.isListing = false;
    for (int i = 0; i < items; ++i) {
        ExploreEntry e = ExploreEntry::make(QStringLiteral("/h/file%1").arg(i), std::nullopt);
        e.fileBytes = each;
        c.entries.push_back(e);
        c.total += each;
    }
    return c;
}

TEST(StorageMap, RingBuilding) {
    const FolderExplainer explainer(QStringLiteral("/h"), nullptr);
    struct Case {
        const char* name;
        int items;
        std::size_t arcs; // own arcs
        bool rest;
    } cases[] = {
        {"thirty equal", 30, 24, true},
        {"ten equal", 10, 10, false},
        {"empty", 0, 0, false},
    };
    for (const Case& c : cases) {
        const auto slices = StorageMap::ringSlices(columnOf(c.items, 1000), {}, explainer, 0, std::nullopt, 0, 2 * kPi);
        std::size_t own = 0;
        for (const MapSlice& s : slices) own += s.entry ? 1 : 0;
        EXPECT_EQ(own, c.arcs) << c.name;
        EXPECT_EQ(!slices.empty() && !slices.back().entry, c.rest) << c.name;
        if (c.rest) {
            EXPECT_EQ(slices.back().name, QStringLiteral("Smaller items"));
            EXPECT_EQ(slices.back().bytes, 6000);
            EXPECT_NEAR(slices.back().start, 2 * kPi * 24 / 30, 1e-9);
            EXPECT_EQ(slices.back().id.size(), 5 + 36);
        }
        if (!slices.empty()) {
            EXPECT_DOUBLE_EQ(slices.back().end, 2 * kPi);
        }
    }
    // A rest of exactly 0.4 % draws nothing; items under 1.2 % go into it.
    ExploreModel::Column c = columnOf(1, 996);
    ExploreEntry small = ExploreEntry::make(QStringLiteral("/h/small"), std::nullopt);
    small.fileBytes = 4;
    c.entries.push_back(small);
    c.total = 1000;
    const auto slices = StorageMap::ringSlices(c, {}, explainer, 0, std::nullopt, 0, 2 * kPi);
    ASSERT_EQ(slices.size(), 1u);
    // Developer folders are purple whatever their place; unmeasured folders are left out.
    ExploreModel::Column dev = columnOf(2, 500);
    ExploreEntry modules = ExploreEntry::make(QStringLiteral("/h/p/node_modules"), std::nullopt);
    modules.isDirectory = true;
    ExploreEntry unknown = ExploreEntry::make(QStringLiteral("/h/unknown"), std::nullopt);
    unknown.isDirectory = true;
    dev.entries.push_back(modules);
    dev.entries.push_back(unknown);
    dev.total = 1500;
    const auto devSlices = StorageMap::ringSlices(dev, {{"/h/p/node_modules", 500}}, explainer, 1, QColor(Qt::red), 0, 1);
    ASSERT_EQ(devSlices.size(), 3u);
    EXPECT_EQ(devSlices[2].color.rgb(), QColor(125, 76, 219).rgb());
    EXPECT_NEAR(devSlices[2].color.alphaF(), 0.75, 1e-3);
    EXPECT_NEAR(devSlices[0].color.alphaF(), 0.75, 1e-3);
    EXPECT_NEAR(devSlices[1].color.alphaF(), 0.55, 1e-3);
}

TEST(StorageMap, HitTesting) {
    StorageMap map;
    const FolderExplainer explainer(QStringLiteral("/h"), nullptr);
    map.slices = StorageMap::ringSlices(columnOf(4, 1000), {}, explainer, 0, std::nullopt, 0, 2 * kPi);
    const QSizeF area(200, 200); // R = 96
    struct Case {
        double angle; // clockwise from 12 o'clock
        double distance;
        const char* hit;
    } cases[] = {
        {0.1, 50, "file0"},           {kPi / 2 + 0.1, 50, "file1"}, {kPi + 0.1, 40, "file2"},
        {3 * kPi / 2 + 0.1, 60, "file3"}, {0.1, 20, nullptr},        // the hole
        {0.1, 66.2, nullptr},          // the gap between the rings
        {0.1, 120, nullptr},           // outside
    };
    for (const Case& c : cases) {
        const QPointF p(100 + c.distance * std::sin(c.angle), 100 - c.distance * std::cos(c.angle));
        const MapSlice* hit = map.hitTest(p, area);
        if (!c.hit) {
            EXPECT_EQ(hit, nullptr) << c.angle << " " << c.distance;
        } else {
            ASSERT_NE(hit, nullptr) << c.hit;
            EXPECT_EQ(hit->name, QString::fromLatin1(c.hit));
        }
    }
}

TEST(ExploreMapView, FollowsTheColumnsAndGoesUpFromTheCentre) {
    VirtualMainLoop loop;
    InlineRunner runner;
    const QString home = testing::makeTempDir(QStringLiteral("map-home"));
    testing::writeFile(home + "/A/big", 300000);
    testing::writeFile(home + "/A/node_modules/pkg/index.js", 200000);
    testing::writeFile(home + "/A/small", 90000);
    testing::writeFile(home + "/B/f", 400000);
    testing::writeFile(home + "/C/f", 250000);
    testing::writeFile(home + "/notes.txt", 60000);
    ExploreModel model(loop, runner, home, std::make_shared<FolderExplainer>(home, nullptr), {});
    model.openColumn(model.root());
    loop.runPending();
    ExploreMapView view(model);
    view.resize(280, 236);

    StorageMap map = view.currentMap();
    EXPECT_EQ(map.title, QStringLiteral("Home"));
    EXPECT_FALSE(map.parentColumn);
    EXPECT_EQ(map.slices.size(), 4u);
    EXPECT_EQ(map.accessibilityValue().count(QStringLiteral(", ")), 3);
    testing::showAt(&view, 280);

    model.select(home + "/A", model.columns()[0].id);
    loop.runPending();
    map = view.currentMap();
    EXPECT_EQ(map.parentColumn, model.columns()[0].id);
    int outer = 0;
    for (const MapSlice& s : map.slices) outer += s.ring;
    EXPECT_EQ(outer, 3);
    // Hover an outer arc, then click the centre: back to one column.
    const QRectF area = QRectF(view.rect()).adjusted(12, 12, -12, -12);
    const QPointF centre = area.center();
    const double r = StorageMap::radius(area.size());
    const MapSlice* selected = nullptr;
    for (const MapSlice& s : map.slices)
        if (s.ring == 1) selected = &s;
    const double mid = (selected->start + selected->end) / 2;
    const QPointF onOuter(centre.x() + 0.85 * r * std::sin(mid), centre.y() - 0.85 * r * std::cos(mid));
    QMouseEvent move(QEvent::MouseMove, onOuter, view.mapToGlobal(onOuter), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(view.hovered(), selected->id);
    testing::saveScreenshot(&view, testing::nextScreenshotName());
    QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    EXPECT_EQ(model.columns().size(), 1u);
    EXPECT_FALSE(model.columns()[0].selection);
}

} // namespace
} // namespace vantrel
