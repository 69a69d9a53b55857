#include "tools/clipboard_history/engine/clip_work_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vantrel {

struct ClipWorkQueue::State {
    Mode mode;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void()>> jobs;
    bool busy = false;
    bool stopping = false;
    std::thread worker;

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            if (jobs.empty()) return;
            auto job = std::move(jobs.front());
            jobs.pop_front();
            busy = true;
            lock.unlock();
            job();
            lock.lock();
            busy = false;
            if (jobs.empty()) idle.notify_all();
        }
    }
};

ClipWorkQueue::ClipWorkQueue(Mode mode) : m_state(std::make_shared<State>()) {
    m_state->mode = mode;
    if (mode == Mode::thread) m_state->worker = std::thread([state = m_state.get()] { state->loop(); });
}

ClipWorkQueue::~ClipWorkQueue() {
    if (m_state->mode != Mode::thread) return;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    m_state->worker.join();
}

void ClipWorkQueue::run(std::function<void()> job) {
    if (m_state->mode == Mode::inlined) {
        job();
        return;
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

void ClipWorkQueue::waitForIdle() {
    if (m_state->mode == Mode::inlined) return;
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->jobs.empty() && !m_state->busy; });
}

} // namespace vantrel
