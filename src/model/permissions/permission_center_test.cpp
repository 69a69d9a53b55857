#include "model/permissions/permission_center.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/notifications/sim_notification_center.h"
#include "platform/permissions/sim_system_permissions.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using P = AppPermission;
using S = PermissionState;
using Kind = SimSystemPermissions::Kind;

QUrl paneOf(P permission) { return *settingsURL(permission); }

struct PermissionCenterTest : ::testing::Test {
    VirtualMainLoop loop;
    SimSystemPermissions system;
    SimNotificationCenter notifications;
    bool fullDiskAccess = false;
    std::vector<std::function<void()>> backgroundJobs;

    std::unique_ptr<PermissionCenter> make() {
        PermissionCenter::Services services;
        services.system = &system;
        services.loop = &loop;
        services.notifications = &notifications;
        services.hasFullDiskAccess = [this] { return fullDiskAccess; };
        services.runInBackground = [this](std::function<void()> job) { backgroundJobs.push_back(std::move(job)); };
        return std::make_unique<PermissionCenter>(services);
    }
    void runBackground() {
        auto jobs = std::move(backgroundJobs);
        backgroundJobs.clear();
        for (auto& job : jobs) job();
        loop.runPending();
    }
};

TEST_F(PermissionCenterTest, FirstReadFillsTheMap) {
    system.setAllowed(Kind::accessibility, true);
    system.setSystemAudio(SystemAudioAccess::denied);
    fullDiskAccess = true;
    auto center = make();
    EXPECT_EQ(center->state(P::accessibility), S::allowed);
    EXPECT_EQ(center->state(P::screenRecording), S::denied);
    EXPECT_EQ(center->state(P::inputMonitoring), S::denied);
    EXPECT_EQ(center->state(P::systemAudio), S::denied);
    EXPECT_EQ(center->state(P::fullDiskAccess), S::allowed);
    EXPECT_EQ(center->state(P::camera), S::notAsked);
    EXPECT_EQ(center->state(P::automation), S::unknown);
    EXPECT_EQ(center->states().size(), 13u);
}

TEST_F(PermissionCenterTest, AuthorisationStatusesMapToStates) {
    const std::vector<std::pair<AuthorizationStatus, S>> cases{
        {AuthorizationStatus::notDetermined, S::notAsked},
        {AuthorizationStatus::restricted, S::denied},
        {AuthorizationStatus::denied, S::denied},
        {AuthorizationStatus::authorized, S::allowed},
        {AuthorizationStatus::writeOnly, S::denied},
    };
    for (auto [status, expected] : cases) {
        for (auto [service, permission] : {std::pair{PrivacyService::events, P::calendar},
                                           std::pair{PrivacyService::reminders, P::reminders},
                                           std::pair{PrivacyService::microphone, P::microphone},
                                           std::pair{PrivacyService::camera, P::camera},
                                           std::pair{PrivacyService::speechRecognition, P::speech}})
            system.setStatus(service, status);
        auto center = make();
        for (P p : {P::calendar, P::reminders, P::microphone, P::camera, P::speech})
            EXPECT_EQ(center->state(p), expected) << rawValue(p).toStdString() << " " << int(status);
    }
}

TEST_F(PermissionCenterTest, BatteryHelperIsAllowedOnlyWhenInstalled) {
    const std::vector<std::pair<BatteryHelperInstallState, S>> cases{
        {BatteryHelperInstallState::notInstalled, S::notAsked},
        {BatteryHelperInstallState::needsApproval, S::notAsked},
        {BatteryHelperInstallState::installed, S::allowed},
        {BatteryHelperInstallState::needsUpdate, S::notAsked},
    };
    auto center = make();
    for (auto [install, expected] : cases) {
        center->batteryHelperState = [install = install] { return install; };
        center->refresh();
        EXPECT_EQ(center->state(P::batteryHelper), expected) << int(install);
    }
}

TEST_F(PermissionCenterTest, NotificationsStayUnknownUntilAnswered) {
    notifications.setAuthorization(NotificationAuthorization::provisional);
    auto center = make();
    EXPECT_EQ(center->state(P::notifications), S::unknown);
    loop.runPending();
    EXPECT_EQ(center->state(P::notifications), S::allowed);
    // A later read keeps the answer rather than going back to unknown.
    notifications.setFailsStatusRead(true);
    center->refresh();
    loop.runPending();
    EXPECT_EQ(center->state(P::notifications), S::allowed);
}

TEST_F(PermissionCenterTest, PublishesOnlyChanges) {
    auto center = make();
    loop.runPending();
    QSignalSpy spy(center.get(), &PermissionCenter::changed);
    center->refresh();
    loop.runPending();
    EXPECT_EQ(spy.count(), 0);
    system.setAllowed(Kind::accessibility, true);
    center->refresh();
    loop.runPending();
    EXPECT_EQ(spy.count(), 1);
}

struct RequestCase {
    const char* name;
    P permission;
    std::function<void(SimSystemPermissions&, SimNotificationCenter&)> setUp;
    QStringList expectedRequests;
    std::optional<P> paneOpened;
    S after;
};

TEST_F(PermissionCenterTest, RequestsAskOrOpenTheirPane) {
    const std::vector<RequestCase> cases{
        {"accessibility not trusted asks and opens the pane", P::accessibility, nullptr, {"accessibility"},
         P::accessibility, S::denied},
        {"accessibility granted at the prompt", P::accessibility,
         [](auto& s, auto&) { s.scriptNextAnswer(Kind::accessibility, true); }, {"accessibility"}, P::accessibility,
         S::denied /* read again on the next refresh */},
        {"screen recording refused opens the pane", P::screenRecording, nullptr, {"screenRecording"},
         P::screenRecording, S::denied},
        {"screen recording granted waits for a relaunch", P::screenRecording,
         [](auto& s, auto&) { s.scriptNextAnswer(Kind::screenRecording, true); }, {"screenRecording"},
         P::screenRecording, S::denied},
        {"input monitoring refused opens the pane", P::inputMonitoring, nullptr, {"inputMonitoring"},
         P::inputMonitoring, S::denied},
        {"system audio not asked prompts", P::systemAudio,
         [](auto& s, auto&) { s.scriptNextAnswer(Kind::systemAudio, true); }, {"systemAudio"}, std::nullopt,
         S::allowed},
        {"system audio without the prompt only refreshes", P::systemAudio,
         [](auto& s, auto&) { s.setSystemAudioRequestAvailable(false); }, {}, std::nullopt, S::notAsked},
        {"system audio denied opens settings", P::systemAudio,
         [](auto& s, auto&) { s.setSystemAudio(SystemAudioAccess::denied); }, {}, P::systemAudio, S::denied},
        {"full disk access opens settings", P::fullDiskAccess, nullptr, {}, P::fullDiskAccess, S::denied},
        {"automation opens settings", P::automation, nullptr, {}, P::automation, S::unknown},
        {"calendar not asked prompts", P::calendar,
         [](auto& s, auto&) { s.scriptNextAnswer(Kind::calendar, true); }, {"calendar"}, std::nullopt, S::allowed},
        {"calendar write-only opens settings", P::calendar,
         [](auto& s, auto&) { s.setStatus(PrivacyService::events, AuthorizationStatus::writeOnly); }, {}, P::calendar,
         S::denied},
        {"reminders not asked prompts", P::reminders, nullptr, {"reminders"}, std::nullopt, S::denied},
        {"microphone not asked prompts", P::microphone,
         [](auto& s, auto&) { s.scriptNextAnswer(Kind::microphone, true); }, {"microphone"}, std::nullopt,
         S::allowed},
        {"microphone denied opens the pane without asking", P::microphone,
         [](auto& s, auto&) { s.setStatus(PrivacyService::microphone, AuthorizationStatus::denied); }, {},
         P::microphone, S::denied},
        {"camera not asked prompts", P::camera, nullptr, {"camera"}, std::nullopt, S::denied},
        {"speech not asked prompts", P::speech, [](auto& s, auto&) { s.scriptNextAnswer(Kind::speech, true); },
         {"speech"}, std::nullopt, S::allowed},
        {"notifications not asked prompts", P::notifications,
         [](auto&, auto& n) { n.setAnswer(SimNotificationCenter::Answer::grant); }, {}, std::nullopt, S::allowed},
        {"notifications denied opens their settings", P::notifications,
         [](auto&, auto& n) { n.setAuthorization(NotificationAuthorization::denied); }, {}, P::notifications,
         S::denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimSystemPermissions fresh;
        SimNotificationCenter freshNotifications;
        PermissionCenter::Services services{&fresh, &loop, &freshNotifications, [] { return false; },
                                            [](std::function<void()> job) { job(); }};
        if (c.setUp) c.setUp(fresh, freshNotifications);
        PermissionCenter center(services);
        loop.runPending();
        int notificationRequests = freshNotifications.authorizationRequests();
        center.request(c.permission);
        loop.runPending();
        EXPECT_EQ(fresh.requests(), c.expectedRequests);
        if (c.paneOpened) {
            EXPECT_EQ(fresh.openedPanes(), QList<QUrl>{paneOf(*c.paneOpened)});
        } else {
            EXPECT_TRUE(fresh.openedPanes().isEmpty());
        }
        EXPECT_EQ(center.state(c.permission), c.after);
        if (c.permission == P::notifications) {
            EXPECT_EQ(freshNotifications.authorizationRequests() - notificationRequests, c.paneOpened ? 0 : 1);
        }
    }
}

TEST_F(PermissionCenterTest, RemindersAndCalendarGoThroughTheirClosures) {
    auto center = make();
    int asked = 0;
    center->requestReminders = [&](std::function<void()> done) {
        ++asked;
        system.setStatus(PrivacyService::reminders, AuthorizationStatus::authorized);
        done();
    };
    center->request(P::reminders);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(center->state(P::reminders), S::notAsked); // the refresh runs on the main loop
    loop.runPending();
    EXPECT_EQ(center->state(P::reminders), S::allowed);
}

TEST_F(PermissionCenterTest, BatteryHelperOpensBatteryCare) {
    auto center = make();
    int opened = 0;
    center->openBatteryCare = [&] { ++opened; };
    center->request(P::batteryHelper);
    center->openSettings(P::batteryHelper);
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(system.openedPanes().isEmpty());
}

TEST_F(PermissionCenterTest, WatchingPollsEveryTwoSeconds) {
    auto center = make();
    center->watch();
    center->watch();
    center->unwatch();
    EXPECT_TRUE(center->isPolling());
    system.setAllowed(Kind::accessibility, true);
    loop.advance(1.9);
    runBackground();
    EXPECT_EQ(center->state(P::accessibility), S::denied);
    loop.advance(0.2);
    runBackground();
    EXPECT_EQ(center->state(P::accessibility), S::allowed);

    center->unwatch();
    EXPECT_FALSE(center->isPolling());
    center->unwatch();
    EXPECT_EQ(center->watchers(), 0);
    loop.advance(10);
    EXPECT_TRUE(backgroundJobs.empty());
}

TEST_F(PermissionCenterTest, WatchReadsAtOnce) {
    auto center = make();
    system.setAllowed(Kind::accessibility, true);
    center->watch();
    EXPECT_EQ(center->state(P::accessibility), S::allowed);
}

TEST_F(PermissionCenterTest, OneBackgroundReadAtATime) {
    auto center = make();
    center->appDidBecomeActive();
    center->appDidBecomeActive();
    EXPECT_EQ(backgroundJobs.size(), 1u);
    runBackground();
    center->appDidBecomeActive();
    EXPECT_EQ(backgroundJobs.size(), 1u);
}

TEST_F(PermissionCenterTest, ReadFinishingAfterTheCentreIsGoneIsDropped) {
    auto center = make();
    center->appDidBecomeActive();
    center.reset();
    runBackground(); // must not touch the released centre
    SUCCEED();
}

TEST_F(PermissionCenterTest, ScreenRecordingTakesEffectAfterRelaunch) {
    system.scriptNextAnswer(Kind::screenRecording, true);
    auto center = make();
    center->request(P::screenRecording);
    center->refresh();
    EXPECT_EQ(center->state(P::screenRecording), S::denied);
    system.relaunch();
    auto relaunched = make();
    EXPECT_EQ(relaunched->state(P::screenRecording), S::allowed);
    EXPECT_TRUE(needsRelaunch(P::screenRecording));
}

} // namespace
} // namespace vantrel
