#include "menubar/live_row.h"

#include "kit/ui/view_test_support.h"
#include "menubar/menubar_test_support.h"

namespace vantrel {
namespace {

using Action = LiveRowState::Action;
using Phase = RecordingSession::Phase;

TEST(ClockDurationText, MinutesBelowAnHourAndHoursFromOne) {
    const std::pair<double, const char*> cases[] = {
        {0, "0:00"},      {59, "0:59"},       {59.9, "0:59"},      {60, "1:00"},   {599, "9:59"},
        {3599, "59:59"},  {3600, "1:00:00"},  {3725, "1:02:05"},   {-5, "0:00"},   {36000, "10:00:00"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(clockDurationText(seconds), QString(text)) << seconds;
}

struct LiveRowsTest : testing::MenuBarFixture {
    std::vector<LiveRowState> rows() { return liveRows(*directory, appSettings->settings(), sources); }
};

TEST_F(LiveRowsTest, NothingRunningAndNoStoresShowNoRow) {
    MenuBarSources none;
    EXPECT_TRUE(liveRows(*directory, appSettings->settings(), none).empty());
    EXPECT_TRUE(rows().empty());
}

TEST_F(LiveRowsTest, RecordingRowFollowsTheTake) {
    fake.take = RecordingSession{Phase::recording, 59};
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, LiveRowState::Kind::recording);
    EXPECT_EQ(r[0].symbol, "record.circle.fill");
    EXPECT_TRUE(r[0].dangerTint);
    EXPECT_EQ(r[0].text, QString::fromUtf8("Recording · 0:59"));
    EXPECT_EQ(r[0].actions, (std::vector<Action>{Action::pause, Action::stop}));

    fake.take = RecordingSession{Phase::paused, 3725};
    r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, QString::fromUtf8("Paused · 1:02:05"));
    EXPECT_EQ(r[0].actions, (std::vector<Action>{Action::resume, Action::stop}));

    for (Phase phase : {Phase::countdown, Phase::preparing, Phase::finalizing, Phase::completed}) {
        fake.take = RecordingSession{phase, 10};
        EXPECT_TRUE(rows().empty()) << int(phase);
    }
}

TEST_F(LiveRowsTest, BatteryRowNeedsBatteryListingAndReading) {
    fake.battery = testing::batteryReading(80, false, true);
    fake.statusLine = QStringLiteral("Plugged in, not charging");
    auto r = rows();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].kind, LiveRowState::Kind::battery);
    EXPECT_EQ(r[0].text, QString::fromUtf8("Battery 80% · Plugged in, not charging"));
    EXPECT_EQ(r[0].symbol, "battery.75percent");
    EXPECT_FALSE(r[0].dangerTint);
    EXPECT_TRUE(r[0].actions.empty());

    fake.battery->isCharging = true;
    fake.battery->percent = 12;
    EXPECT_EQ(rows()[0].symbol, "battery.100percent.bolt");

    updateSettings([](AppSettings& s) { s.hiddenMenuTools.insert(ToolID::batteryCare); });
    EXPECT_TRUE(rows().empty());
    updateSettings([](AppSettings& s) { s.hiddenMenuTools.clear(); });
    fake.battery.reset();
    EXPECT_TRUE(rows().empty());
}

TEST_F(LiveRowsTest, DesktopMacNeverShowsTheBatteryRow) {
    battery = false;
    fake.battery = testing::batteryReading(50, false, false);
    EXPECT_TRUE(rows().empty());
}

TEST_F(LiveRowsTest, TopUpButtonNeedsInstalledHelperAndLimit) {
    fake.battery = testing::batteryReading(70, true, true);
    struct Case {
        BatteryHelperInstallState helper;
        bool limit;
        bool topUp;
        std::vector<Action> actions;
    } cases[] = {
        {BatteryHelperInstallState::notInstalled, true, false, {}},
        {BatteryHelperInstallState::needsApproval, true, false, {}},
        {BatteryHelperInstallState::needsUpdate, true, true, {}},
        {BatteryHelperInstallState::installed, false, false, {}},
        {BatteryHelperInstallState::installed, true, false, {Action::topUp}},
        {BatteryHelperInstallState::installed, true, true, {Action::cancelTopUp}},
    };
    for (const Case& c : cases) {
        fake.helper = c.helper;
        fake.limitOn = c.limit;
        fake.topUpOn = c.topUp;
        auto r = rows();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].actions, c.actions) << int(c.helper) << c.limit << c.topUp;
    }
}

TEST_F(LiveRowsTest, RecordingComesBeforeBattery) {
    fake.take = RecordingSession{Phase::recording, 1};
    fake.battery = testing::batteryReading(50, false, false);
    auto r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].kind, LiveRowState::Kind::recording);
    EXPECT_EQ(r[1].kind, LiveRowState::Kind::battery);
}

TEST(LiveRowView, ButtonsReportTheirAction) {
    LiveRowState state{LiveRowState::Kind::recording, "record.circle.fill", true, QString::fromUtf8("Recording · 0:05"),
                       {Action::pause, Action::stop}};
    std::vector<Action> acted;
    LiveRow row(state, [&](Action a) { acted.push_back(a); });
    vantrel::testing::showAt(&row, 356);
    ASSERT_NE(vantrel::testing::findButton(&row, "Pause"), nullptr);
    vantrel::testing::click(vantrel::testing::findButton(&row, "Stop"));
    vantrel::testing::click(vantrel::testing::findButton(&row, "Pause"));
    EXPECT_EQ(acted, (std::vector<Action>{Action::stop, Action::pause}));
    EXPECT_TRUE(vantrel::testing::showsText(&row, QString::fromUtf8("Recording · 0:05")));
}

} // namespace
} // namespace vantrel
