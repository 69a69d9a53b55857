#include "tools/keep_awake/engine/sleep_countdown.h"

#include "kit/base/virtual_main_loop.h"

#include <gtest/gtest.h>

using namespace vantrel;

struct CountdownTest : ::testing::Test {
    VirtualMainLoop loop;
    SleepCountdown countdown{loop};
    int slept = 0;
    int cancelled = 0;
    int panels = 0;
    QStringList spoken;
    void SetUp() override {
        countdown.showPanel = [this](SleepCountdown&) { ++panels; };
        countdown.hidePanel = [this] { --panels; };
        countdown.announcer = [this](const QString& text) { spoken << text; };
    }
    void start(int seconds) {
        countdown.start("Codex finished", seconds, [this] { ++slept; }, [this] { ++cancelled; });
    }
};

TEST_F(CountdownTest, CountsDownOnceASecondAndSleepsOnceAtZero) {
    start(60);
    EXPECT_EQ(panels, 1);
    ASSERT_EQ(spoken.size(), 1);
    EXPECT_TRUE(spoken[0].startsWith("Codex finished. Your Mac will sleep in 60 seconds."));
    EXPECT_EQ(SleepCountdown::secondsText(countdown.model().secondsLeft), "Your Mac will sleep in 60 seconds.");
    loop.advance(1);
    EXPECT_EQ(countdown.model().secondsLeft, 59);
    loop.advance(58);
    EXPECT_EQ(SleepCountdown::secondsText(countdown.model().secondsLeft), "Your Mac will sleep in 1 second.");
    EXPECT_EQ(slept, 0);
    loop.advance(1);
    EXPECT_EQ(slept, 1);
    EXPECT_EQ(panels, 0);
    loop.advance(10);
    EXPECT_EQ(slept, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST_F(CountdownTest, ButtonsActOnlyForTheirOwnCountdown) {
    start(60);
    const int first = countdown.generation();
    loop.advance(18);
    countdown.sleepNow(first);
    EXPECT_EQ(slept, 1);
    EXPECT_EQ(cancelled, 0);

    start(60);
    const int second = countdown.generation();
    countdown.cancel(second);
    countdown.cancel(second); // the second press finds nothing to cancel
    EXPECT_EQ(cancelled, 1);

    start(60);
    const int third = countdown.generation();
    start(60); // replaces the third without calling back
    countdown.sleepNow(third);
    EXPECT_EQ(slept, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(panels, 1);
}

TEST_F(CountdownTest, ZeroSecondsWaitsOneTick) {
    start(0);
    EXPECT_EQ(slept, 0);
    loop.advance(1);
    EXPECT_EQ(slept, 1);
}
