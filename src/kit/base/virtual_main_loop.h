#pragma once

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include <map>
#include <mutex>
#include <vector>

namespace vantrel {

// A clock that only moves when told to.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));
    QDateTime now() const override;
    double uptime() const override { return m_elapsed + 1000.0; }
    double continuousTime() const override { return m_elapsed + m_slept + 1000.0; }

    void advance(double seconds) { m_elapsed += seconds; }
    // Wall time and continuous time move, uptime does not (the machine slept).
    void sleep(double seconds) { m_slept += seconds; }
    double elapsed() const { return m_elapsed; }

private:
    QDateTime m_start;
    double m_elapsed = 0;
    double m_slept = 0;
};

// MainLoop on virtual time for tests: nothing runs until the test advances
// time or drains posted work, and due work runs in time order.
class VirtualMainLoop final : public MainLoop {
public:
    explicit VirtualMainLoop(QDateTime start = QDateTime(QDate(2026, 12, 17), QTime(9, 0), Qt::UTC));

    const Clock& clock() const override { return m_clock; }
    VirtualClock& virtualClock() { return m_clock; }
    void post(std::function<void()> work) override;
    TimerId after(double seconds, std::function<void()> work) override;
    TimerId every(double seconds, std::function<void()> work) override;
    void cancel(TimerId id) override;

    // Runs posted work (and work it posts) until none is left.
    void runPending();
    // Moves time forward by `seconds`, running everything that falls due, in order.
    void advance(double seconds);
    // Number of live timers, for tests that check nothing is left running.
    std::size_t timerCount() const { return m_timers.size(); }
    bool hasPending() const;

private:
    struct Timer {
        double due;
        double interval; // 0 for one-shot
        std::function<void()> work;
    };
    TimerId add(double seconds, double interval, std::function<void()> work);

    VirtualClock m_clock;
    TimerId m_next = 1;
    std::map<TimerId, Timer> m_timers;
    mutable std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;
};

} // namespace vantrel
