#include "platform/capture/sim_screen_capture.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/displays/sim_displays.h"
#include "platform/windows/sim_windows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

const nlohmann::json kScenario = nlohmann::json::parse(R"({
  "displays": [
    {"id": 1, "bounds": [0, 0, 100, 50], "scale": 2, "desktop": "#336699"},
    {"id": 2, "bounds": [100, 0, 80, 40], "desktop": "#ff0000", "desktopP3": "#ea3323", "wideGamut": true,
     "colorSpace": "kCGColorSpaceDisplayP3"}
  ],
  "apps": [{"pid": 50, "name": "Paint", "windows": [
    {"number": 7, "frame": [10, 10, 20, 10], "fill": "#00ff00"},
    {"number": 8, "frame": [20, 10, 20, 10], "fill": "#0000ff"}
  ]}],
  "screenCapture": {"delay": 0.25}
})");

struct SimScreenCaptureTest : ::testing::Test {
    VirtualMainLoop loop;
    SimDisplays displays{loop, kScenario};
    SimWindows windows{loop, &displays, kScenario};
    SimScreenCapture capture{loop, displays, &windows, kScenario};

    Result<QImage, CaptureError> still(std::uint32_t id, std::set<std::uint32_t> leaving, CaptureConfiguration config) {
        std::optional<Result<QImage, CaptureError>> got;
        capture.captureStill(id, leaving, config, [&](Result<QImage, CaptureError> r) { got = std::move(r); });
        EXPECT_FALSE(got) << "answers never come inside the call";
        loop.advance(0.25);
        EXPECT_TRUE(got);
        return got.value_or(fail(CaptureError{"no answer"}));
    }
};

} // namespace

TEST_F(SimScreenCaptureTest, ContentListsDisplaysWithTheirGamutAfterTheDelay) {
    std::optional<Result<ShareableContent, CaptureError>> got;
    capture.shareableContent([&](auto r) { got = std::move(r); });
    loop.advance(0.2);
    EXPECT_FALSE(got);
    loop.advance(0.05);
    ASSERT_TRUE(got && got->ok());
    const auto& content = got->value();
    ASSERT_EQ(content.displays.size(), 2u);
    EXPECT_FALSE(content.displays[0].wideGamut);
    EXPECT_TRUE(content.displays[1].wideGamut);
    EXPECT_EQ(content.displays[1].colorSpace, QStringLiteral("kCGColorSpaceDisplayP3"));
    EXPECT_EQ(content.windows.size(), 2u);
}

TEST_F(SimScreenCaptureTest, StillsPaintDesktopAndWindowsAtPixelSize) {
    const auto image = still(1, {}, {200, 100});
    ASSERT_TRUE(image.ok());
    const QImage& i = image.value();
    EXPECT_EQ(i.size(), QSize(200, 100));
    EXPECT_EQ(i.format(), QImage::Format_ARGB32);
    EXPECT_EQ(i.pixelColor(0, 0), QColor("#336699"));
    EXPECT_EQ(i.pixelColor(25, 25), QColor("#00ff00"));
    EXPECT_EQ(i.pixelColor(45, 25), QColor("#00ff00")) << "the front window paints last";
    EXPECT_EQ(i.pixelColor(65, 25), QColor("#0000ff"));
    const auto without = still(1, {7}, {200, 100});
    EXPECT_EQ(without.value().pixelColor(25, 25), QColor("#336699")) << "left-out windows are not painted";
}

TEST_F(SimScreenCaptureTest, DisplayP3StillsAndTheirFailure) {
    CaptureConfiguration wide{80, 40};
    wide.space = CaptureConfiguration::Space::displayP3;
    EXPECT_EQ(still(2, {}, wide).value().pixelColor(5, 5), QColor("#ea3323"));
    capture.setWideFails(true);
    EXPECT_FALSE(still(2, {}, wide).ok());
    EXPECT_TRUE(still(2, {}, {80, 40}).ok());
    EXPECT_FALSE(still(9, {}, {80, 40}).ok()) << "an unknown display";
}

TEST_F(SimScreenCaptureTest, RefusedContentQuery) {
    capture.setFails(true);
    std::optional<Result<ShareableContent, CaptureError>> got;
    capture.shareableContent([&](auto r) { got = std::move(r); });
    loop.advance(1);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok());
}

#include "platform/capture/sim_color_sampler.h"

TEST(SimColorSampler, AnswersFromTheScenarioQueueThenCancels) {
    VirtualMainLoop loop;
    SimColorSampler sampler(loop, nlohmann::json::parse(R"({"colorSampler": [
        {"space": "Display P3", "kind": "displayP3", "components": [1, 0, 0, 1]}, "cancel"]})"));
    std::vector<std::optional<SampledColor>> got;
    for (int i = 0; i < 3; ++i)
        sampler.pick([&](std::optional<SampledColor> c) { got.push_back(c); });
    EXPECT_TRUE(got.empty()) << "answers come on the main loop";
    loop.runPending();
    ASSERT_EQ(got.size(), 3u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->spaceName, QStringLiteral("Display P3"));
    EXPECT_EQ(got[0]->spaceKind, QStringLiteral("displayP3"));
    EXPECT_EQ(got[0]->components, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_FALSE(got[1]);
    EXPECT_FALSE(got[2]) << "an empty queue cancels";
}
