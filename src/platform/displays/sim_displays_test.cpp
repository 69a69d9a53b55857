#include "platform/displays/sim_displays.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

const QUuid kLeft = QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555"));
const QUuid kRight = QUuid::fromString(QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"));

TEST(SimDisplays, ScreenFramesAreGlobalBoundsFlippedAgainstThePrimary) {
    VirtualMainLoop loop;
    SimDisplays displays(loop);
    displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900), kLeft));
    // A taller display to the right, its top 200 points above the primary's.
    displays.connect(SimDisplays::makeDisplay(2, QRectF(1440, -200, 1920, 1200), kRight));

    const auto screens = displays.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].frame, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(screens[0].visibleFrame, QRectF(0, 0, 1440, 875));
    EXPECT_EQ(screens[1].frame, QRectF(1440, -100, 1920, 1200));
    EXPECT_EQ(screens[1].number, 2u);
    EXPECT_EQ(displays.displayUUID(2), kRight);
    EXPECT_FALSE(displays.displayUUID(3).has_value());
}

TEST(SimDisplays, ScenarioDescribesTheArrangement) {
    VirtualMainLoop loop;
    const auto scenario = json::Json::parse(R"({"displays": [
        {"id": 7, "uuid": "11111111-2222-3333-4444-555555555555", "bounds": [0, 0, 1512, 982],
         "visible": [0, 38, 1512, 944], "scale": 2, "notch": [656, 0, 200, 38]},
        {"id": 9, "bounds": [-1920, 0, 1920, 1080], "noScreenNumber": true, "main": true},
        {"id": 10, "bounds": "nonsense"}
    ]})");
    SimDisplays displays(loop, scenario);
    const auto screens = displays.screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].number, 7u);
    EXPECT_EQ(screens[0].backingScaleFactor, 2);
    EXPECT_EQ(screens[0].visibleFrame, QRectF(0, 0, 1512, 944));
    ASSERT_TRUE(screens[0].notch.has_value());
    EXPECT_EQ(*screens[0].notch, QRectF(656, 944, 200, 38));
    EXPECT_FALSE(screens[1].number.has_value());
    EXPECT_EQ(screens[1].frame, QRectF(-1920, -98, 1920, 1080));
    ASSERT_TRUE(displays.mainScreen().has_value());
    EXPECT_EQ(displays.mainScreen()->frame, screens[1].frame);
}

TEST(SimDisplays, ChangesReachObserversThroughTheMainLoop) {
    VirtualMainLoop loop;
    SimDisplays displays(loop);
    displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900)));
    std::vector<DisplayEvent> seen;
    const auto id = displays.addObserver([&](const DisplayEvent& e) { seen.push_back(e); });
    loop.runPending();
    EXPECT_TRUE(seen.empty());

    displays.connect(SimDisplays::makeDisplay(2, QRectF(1440, 0, 1920, 1080)));
    EXPECT_TRUE(seen.empty());
    loop.runPending();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, DisplayEvent::Kind::connected);

    displays.disconnect(2);
    displays.removeObserver(id);
    loop.runPending();
    EXPECT_EQ(seen.size(), 1u);
}

TEST(SimDisplays, UnpluggingThePrimaryMovesTheOriginToTheNext) {
    VirtualMainLoop loop;
    SimDisplays displays(loop);
    displays.connect(SimDisplays::makeDisplay(1, QRectF(0, 0, 1440, 900)));
    displays.connect(SimDisplays::makeDisplay(2, QRectF(1440, 100, 1920, 1080)));
    std::optional<DisplayEvent> seen;
    displays.addObserver([&](const DisplayEvent& e) { seen = e; });
    displays.disconnect(1);
    loop.runPending();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->kind, DisplayEvent::Kind::disconnected);
    EXPECT_EQ(seen->previousBounds, QRectF(0, 0, 1440, 900));
    EXPECT_EQ(seen->originShift, QPointF(-1440, -100));
    ASSERT_EQ(displays.displays().size(), 1u);
    EXPECT_EQ(displays.displays()[0].bounds, QRectF(0, 0, 1920, 1080));
}

} // namespace
} // namespace vantrel
