#include "kit/services/windows/screen_overlay_guard.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ScreenOverlayGuard, AnyMarkerBlocksOtherOverlays) {
    EXPECT_FALSE(screenOverlayIsActive({}));
    auto session = std::make_shared<int>(1);
    struct Case {
        const char* name;
        ScreenOverlayMarkers markers;
    };
    const Case cases[] = {
        {"selection", {.selectionSession = session}},
        {"source picker", {.sourcePickerShowsOverlay = true}},
        {"scrolling capture", {.scrollCapture = session}},
        {"loupe pick", {.pickSession = session}},
        {"system sampler", {.systemSamplerShown = true}},
        {"ruler", {.rulerSessionRunning = true}},
    };
    for (const auto& c : cases) EXPECT_TRUE(screenOverlayIsActive(c.markers)) << c.name;
}

TEST(ScreenOverlayGuard, AReleasedSessionNoLongerBlocks) {
    ScreenOverlayMarkers markers;
    auto selection = std::make_shared<int>(1);
    auto pick = std::make_shared<int>(2);
    markers.selectionSession = selection;
    markers.pickSession = pick;
    selection.reset();
    EXPECT_TRUE(screenOverlayIsActive(markers));
    pick.reset();
    EXPECT_FALSE(screenOverlayIsActive(markers)); // owners never cleared their markers
}

} // namespace
} // namespace vantrel
