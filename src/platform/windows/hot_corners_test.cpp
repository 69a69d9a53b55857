#include "platform/windows/hot_corners.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

TEST(SimHotCorners, AStoredValueAboveOneIsAnAction) {
    const auto section = nlohmann::json::parse(
        R"({"wvous-tl-corner": 1, "wvous-tr-corner": 2, "wvous-bl-corner": 14, "wvous-br-corner": "5"})");
    const SimHotCorners corners(section);
    EXPECT_FALSE(corners.hasAction(ScreenCorner::topLeft));     // 1: no action
    EXPECT_TRUE(corners.hasAction(ScreenCorner::topRight));     // 2 and more
    EXPECT_TRUE(corners.hasAction(ScreenCorner::bottomLeft));
    EXPECT_FALSE(corners.hasAction(ScreenCorner::bottomRight)); // not a number
    EXPECT_FALSE(SimHotCorners(nlohmann::json()).hasAction(ScreenCorner::topLeft));
    EXPECT_FALSE(DesktopHotCorners().hasAction(ScreenCorner::topRight));
}

} // namespace
} // namespace vantrel
