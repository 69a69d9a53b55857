#include "kit/ui/vantrel_notifier.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/notifications/sim_notification_center.h"

#include <gmock/gmock.h>

namespace vantrel {
namespace {

TEST(NotifierIdentifier, JoinsPresentPartsOnly) {
    struct Row {
        ToolID tool;
        std::optional<QString> a, b;
        QString expected;
    };
    const Row rows[] = {
        {ToolID::capture, QStringLiteral("reminder"), std::nullopt, "vantrel.screenshots.reminder"},
        {ToolID::batteryCare, QStringLiteral("alert"), QStringLiteral("notify"), "vantrel.batteryCare.alert.notify"},
        {ToolID::keepAwake, std::nullopt, std::nullopt, "vantrel.keepAwake"},
        {ToolID::keepAwake, std::nullopt, QStringLiteral("agent"), "vantrel.keepAwake.agent"},
    };
    for (const auto& r : rows) EXPECT_EQ(VantrelNotifier::identifier(r.tool, r.a, r.b), r.expected);
}

TEST(NotifierContent, PostingToolWinsOverCallersToolEntry) {
    auto c = VantrelNotifier::content(ToolID::fileConverter, "Done", "", false,
                                      {{"tool", "batteryCare"}, {"job", "42"}});
    EXPECT_EQ(c.userInfo.value("tool"), "fileConverter");
    EXPECT_EQ(c.userInfo.value("job"), "42");
    EXPECT_FALSE(c.playsSound);
}

TEST(NotifierRouting, ToolOfAClick) {
    struct Row {
        QString identifier;
        QMap<QString, QString> userInfo;
        std::optional<ToolID> expected;
    };
    const Row rows[] = {
        {"vantrel.keepAwake.agent.1", {}, ToolID::keepAwake},
        {"vantrel.screenshots.reminder", {{"tool", "batteryCare"}}, ToolID::batteryCare},
        {"other.keepAwake", {}, std::nullopt},
        {"vantrel", {}, std::nullopt},
        {"vantrel..keepAwake", {}, ToolID::keepAwake},
        {"vantrel.nothing", {}, std::nullopt},
        {"vantrel.keepAwake", {{"tool", "nothing"}}, std::nullopt},
    };
    for (const auto& r : rows) {
        NotificationResponse response{{r.identifier, {"t", "", true, r.userInfo}}, kDefaultNotificationAction};
        EXPECT_EQ(VantrelNotifier::toolOf(response), r.expected) << r.identifier.toStdString();
    }
}

struct NotifierFixture : ::testing::Test {
    VirtualMainLoop loop;
    SimNotificationCenter center;
    VantrelNotifier notifier{center, loop};
    std::vector<ToolID> opened;

    void SetUp() override {
        notifier.openTool = [this](ToolID t) { opened.push_back(t); };
    }
};

TEST_F(NotifierFixture, FirstPostAsksForPermissionThenDelivers) {
    struct Row {
        NotificationAuthorization status;
        SimNotificationCenter::Answer answer;
        int requests;
        bool delivered;
    };
    const Row rows[] = {
        {NotificationAuthorization::notDetermined, SimNotificationCenter::Answer::grant, 1, true},
        {NotificationAuthorization::notDetermined, SimNotificationCenter::Answer::refuse, 1, false},
        {NotificationAuthorization::notDetermined, SimNotificationCenter::Answer::fail, 1, false},
        {NotificationAuthorization::authorized, SimNotificationCenter::Answer::grant, 0, true},
        {NotificationAuthorization::denied, SimNotificationCenter::Answer::grant, 0, false},
    };
    for (const auto& r : rows) {
        SimNotificationCenter c;
        VantrelNotifier n(c, loop);
        c.setAuthorization(r.status);
        c.setAnswer(r.answer);
        n.post(ToolID::batteryCare, "Battery", "Charged", QStringLiteral("alert"), std::nullopt, true);
        EXPECT_TRUE(c.delivered().empty()) << "delivery runs as a main-loop task";
        loop.runPending();
        EXPECT_EQ(c.authorizationRequests(), r.requests);
        EXPECT_EQ(!c.delivered().empty(), r.delivered);
        EXPECT_EQ(c.delegate(), &n) << "posting installs the notifier";
    }
}

TEST_F(NotifierFixture, PostedContentAndForegroundPresentation) {
    center.setAuthorization(NotificationAuthorization::authorized);
    center.setAppIsActive(true);
    notifier.post(ToolID::fileConverter, "Converted", "3 files", QStringLiteral("done"), std::nullopt, true,
                  {{"tool", "keepAwake"}});
    loop.runPending();
    auto r = center.deliveredRequest("vantrel.fileConverter.done");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->content.title, "Converted");
    EXPECT_EQ(r->content.body, "3 files");
    EXPECT_TRUE(r->content.playsSound);
    EXPECT_EQ(r->content.userInfo.value("tool"), "fileConverter");
    ASSERT_EQ(center.presentations().size(), 1u);
    EXPECT_EQ(center.presentations()[0], unsigned(presentBanner | presentList | presentSound));

    // A click opens the posting tool, never the one the caller's extra named.
    ASSERT_TRUE(center.click("vantrel.fileConverter.done"));
    loop.runPending();
    EXPECT_EQ(opened, std::vector<ToolID>{ToolID::fileConverter});
    EXPECT_EQ(center.completedResponses(), 1);
}

TEST_F(NotifierFixture, HandlersAreAskedInOrderAndFalseFallsThrough) {
    QStringList calls;
    notifier.addHandler("vantrel.screenshots.", [&](const NotificationResponse&) {
        calls << "family";
        return false;
    });
    notifier.addHandler("vantrel.screenshots.reminder", [&](const NotificationResponse&) {
        calls << "reminder";
        return false;
    });
    notifier.install();
    NotificationResponse response{{"vantrel.screenshots.reminder", {"t", "", true, {{"tool", "screenshots"}}}},
                                  kDefaultNotificationAction};
    center.click(response);
    loop.runPending();
    EXPECT_EQ(calls, (QStringList{"family", "reminder"}));
    EXPECT_EQ(opened, std::vector<ToolID>{ToolID::capture});

    // Registering the family again moves it to the end; a true answer stops the search.
    calls.clear();
    opened.clear();
    notifier.addHandler("vantrel.screenshots.", [&](const NotificationResponse&) {
        calls << "family again";
        return true;
    });
    EXPECT_EQ(notifier.handlerPrefixes(), (QStringList{"vantrel.screenshots.reminder", "vantrel.screenshots."}));
    center.click(response);
    loop.runPending();
    EXPECT_EQ(calls, (QStringList{"reminder", "family again"}));
    EXPECT_TRUE(opened.empty());
}

TEST_F(NotifierFixture, ClicksNamingNoToolOpenNothing) {
    notifier.install();
    center.click(NotificationResponse{{"meeting.123", {"t", "", true, {}}}, kDefaultNotificationAction});
    loop.runPending();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(center.completedResponses(), 1);
}

TEST_F(NotifierFixture, RemoveClearsPendingAndDelivered) {
    center.setAuthorization(NotificationAuthorization::authorized);
    notifier.post(ToolID::keyboardCleanMode, "Clean", "", QStringLiteral("reminder"), std::nullopt, false);
    loop.runPending();
    center.setHoldsRequests(true);
    notifier.post(ToolID::keyboardCleanMode, "Clean", "", QStringLiteral("reminder"), std::nullopt, false);
    loop.runPending();
    ASSERT_EQ(center.pending().size(), 1u);
    ASSERT_EQ(center.delivered().size(), 1u);
    notifier.remove(ToolID::keyboardCleanMode, QStringLiteral("reminder"));
    EXPECT_TRUE(center.pending().empty());
    EXPECT_TRUE(center.delivered().empty());
}

TEST_F(NotifierFixture, InstallIsOnceAndRequestAuthorizationReportsAnswer) {
    notifier.install();
    center.setDelegate(nullptr);
    notifier.install();
    EXPECT_EQ(center.delegate(), nullptr) << "installed only once";
    std::optional<bool> granted;
    center.setAnswer(SimNotificationCenter::Answer::refuse);
    notifier.requestAuthorization([&](bool g) { granted = g; });
    EXPECT_EQ(granted, false);
}

} // namespace
} // namespace vantrel
