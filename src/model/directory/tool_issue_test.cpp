#include "model/directory/tool_issue.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ToolIssue, KindIsStoredInOneByte) {
    using K = ToolIssue::Kind;
    for (AppPermission p : allAppPermissions()) {
        K kind = K::permission(p);
        EXPECT_EQ(kind.byte(), static_cast<std::uint8_t>(p));
        EXPECT_EQ(kind.permissionValue(), p);
        EXPECT_EQ(K::fromByte(kind.byte()), kind);
    }
    EXPECT_EQ(K::shortcuts().byte(), 13);
    EXPECT_EQ(K::problem().byte(), 14);
    EXPECT_FALSE(K::problem().permissionValue());
    EXPECT_FALSE(K::fromByte(15));
    EXPECT_NE(K::permission(AppPermission::camera), K::permission(AppPermission::speech));
}

TEST(ToolIssue, Identifiers) {
    using K = ToolIssue::Kind;
    EXPECT_EQ((ToolIssue{ToolID::textSnippets, K::permission(AppPermission::accessibility), "Needs Accessibility"}.id()),
              "textSnippets.accessibility");
    EXPECT_EQ((ToolIssue{ToolID::keepAwake, K::shortcuts(), "x"}.id()), "keepAwake.shortcuts");
    EXPECT_EQ((ToolIssue{ToolID::hyperKey, K::problem(), "Remaps not accepted by macOS"}.id()),
              "hyperKey.problem.Remaps not accepted by macOS");
    EXPECT_EQ((ToolIssue{ToolID::capture, K::shortcuts(), "x"}.id()), "screenshots.shortcuts");
}

} // namespace
} // namespace vantrel
