#include "platform/system/sim_workspace_notices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vantrel {
namespace {

TEST(SimWorkspaceNotices, ScenarioReduceMotionLeniently) {
    EXPECT_TRUE(SimWorkspaceNotices::reduceMotionOf(nlohmann::json::parse(R"({"reduceMotion": true})")));
    EXPECT_FALSE(SimWorkspaceNotices::reduceMotionOf(nlohmann::json::parse(R"({"reduceMotion": "yes"})")));
    EXPECT_FALSE(SimWorkspaceNotices::reduceMotionOf(nlohmann::json()));
}

TEST(SimWorkspaceNotices, EachNoticeReachesOnlyItsObservers) {
    SimWorkspaceNotices notices;
    int options = 0, spaces = 0;
    const auto token = notices.observe(WorkspaceNotices::Notice::displayOptionsChanged, [&] { ++options; });
    notices.observe(WorkspaceNotices::Notice::activeSpaceChanged, [&] { ++spaces; });
    notices.setReduceMotion(true);
    EXPECT_TRUE(notices.reduceMotion());
    notices.switchSpace();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(spaces, 1);
    notices.removeObserver(token);
    notices.setReduceMotion(false);
    EXPECT_EQ(options, 1);
}

} // namespace
} // namespace vantrel
