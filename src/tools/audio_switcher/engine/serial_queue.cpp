#include "tools/audio_switcher/engine/serial_queue.h"

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace vantrel {

namespace {
using Steady = std::chrono::steady_clock;
double seconds(Steady::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }
} // namespace

struct ThreadQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::multimap<std::pair<Steady::time_point, std::uint64_t>, std::function<void()>> work;
    std::uint64_t sequence = 0;
    bool stopping = false;
    std::thread::id threadID;
    std::thread thread;

    void run() {
        std::unique_lock lock(mutex);
        threadID = std::this_thread::get_id();
        for (;;) {
            if (work.empty()) {
                if (stopping) return;
                wake.wait(lock);
                continue;
            }
            auto first = work.begin();
            if (first->first.first > Steady::now()) {
                if (stopping) return;
                wake.wait_until(lock, first->first.first);
                continue;
            }
            auto job = std::move(first->second);
            work.erase(first);
            lock.unlock();
            job();
            lock.lock();
        }
    }
    bool add(Steady::time_point due, std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return false;
            work.emplace(std::make_pair(due, ++sequence), std::move(job));
        }
        wake.notify_all();
        return true;
    }
};

ThreadQueue::ThreadQueue(QString label) : m_label(std::move(label)), m_state(std::make_shared<State>()) {
    m_state->thread = std::thread([state = m_state] { state->run(); });
}

ThreadQueue::~ThreadQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (m_state->thread.get_id() == std::this_thread::get_id())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

void ThreadQueue::async(std::function<void()> work) { m_state->add(Steady::now(), std::move(work)); }

void ThreadQueue::after(double delay, std::function<void()> work) {
    const auto d = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(std::max(0.0, delay)));
    m_state->add(Steady::now() + d, std::move(work));
}

void ThreadQueue::sync(const std::function<void()>& work) {
    if (std::this_thread::get_id() == m_state->thread.get_id()) {
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    const bool queued = m_state->add(Steady::now(), [&] {
        work();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    if (!queued) {
        work(); // the queue is closing: nothing else runs there any more
        return;
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

double ThreadQueue::now() const { return seconds(Steady::now()); }

void LoopQueue::async(std::function<void()> work) { m_loop.post(std::move(work)); }

void LoopQueue::after(double delay, std::function<void()> work) {
    m_loop.post([loop = &m_loop, delay, work = std::move(work)]() mutable { loop->after(delay, std::move(work)); });
}

double LoopQueue::now() const { return m_loop.clock().uptime(); }

} // namespace vantrel
