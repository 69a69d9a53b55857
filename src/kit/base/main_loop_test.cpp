#include "kit/base/virtual_main_loop.h"
#include "kit/base/qt_main_loop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

using namespace vantrel;

TEST(VirtualMainLoop, RunsDueWorkInTimeOrderAndMovesTheClock) {
    VirtualMainLoop loop;
    std::vector<std::pair<int, double>> seen;
    auto record = [&](int tag) { return [&, tag] { seen.push_back({tag, loop.virtualClock().elapsed()}); }; };
    loop.after(3, record(3));
    loop.after(1, record(1));
    loop.after(2, record(2));
    loop.after(2, record(22)); // same due time: creation order
    loop.advance(1.5);
    ASSERT_EQ(seen.size(), 1u);
    loop.advance(10);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(1, 1.0));
    EXPECT_EQ(seen[1], std::make_pair(2, 2.0));
    EXPECT_EQ(seen[2], std::make_pair(22, 2.0));
    EXPECT_EQ(seen[3], std::make_pair(3, 3.0));
    EXPECT_DOUBLE_EQ(loop.virtualClock().elapsed(), 11.5);
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(VirtualMainLoop, RepeatingTimersAndCancelFromInside) {
    VirtualMainLoop loop;
    int ticks = 0;
    TimerId id = 0;
    id = loop.every(2, [&] {
        if (++ticks == 3) loop.cancel(id);
    });
    loop.advance(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(loop.timerCount(), 0u);
}

TEST(VirtualMainLoop, PostedWorkRunsBeforeLaterTimersAndFromOtherThreads) {
    VirtualMainLoop loop;
    std::vector<int> order;
    loop.after(1, [&] {
        order.push_back(1);
        loop.post([&] { order.push_back(2); });
    });
    loop.after(1.5, [&] { order.push_back(3); });
    std::thread([&] { loop.post([&] { order.push_back(0); }); }).join();
    loop.advance(2);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(VirtualMainLoop, WallClockFollowsVirtualTimeAndSleep) {
    VirtualMainLoop loop;
    const QDateTime start = loop.clock().now();
    const double up = loop.clock().uptime();
    loop.advance(60);
    loop.virtualClock().sleep(30);
    EXPECT_EQ(start.secsTo(loop.clock().now()), 90);
    EXPECT_DOUBLE_EQ(loop.clock().uptime() - up, 60);
}

TEST(ScopedTimer, CancelsOnDestructionAndReplace) {
    VirtualMainLoop loop;
    int fired = 0;
    {
        ScopedTimer timer;
        timer.after(loop, 1, [&] { ++fired; });
    }
    ScopedTimer timer;
    timer.after(loop, 1, [&] { fired += 10; });
    timer.after(loop, 2, [&] { fired += 100; });
    loop.advance(5);
    EXPECT_EQ(fired, 100);
    EXPECT_FALSE(timer.isActive());
}

TEST(QtMainLoop, PostAfterAndCancelOnTheEventLoop) {
    QtMainLoop loop;
    QEventLoop wait;
    std::vector<int> order;
    TimerId cancelled = loop.after(0.01, [&] { order.push_back(99); });
    loop.cancel(cancelled);
    loop.after(0.02, [&] {
        order.push_back(2);
        wait.quit();
    });
    std::thread([&] { loop.post([&] { order.push_back(1); }); }).join();
    QTimer::singleShot(5000, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Clock, ReferenceDateRoundTrip) {
    const QDateTime d(QDate(2026, 12, 4), QTime(12, 30, 15, 250), Qt::UTC);
    EXPECT_EQ(fromReferenceSeconds(toReferenceSeconds(d)), d);
    EXPECT_DOUBLE_EQ(toReferenceSeconds(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)), 0.0);
}
