#include "kit/services/windows/display_space.h"

#include "kit/base/json.h"
#include "kit/services/windows/window_test_support.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::TwoDisplayMac;

TEST(DisplayMode, EncodesAsRawValueAndDecodesOnlyTheThreeRawValues) {
    for (DisplayMode mode : allDisplayModes) {
        const json::Json encoded = mode;
        EXPECT_EQ(encoded.get<DisplayMode>(), mode);
    }
    EXPECT_EQ(json::Json(DisplayMode::strip).dump(), "\"strip\"");
    for (const char* bad : {"\"Strip\"", "\"\"", "\"tiling\"", "3", "null"}) {
        EXPECT_THROW(json::Json::parse(bad).get<DisplayMode>(), nlohmann::json::exception) << bad;
    }
    EXPECT_EQ(displayModeFromRawValue(QStringLiteral("off")), DisplayMode::off);
    EXPECT_FALSE(displayModeFromRawValue(QStringLiteral("Off")).has_value());
}

TEST(DisplayMode, EachDisplayHasItsOwnModeAndTheRestCountAsSnapping) {
    TwoDisplayMac mac;
    const std::map<QString, DisplayMode> modes{{testing::kSecondID, DisplayMode::strip}};
    EXPECT_EQ(displayModeFor(modes, screens::displayUUID(mac.displays, mac.screen(0))), DisplayMode::snapping);
    EXPECT_EQ(displayModeFor(modes, screens::displayUUID(mac.displays, mac.screen(1))), DisplayMode::strip);
    EXPECT_EQ(displayModeFor(modes, std::nullopt), DisplayMode::snapping);
}

TEST(ScreenLookup, DisplayUUIDsAreUpperCaseSortedAndSkipScreensWithoutANumber) {
    TwoDisplayMac mac;
    EXPECT_EQ(screens::displayUUID(mac.displays, mac.screen(0)), testing::kPrimaryID);
    EXPECT_EQ(screens::displayUUIDs(mac.displays), (QStringList{testing::kSecondID, testing::kPrimaryID}));

    auto third = SimDisplays::makeDisplay(3, QRectF(-1280, 0, 1280, 800),
                                          QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000003")));
    third.hasScreenNumber = false;
    mac.displays.connect(third);
    EXPECT_EQ(screens::displayUUIDs(mac.displays).size(), 2);
    EXPECT_FALSE(screens::withDisplayUUID(mac.displays, QStringLiteral("00000000-0000-4000-8000-000000000003")).has_value());
    EXPECT_EQ(stableScreenID(mac.displays, mac.screen(2)), QStringLiteral("screen-0"));
    EXPECT_EQ(stableScreenID(mac.displays, mac.screen(1)), testing::kSecondID);

    const auto found = screens::withDisplayUUID(mac.displays, testing::kSecondID);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->frame, QRectF(1440, -180, 1920, 1080));
    EXPECT_FALSE(screens::withDisplayUUID(mac.displays, testing::kSecondID.toLower()).has_value());
}

TEST(ScreenLookup, UUIDOrderDoesNotDependOnTheArrangement) {
    VirtualMainLoop loop;
    SimDisplays a(loop), b(loop);
    a.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900), testing::kPrimaryUUID));
    a.connect(SimDisplays::makeDisplay(2, QRectF(1440, 0, 1920, 1080), testing::kSecondUUID));
    b.connect(SimDisplays::makeDisplay(2, QRectF(0, 0, 1920, 1080), testing::kSecondUUID));
    b.connect(SimDisplays::makeDisplay(1, QRectF(-1440, 0, 1440, 900), testing::kPrimaryUUID));
    EXPECT_EQ(screens::displayUUIDs(a), screens::displayUUIDs(b));
}

TEST(ScreenLookup, ContainingIncludesEdgesAndPrefersTheEarlierScreen) {
    TwoDisplayMac mac;
    struct Case {
        QPointF point;
        std::optional<std::size_t> screen;
    };
    const Case cases[] = {
        {{10, 10}, 0},
        {{1440, 100}, 0},   // the shared edge belongs to the primary
        {{1441, 100}, 1},
        {{2000, -180}, 1},  // bottom edge of the second display
        {{2000, -181}, std::nullopt},
        {{100, 950}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = screens::containing(mac.displays, c.point);
        ASSERT_EQ(found.has_value(), c.screen.has_value()) << c.point.x() << "," << c.point.y();
        if (c.screen) {
            EXPECT_EQ(found->frame, mac.screen(*c.screen).frame);
        }
    }
}

TEST(ScreenLookup, BestPicksLargestOverlapWithFallbacks) {
    TwoDisplayMac mac;
    mac.displays.setKeyDisplay(2);
    struct Case {
        const char* name;
        QRectF rect;
        std::size_t screen;
    };
    const Case cases[] = {
        {"mostly on second", QRectF(1300, 100, 400, 300), 1},
        {"equal on both", QRectF(1340, 100, 200, 300), 0},
        {"zero size on second", QRectF(2000, 100, 0, 0), 1},
        {"touching primary's edge only", QRectF(-100, 100, 100, 100), 1}, // centre off-screen: main screen
        {"entirely off-screen", QRectF(1430, 1000, 20, 20), 1},
        {"zero size on the shared edge", QRectF(1440, 100, 0, 0), 0},
    };
    for (const auto& c : cases) {
        const auto found = screens::best(mac.displays, c.rect);
        ASSERT_TRUE(found.has_value()) << c.name;
        EXPECT_EQ(found->frame, mac.screen(c.screen).frame) << c.name;
    }
}

TEST(ScreenLookup, BestIsAbsentOnlyWithoutAnyScreen) {
    VirtualMainLoop loop;
    SimDisplays none(loop);
    EXPECT_FALSE(screens::best(none, QRectF(0, 0, 10, 10)).has_value());
}

TEST(FlippedRect, ConvertsBothWaysAgainstThePrimaryHeight) {
    TwoDisplayMac mac;
    const QRectF r(30, 0, 200, 100);
    EXPECT_EQ(flippedRect(mac.displays, r), QRectF(30, 800, 200, 100));
    EXPECT_EQ(flippedRect(mac.displays, flippedRect(mac.displays, r)), r);
    // The second display's visible frame, from global to screen coordinates.
    EXPECT_EQ(flippedRect(mac.displays, QRectF(1440, 25, 1920, 1055)), mac.screen(1).visibleFrame);
    VirtualMainLoop loop;
    SimDisplays none(loop);
    EXPECT_EQ(flippedRect(none, r), QRectF(30, -100, 200, 100));
}

TEST(ConnectedDisplays, CountsOnlyRealChanges) {
    VirtualMainLoop loop;
    SimDisplays displays(loop);
    displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900)));
    loop.runPending();
    ConnectedDisplays connected(displays);
    std::vector<int> spy;
    QObject::connect(&connected, &ConnectedDisplays::countChanged, [&](int count) { spy.push_back(count); });
    EXPECT_EQ(connected.count(), 1);

    displays.connect(SimDisplays::makeDisplay(2, QRectF(1440, 0, 1920, 1080)));
    loop.runPending();
    EXPECT_EQ(connected.count(), 2);
    EXPECT_EQ(spy, std::vector<int>{2});

    displays.reconfigure(SimDisplays::makeDisplay(2, QRectF(1440, 0, 2560, 1440)));
    loop.runPending();
    EXPECT_EQ(spy.size(), 1u);

    displays.disconnect(2);
    loop.runPending();
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(spy, (std::vector<int>{2, 1}));
}

} // namespace
} // namespace vantrel
