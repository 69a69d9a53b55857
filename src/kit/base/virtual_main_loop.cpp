#include "kit/base/virtual_main_loop.h"

#include <algorithm>
#include <limits>

namespace vantrel {

VirtualClock::VirtualClock(QDateTime start) : m_start(std::move(start)) {}

QDateTime VirtualClock::now() const {
    return m_start.addMSecs(qint64((m_elapsed + m_slept) * 1000.0));
}

VirtualMainLoop::VirtualMainLoop(QDateTime start) : m_clock(std::move(start)) {}

void VirtualMainLoop::post(std::function<void()> work) {
    std::lock_guard lock(m_postMutex);
    m_posted.push_back(std::move(work));
}

TimerId VirtualMainLoop::after(double seconds, std::function<void()> work) {
    return add(seconds, 0, std::move(work));
}

TimerId VirtualMainLoop::every(double seconds, std::function<void()> work) {
    // A zero interval would spin for ever; treat it as the smallest step.
    return add(seconds, std::max(seconds, 1e-6), std::move(work));
}

TimerId VirtualMainLoop::add(double seconds, double interval, std::function<void()> work) {
    const TimerId id = m_next++;
    m_timers.emplace(id, Timer{m_clock.elapsed() + std::max(0.0, seconds), interval, std::move(work)});
    return id;
}

void VirtualMainLoop::cancel(TimerId id) { m_timers.erase(id); }

bool VirtualMainLoop::hasPending() const {
    std::lock_guard lock(m_postMutex);
    return !m_posted.empty();
}

void VirtualMainLoop::runPending() {
    for (;;) {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_postMutex);
            batch.swap(m_posted);
        }
        if (batch.empty()) return;
        for (auto& work : batch) work();
    }
}

void VirtualMainLoop::advance(double seconds) {
    const double target = m_clock.elapsed() + std::max(0.0, seconds);
    runPending();
    for (;;) {
        // Earliest due timer; ties run in creation order (lower id first).
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (next == m_timers.end() || it->second.due < next->second.due) next = it;
        }
        if (next == m_timers.end() || next->second.due > target) break;
        const TimerId id = next->first;
        if (next->second.due > m_clock.elapsed()) m_clock.advance(next->second.due - m_clock.elapsed());
        std::function<void()> work;
        if (next->second.interval > 0) {
            next->second.due += next->second.interval;
            work = next->second.work; // copy: the timer may be cancelled inside
        } else {
            work = std::move(next->second.work);
            m_timers.erase(next);
        }
        (void)id;
        work();
        runPending();
    }
    if (target > m_clock.elapsed()) m_clock.advance(target - m_clock.elapsed());
    runPending();
}

} // namespace vantrel
