#include "platform/notifications/desktop_notification_center.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

// Tests run without a desktop session: the centre must say so, not fail loudly.
TEST(DesktopNotificationCenter, WithoutTheServiceNothingIsAllowedOrShown) {
    if (DesktopNotificationCenter::isAvailable()) GTEST_SKIP() << "a desktop notification service is running";
    DesktopNotificationCenter center;
    std::optional<NotificationAuthorization> status;
    center.authorizationStatus([&](auto s, auto) { status = s; });
    EXPECT_EQ(status, NotificationAuthorization::denied);
    bool granted = true;
    center.requestAuthorization([&](bool g, auto) { granted = g; });
    EXPECT_FALSE(granted);
    NotificationCenter::Error error;
    center.add({"vantrel.keepAwake", {"Title", "Body", true, {}}}, [&](NotificationCenter::Error e) { error = e; });
    EXPECT_TRUE(error.has_value());
    center.removeDelivered({"vantrel.keepAwake"});
    center.removePending({"vantrel.keepAwake"});
}

} // namespace
} // namespace vantrel
