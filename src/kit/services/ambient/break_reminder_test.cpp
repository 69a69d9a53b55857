#include "kit/services/ambient/break_reminder.h"

#include "kit/base/json.h"
#include "kit/base/virtual_main_loop.h"
#include "platform/devices/sim_session_events.h"

#include <gtest/gtest.h>

using namespace vantrel;
using Kind = BreakReminder::Phase::Kind;

namespace {

struct BreakReminderTest : ::testing::Test {
    VirtualMainLoop loop;
    SimSessionEvents events;
    BreakReminder reminder{loop, events};
    int nudges = 0;
    int breakEnds = 0;

    BreakReminderTest() {
        reminder.onNudge = [this] { ++nudges; };
        reminder.onBreakEnd = [this] { ++breakEnds; };
    }
    void turnOn(int minutes = 30) {
        BreakSettings s;
        s.isOn = true;
        s.minutes = minutes;
        reminder.setSettings(s);
        reminder.setActive(true);
    }
};

} // namespace

TEST(BreakSettings, JsonNeedsEveryKeyAndDecodesOverDefaults) {
    const BreakSettings custom{true, 45, true, false};
    EXPECT_EQ(nlohmann::json(custom),
              nlohmann::json::parse(R"({"isOn":true,"minutes":45,"mentionsWater":true,"notifies":false})"));
    EXPECT_THROW(nlohmann::json::parse(R"({"isOn":true})").get<BreakSettings>(), nlohmann::json::exception);
    EXPECT_EQ(json::decodeSettings(QByteArray(R"({"minutes":10})"), BreakSettings{}), (BreakSettings{false, 10, false, false}));
    EXPECT_EQ(json::decodeSettings(QByteArray(R"({"minutes":"ten"})"), BreakSettings{}), BreakSettings{});
}

TEST_F(BreakReminderTest, TypingThroughTheIntervalNudgesOnce) {
    turnOn();
    EXPECT_EQ(events.observerCount(), 6u);
    std::vector<int> seen = {reminder.minutesLeft()};
    for (int i = 0; i < 200; ++i) {
        loop.advance(10);
        if (reminder.minutesLeft() != seen.back()) seen.push_back(reminder.minutesLeft());
        if (i == 178) {
            EXPECT_EQ(reminder.phase().kind, Kind::counting);
        }
        if (i == 179) {
            EXPECT_EQ(reminder.phase().kind, Kind::due) << "due on the tick that reaches 1800 s";
        }
    }
    std::vector<int> expected;
    for (int m = 30; m >= 0; --m) expected.push_back(m);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(nudges, 1);
    EXPECT_EQ(reminder.statusText(), QStringLiteral("Now"));
}

TEST_F(BreakReminderTest, AGapInTickingAddsAtMostTwoPeriods) {
    turnOn();
    loop.advance(10);
    EXPECT_DOUBLE_EQ(reminder.used(), 10);
    loop.virtualClock().sleep(3600);
    loop.advance(10);
    EXPECT_DOUBLE_EQ(reminder.used(), 30);
}

TEST_F(BreakReminderTest, IdleSpells) {
    turnOn();
    loop.advance(100);
    EXPECT_DOUBLE_EQ(reminder.used(), 100);
    struct Case {
        double idle;
        double usedAfter;
    };
    const Case cases[] = {{59, 110}, {60, 110}, {299, 110}, {300, 0}, {0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idle);
        events.setSecondsSinceLastInput(c.idle);
        loop.advance(10);
        EXPECT_DOUBLE_EQ(reminder.used(), c.usedAfter);
        EXPECT_FALSE(reminder.isWaiting());
    }
    events.setSecondsSinceLastInput(300);
    loop.advance(10);
    EXPECT_EQ(reminder.minutesLeft(), 30);
    reminder.countsIdleTime = true;
    loop.advance(10);
    EXPECT_DOUBLE_EQ(reminder.used(), 10) << "idleness not measured";
}

TEST_F(BreakReminderTest, ScreenAwayAndHoldingBackPauseCounting) {
    turnOn();
    loop.advance(20);
    for (auto [away, back] : {std::pair{SessionEvent::screenLocked, SessionEvent::screenUnlocked},
                              std::pair{SessionEvent::screensDidSleep, SessionEvent::screensDidWake},
                              std::pair{SessionEvent::willSleep, SessionEvent::didWake}}) {
        const double used = reminder.used();
        events.post(away);
        loop.advance(30);
        EXPECT_TRUE(reminder.isWaiting());
        EXPECT_EQ(reminder.statusText(), QStringLiteral("Waiting"));
        EXPECT_DOUBLE_EQ(reminder.used(), used);
        events.post(back);
        loop.advance(10);
        EXPECT_FALSE(reminder.isWaiting());
        EXPECT_DOUBLE_EQ(reminder.used(), used + 10);
    }
    bool held = true;
    int asked = 0;
    reminder.isHeldBack = [&] {
        ++asked;
        return held;
    };
    loop.advance(10);
    EXPECT_TRUE(reminder.isWaiting());
    events.post(SessionEvent::screenLocked);
    loop.advance(10);
    EXPECT_EQ(asked, 1) << "not asked while the screen is away";
    events.post(SessionEvent::screenUnlocked);
    held = false;
    loop.advance(10);
    EXPECT_FALSE(reminder.isWaiting());
}

TEST_F(BreakReminderTest, Snooze) {
    turnOn(3);
    loop.advance(180);
    EXPECT_EQ(reminder.phase().kind, Kind::due);
    reminder.snooze();
    EXPECT_DOUBLE_EQ(reminder.used(), 0) << "interval shorter than the snooze";
    EXPECT_EQ(reminder.minutesLeft(), 3);

    BreakSettings s = reminder.settings();
    s.minutes = 30;
    reminder.setSettings(s);
    loop.advance(1800);
    ASSERT_EQ(reminder.phase().kind, Kind::due);
    reminder.snooze();
    EXPECT_DOUBLE_EQ(reminder.used(), 1500);
    EXPECT_EQ(reminder.minutesLeft(), 5);
    loop.advance(290);
    EXPECT_EQ(reminder.phase().kind, Kind::counting);
    loop.advance(10);
    EXPECT_EQ(reminder.phase().kind, Kind::due);
    EXPECT_EQ(nudges, 3);
}

TEST_F(BreakReminderTest, TimedBreaks) {
    turnOn();
    loop.advance(600);
    reminder.startBreak();
    const QDateTime end = loop.clock().now().addSecs(20);
    EXPECT_EQ(reminder.phase(), BreakReminder::Phase::onBreak(end));
    EXPECT_EQ(reminder.statusText(), QStringLiteral("Break"));
    EXPECT_EQ(reminder.minutesLeft(), 30);
    loop.advance(20);
    EXPECT_EQ(reminder.phase().kind, Kind::counting);
    EXPECT_EQ(breakEnds, 1);

    // Ended early, or replaced by a snooze: the timer finds nothing to end.
    reminder.startBreak();
    reminder.endBreak();
    EXPECT_EQ(reminder.phase().kind, Kind::counting);
    reminder.startBreak();
    reminder.snooze();
    loop.advance(30);
    EXPECT_EQ(breakEnds, 1);

    // endBreak while counting changes nothing.
    const double used = reminder.used();
    reminder.endBreak();
    EXPECT_EQ(reminder.phase().kind, Kind::counting);
    EXPECT_DOUBLE_EQ(reminder.used(), used);
}

TEST_F(BreakReminderTest, SettingsChanges) {
    turnOn();
    loop.advance(300);
    BreakSettings s = reminder.settings();
    s.notifies = true;
    s.mentionsWater = true;
    reminder.setSettings(s);
    EXPECT_DOUBLE_EQ(reminder.used(), 300) << "only the minutes restart the count";

    reminder.startBreak();
    s.minutes = 20;
    reminder.setSettings(s);
    EXPECT_EQ(reminder.phase().kind, Kind::counting) << "the break ends at once";
    EXPECT_EQ(reminder.minutesLeft(), 20);
    loop.advance(60);
    EXPECT_EQ(breakEnds, 0);

    reminder.startBreak();
    s.isOn = false;
    reminder.setSettings(s);
    EXPECT_EQ(reminder.statusText(), QStringLiteral("Off"));
    EXPECT_FALSE(reminder.isRunning());
    EXPECT_EQ(events.observerCount(), 0u);
}

TEST_F(BreakReminderTest, StatusTextIsOffEvenDuringABreak) {
    reminder.startBreak();
    EXPECT_EQ(reminder.statusText(), QStringLiteral("Off"));
    turnOn();
    EXPECT_EQ(reminder.statusText(), QStringLiteral("30 min"));
}

TEST_F(BreakReminderTest, TurningInactiveResetsAndRestartsFromZero) {
    turnOn(1);
    loop.advance(60);
    ASSERT_EQ(reminder.phase().kind, Kind::due);
    reminder.setActive(false);
    EXPECT_EQ(reminder.phase().kind, Kind::counting);
    EXPECT_DOUBLE_EQ(reminder.used(), 0);
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(events.observerCount(), 0u);
    loop.advance(600);
    reminder.setActive(true);
    loop.advance(10);
    EXPECT_DOUBLE_EQ(reminder.used(), 10);
}

TEST_F(BreakReminderTest, AnOverrideReplacesTheInterval) {
    reminder.intervalOverride = 25;
    reminder.tickSeconds = 5;
    turnOn();
    EXPECT_EQ(reminder.minutesLeft(), 1);
    loop.advance(25);
    EXPECT_EQ(reminder.phase().kind, Kind::due);
    EXPECT_EQ(reminder.minutesLeft(), 0);
}
