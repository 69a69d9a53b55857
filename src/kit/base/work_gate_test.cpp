#include "kit/base/work_gate.h"

#include <QThreadPool>
#include <gtest/gtest.h>
#include <atomic>
#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

using namespace vantrel;

namespace {

void waitUntil(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::yield();
}

} // namespace

TEST(WorkGate, CloseWaitsForTheJobInsideAndLaterJobsNeverRun) {
    auto gate = std::make_unique<WorkGate>();
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> finished{false};
    std::atomic<bool> lateRan{false};
    auto job = gate->guard([&] {
        entered.set_value();
        released.wait();
        finished = true;
    });
    auto late = gate->guard([&] { lateRan = true; });

    std::thread worker(job);
    entered.get_future().wait();

    std::atomic<bool> closeReturned{false};
    bool finishedWhenClosed = false;
    std::thread closer([&] {
        gate->close();
        finishedWhenClosed = finished;
        closeReturned = true;
    });
    waitUntil([&] { return gate->isClosed(); });
    EXPECT_FALSE(closeReturned) << "close() returned while a job was still inside";
    release.set_value();
    closer.join();
    worker.join();
    EXPECT_TRUE(finishedWhenClosed);

    // A job handed out before the close but begun after it does nothing.
    late();
    EXPECT_FALSE(lateRan);
    gate.reset(); // closing again returns at once
}

TEST(WorkGate, HoldsKeepTheGateWaitingUntilTheirLastCopyGoes) {
    WorkGate gate;
    WorkGate::Hold hold = gate.hold();
    ASSERT_TRUE(hold);
    WorkGate::Hold copy = hold;
    hold.reset();

    std::atomic<bool> closeReturned{false};
    std::thread closer([&] {
        gate.close();
        closeReturned = true;
    });
    waitUntil([&] { return gate.isClosed(); });
    EXPECT_FALSE(closeReturned);
    copy.reset();
    closer.join();
    EXPECT_TRUE(closeReturned);
    EXPECT_FALSE(gate.hold()) << "no hold once closed";
}

TEST(WorkGate, AJobKeptAfterItsGateIsGoneDoesNothing) {
    bool ran = false;
    std::function<void()> job;
    {
        WorkGate gate;
        job = gate.guard([&] { ran = true; });
    }
    job();
    EXPECT_FALSE(ran);
}

TEST(WorkGate, JobsTakenFromABusyThreadPoolSeeWhatTheirPosterWrote) {
    // One pool thread runs the jobs back to back, taking each next one from
    // Qt's queue rather than being woken for it.
    WorkGate gate;
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::atomic<long> sum{0};
    for (int i = 1; i <= 200; ++i) {
        auto payload = std::make_shared<std::vector<int>>(64, i);
        pool.start(gate.guard([payload, &sum] { sum += std::accumulate(payload->begin(), payload->end(), 0); }));
    }
    pool.waitForDone();
    EXPECT_EQ(sum.load(), 64L * 200 * 201 / 2);
}
