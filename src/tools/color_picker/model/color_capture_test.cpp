#include "tools/color_picker/model/color_capture.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/capture/sim_screen_capture.h"
#include "platform/displays/sim_displays.h"
#include "platform/windows/sim_windows.h"

#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>

using namespace vantrel;

namespace {

const nlohmann::json kScenario = nlohmann::json::parse(R"({
  "displays": [
    {"id": 1, "bounds": [0, 0, 60, 40], "scale": 2, "desktop": "#204060"},
    {"id": 2, "bounds": [60, 0, 50, 30], "desktop": "#ff0000", "desktopP3": "#ea3323", "wideGamut": true}
  ],
  "apps": [{"pid": 50, "name": "Palette", "windows": [{"number": 7, "frame": [0, 0, 10, 10], "fill": "#ffffff"}]}]
})");

using Outcome = Result<std::vector<ColorCapture::Frame>, ColorCapture::Failure>;

struct ColorCaptureTest : ::testing::Test {
    VirtualMainLoop loop;
    SimDisplays displays{loop, kScenario};
    SimWindows windows{loop, &displays, kScenario};
    SimScreenCapture service{loop, displays, &windows, kScenario};

    Outcome run(std::vector<std::uint32_t> ids, std::set<std::uint32_t> leaving, SamplingSpace space, ScreenCapture* s = nullptr) {
        std::optional<Outcome> got;
        ColorCapture::capture(s ? *s : service, ids, {2}, leaving, space, [&](Outcome r) { got = std::move(r); });
        loop.advance(1);
        EXPECT_TRUE(got);
        return got.value_or(fail(ColorCapture::Failure{"no answer"}));
    }

    static std::map<std::uint32_t, const ColorCapture::Frame*> byDisplay(const std::vector<ColorCapture::Frame>& frames) {
        std::map<std::uint32_t, const ColorCapture::Frame*> out;
        for (const auto& f : frames)
            EXPECT_TRUE(out.emplace(f.displayID, &f).second) << "one frame per display";
        return out;
    }
};

// Answers stills in reverse order of asking, and fails the sRGB still of one display.
struct ScriptedCapture : ScreenCapture {
    VirtualMainLoop& loop;
    std::uint32_t failing = 0;
    std::vector<std::function<void()>> answers;
    explicit ScriptedCapture(VirtualMainLoop& l) : loop(l) {}
    void shareableContent(std::function<void(Result<ShareableContent, CaptureError>)> done) override {
        ShareableContent c;
        c.displays = {{1, {0, 0, 10, 10}, 1, false, {}}, {2, {10, 0, 10, 10}, 1, false, {}}, {3, {20, 0, 0.2, 10}, 1, false, {}}};
        loop.post([done, c] { done(c); });
    }
    void captureStill(std::uint32_t id, const std::set<std::uint32_t>&, const CaptureConfiguration& config,
                      std::function<void(Result<QImage, CaptureError>)> done) override {
        answers.push_back([this, id, config, done] {
            if (id == failing)
                done(fail(CaptureError{"display asleep"}));
            else
                done(QImage(config.width, config.height, QImage::Format_ARGB32));
        });
        if (answers.size() == 3)
            loop.post([this] {
                for (auto it = answers.rbegin(); it != answers.rend(); ++it)
                    (*it)();
            });
    }
};

} // namespace

TEST_F(ColorCaptureTest, WideStillsOnlyForWideDisplaysInTheDisplaySpace) {
    const auto display = run({1, 2}, {}, SamplingSpace::display);
    ASSERT_TRUE(display.ok());
    auto frames = byDisplay(display.value());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1]->sRGB.image.size(), QSize(120, 80)) << "full pixel size";
    EXPECT_FALSE(frames[1]->wide);
    ASSERT_TRUE(frames[2]->wide);
    EXPECT_EQ(frames[2]->wide->image.pixelColor(3, 3), QColor("#ea3323"));
    EXPECT_EQ(frames[2]->wide->colorSpace, PixelColorSpace::named(kCGColorSpaceDisplayP3));
    EXPECT_EQ(frames[2]->sRGB.colorSpace, PixelColorSpace::named(kCGColorSpaceSRGB));

    const auto srgb = run({1, 2, 2}, {}, SamplingSpace::sRGB);
    ASSERT_TRUE(srgb.ok());
    EXPECT_EQ(srgb.value().size(), 2u) << "a display listed twice is captured once";
    for (const auto& f : srgb.value())
        EXPECT_FALSE(f.wide);
}

TEST_F(ColorCaptureTest, LeftOutWindowsAndFailedWideStills) {
    EXPECT_EQ(byDisplay(run({1}, {}, SamplingSpace::sRGB).value())[1]->sRGB.image.pixelColor(2, 2), QColor("#ffffff"));
    EXPECT_EQ(byDisplay(run({1}, {7, 99}, SamplingSpace::sRGB).value())[1]->sRGB.image.pixelColor(2, 2), QColor("#204060"));
    service.setWideFails(true);
    const auto r = run({2}, {}, SamplingSpace::display);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().size(), 1u);
    EXPECT_FALSE(r.value()[0].wide);
}

TEST_F(ColorCaptureTest, NoDisplaysAndRefusedQueries) {
    for (const std::vector<std::uint32_t>& ids : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{5, 6}}) {
        const auto r = run(ids, {}, SamplingSpace::display);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, "Vantrel couldn't see any displays. Check Screen Recording in System Settings.");
    }
    service.setFails(true);
    const auto refused = run({1}, {}, SamplingSpace::display);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "The user declined screen capture for this app.");
}

TEST_F(ColorCaptureTest, FramesComeAsCapturesFinishAndOneFailureFailsAll) {
    ScriptedCapture scripted(loop);
    const auto r = run({1, 2, 3}, {}, SamplingSpace::display, &scripted);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.value().size(), 3u);
    EXPECT_EQ(r.value()[0].displayID, 3u);
    EXPECT_EQ(r.value()[2].displayID, 1u);
    EXPECT_EQ(r.value()[0].sRGB.image.width(), 1) << "a size that rounds to 0 is one pixel";

    ScriptedCapture failing(loop);
    failing.failing = 2;
    const auto f = run({1, 2, 3}, {}, SamplingSpace::display, &failing);
    ASSERT_FALSE(f.ok());
    EXPECT_EQ(f.error().message, "display asleep");
}
