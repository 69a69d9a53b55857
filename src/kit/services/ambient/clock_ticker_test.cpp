#include "kit/services/ambient/clock_ticker.h"

#include "kit/base/virtual_main_loop.h"
#include "platform/devices/sim_session_events.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

struct ClockTickerTest : ::testing::Test {
    VirtualMainLoop loop; // starts on a whole minute
    SimSessionEvents events;
    ClockTicker ticker{loop, events};
    int ticks = 0;
    ClockTickerTest() {
        QObject::connect(&ticker, &ClockTicker::nowChanged, [this] { ++ticks; });
    }
};

} // namespace

TEST(ClockTickerDelay, LandsJustAfterTheNextBoundary) {
    struct Case {
        double epoch;
        double period;
        double delay;
    };
    const Case cases[] = {
        {1000.0 * 60 + 59.5, 60, 0.52},
        {1000.0 * 60 + 59.5, 1, 0.52},
        {1000.0 * 60, 60, 60.02},
        {1000.0 * 60, 1, 1.02},
        {1000.0 * 60 + 0.25, 1, 0.77},
    };
    for (const Case& c : cases) EXPECT_NEAR(ClockTicker::delayUntilNextTick(c.epoch, c.period), c.delay, 1e-9);
}

TEST_F(ClockTickerTest, IdleWithoutUsers) {
    const QDateTime start = ticker.now();
    loop.advance(3600);
    EXPECT_EQ(ticker.now(), start);
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(events.observerCount(), 0u);
    EXPECT_FALSE(ticker.isRunning());
}

TEST_F(ClockTickerTest, MinuteAndSecondUsersSetThePeriod) {
    ticker.addUser(false);
    EXPECT_EQ(events.observerCount(), 5u);
    loop.advance(180);
    EXPECT_EQ(ticks, 2) << "ticks at 60.02 s and 120.02 s";
    EXPECT_NEAR(ticker.now().time().msec(), 20, 1);

    ticks = 0;
    ticker.addUser(true); // switches to seconds at once
    EXPECT_EQ(events.observerCount(), 5u) << "no second set of observers";
    loop.advance(5.5);
    EXPECT_EQ(ticks, 5);

    ticks = 0;
    ticker.removeUser(true);
    loop.advance(59);
    EXPECT_EQ(ticks, 1) << "back to the next whole minute";
    EXPECT_EQ(ticker.now().time().second(), 0);

    ticker.removeUser(false);
    EXPECT_FALSE(ticker.isRunning());
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_EQ(events.observerCount(), 0u);
    ticks = 0;
    loop.advance(600);
    EXPECT_EQ(ticks, 0);
}

TEST_F(ClockTickerTest, AChangingUserAddsBeforeItRemoves) {
    ticker.addUser(false);
    ticker.addUser(true);
    ticker.removeUser(false);
    EXPECT_TRUE(ticker.isRunning());
    EXPECT_EQ(ticker.users(), 1);
    EXPECT_EQ(ticker.secondUsers(), 1);
    loop.advance(3.5);
    EXPECT_EQ(ticks, 3);
}

TEST_F(ClockTickerTest, UnbalancedRemoveStaysAtZero) {
    ticker.removeUser(true);
    EXPECT_EQ(ticker.users(), 0);
    EXPECT_EQ(ticker.secondUsers(), 0);
    ticker.addUser(false);
    EXPECT_EQ(ticker.users(), 1);
    EXPECT_EQ(ticker.secondUsers(), 0);
}

TEST_F(ClockTickerTest, SessionNotificationsRefreshAtOnce) {
    ticker.addUser(false);
    int revisions = 0;
    QObject::connect(&ticker, &ClockTicker::environmentRevisionChanged, [&] { ++revisions; });
    const std::pair<SessionEvent, int> table[] = {
        {SessionEvent::clockChanged, 0},   {SessionEvent::dayChanged, 0},    {SessionEvent::didWake, 0},
        {SessionEvent::timeZoneChanged, 1}, {SessionEvent::localeChanged, 1},
    };
    for (const auto& [event, raise] : table) {
        loop.advance(7.3);
        const qint64 before = ticker.environmentRevision();
        events.post(event);
        EXPECT_EQ(ticker.now(), loop.clock().now());
        EXPECT_EQ(ticker.environmentRevision() - before, raise);
    }
    EXPECT_EQ(revisions, 2);
    // The next tick is aligned afresh after a notification.
    ticks = 0;
    loop.advance(60);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(ticker.now().time().second(), 0);
}
