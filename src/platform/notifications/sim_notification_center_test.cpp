#include "platform/notifications/sim_notification_center.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

struct RecordingDelegate : NotificationCenterDelegate {
    unsigned willPresent(const NotificationRequest&) override { return presentBanner | presentList; }
    void didReceive(const NotificationResponse& response, std::function<void()> completion) override {
        clicked.push_back(response.request.identifier);
        completion();
    }
    QStringList clicked;
};

NotificationRequest request(const QString& id) { return {id, {QStringLiteral("Title"), {}, true, {}}}; }

TEST(SimNotificationCenter, AuthorisationIsAskedOnceAndRemembered) {
    struct Case {
        SimNotificationCenter::Answer answer;
        bool granted;
        bool failed;
        NotificationAuthorization after;
    };
    const Case cases[] = {
        {SimNotificationCenter::Answer::grant, true, false, NotificationAuthorization::authorized},
        {SimNotificationCenter::Answer::refuse, false, false, NotificationAuthorization::denied},
        {SimNotificationCenter::Answer::fail, false, true, NotificationAuthorization::notDetermined},
    };
    for (const auto& c : cases) {
        SimNotificationCenter center;
        center.setAnswer(c.answer);
        bool granted = !c.granted;
        bool failed = false;
        center.requestAuthorization([&](bool g, NotificationCenter::Error e) {
            granted = g;
            failed = e.has_value();
        });
        EXPECT_EQ(granted, c.granted);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(center.authorization(), c.after);
    }
}

TEST(SimNotificationCenter, DeliversOnlyWhenAllowedAndReplacesSameIdentifier) {
    SimNotificationCenter center;
    center.add(request("a"), [](auto) {});
    EXPECT_TRUE(center.delivered().empty()) << "not determined drops the request";

    center.setAuthorization(NotificationAuthorization::authorized);
    center.add(request("a"), [](auto) {});
    auto second = request("a");
    second.content.title = "Second";
    center.add(second, [](auto) {});
    ASSERT_EQ(center.delivered().size(), 1u);
    EXPECT_EQ(center.delivered()[0].content.title, "Second");

    center.removeDelivered({"a"});
    EXPECT_TRUE(center.delivered().empty());
}

TEST(SimNotificationCenter, HeldRequestsArePendingUntilDeliveredOrRemoved) {
    SimNotificationCenter center;
    center.setAuthorization(NotificationAuthorization::authorized);
    center.setHoldsRequests(true);
    center.add(request("a"), [](auto) {});
    center.add(request("b"), [](auto) {});
    center.removePending({"a"});
    center.deliverPending();
    ASSERT_EQ(center.delivered().size(), 1u);
    EXPECT_EQ(center.delivered()[0].identifier, "b");
    EXPECT_TRUE(center.pending().empty());
}

TEST(SimNotificationCenter, ClickReachesDelegateAndForegroundAsksForPresentation) {
    SimNotificationCenter center;
    RecordingDelegate delegate;
    center.setDelegate(&delegate);
    center.setAuthorization(NotificationAuthorization::authorized);
    center.setAppIsActive(true);
    center.add(request("x"), [](auto) {});
    ASSERT_EQ(center.presentations().size(), 1u);
    EXPECT_EQ(center.presentations()[0], unsigned(presentBanner | presentList));

    EXPECT_TRUE(center.click("x"));
    EXPECT_FALSE(center.click("missing"));
    EXPECT_EQ(delegate.clicked, QStringList{"x"});
    EXPECT_EQ(center.completedResponses(), 1);
}

TEST(SimNotificationCenter, AddFailureIsReported) {
    SimNotificationCenter center;
    center.setAuthorization(NotificationAuthorization::authorized);
    center.setFailsAdd(true);
    NotificationCenter::Error error;
    center.add(request("x"), [&](NotificationCenter::Error e) { error = e; });
    EXPECT_TRUE(error.has_value());
    EXPECT_TRUE(center.delivered().empty());
}

} // namespace
} // namespace vantrel
