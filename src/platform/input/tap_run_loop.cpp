#include "platform/input/tap_run_loop.h"

#include <pthread.h>

namespace vantrel {

TapRunLoop::TapRunLoop(QString name) : m_threadName(shortThreadName(name)) {}

TapRunLoop::~TapRunLoop() { stop(); }

QString TapRunLoop::shortThreadName(const QString& name) {
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= 15) return name;
    // Cut on a character boundary.
    QString out = name;
    while (out.toUtf8().size() > 15) out.chop(1);
    return out;
}

void TapRunLoop::start() {
    std::lock_guard lock(m_mutex);
    if (m_run) return;
    if (m_thread.joinable()) m_thread.join();
    m_run = std::make_shared<Run>();
    m_thread = std::thread([state = m_run, name = m_threadName] { run(state, name); });
}

void TapRunLoop::stop() {
    std::shared_ptr<Run> state;
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_run) return;
        state = std::move(m_run);
        // Stopped from its own work: the thread ends once that work returns.
        if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
        else thread = std::move(m_thread);
    }
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(state->mutex);
        state->stopping = true;
        dropped.swap(state->queue);
    }
    state->wake.notify_all();
    if (thread.joinable()) thread.join();
}

bool TapRunLoop::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_run != nullptr;
}

bool TapRunLoop::post(std::function<void()> work) {
    std::shared_ptr<Run> state;
    {
        std::lock_guard lock(m_mutex);
        state = m_run;
    }
    if (!state) return false;
    {
        std::lock_guard lock(state->mutex);
        if (state->stopping) return false;
        state->queue.push_back(std::move(work));
    }
    state->wake.notify_one();
    return true;
}

bool TapRunLoop::isCurrent() const {
    std::lock_guard lock(m_mutex);
    return std::this_thread::get_id() == m_thread.get_id();
}

void TapRunLoop::run(const std::shared_ptr<Run>& state, const QString& threadName) {
    pthread_setname_np(pthread_self(), threadName.toUtf8().constData());
    for (;;) {
        std::function<void()> work;
        // Input comes in bursts: look again briefly before going to sleep, so
        // the next event of a burst is picked up without a wake-up.
        for (int spin = 0; spin < 200; ++spin) {
            {
                std::lock_guard lock(state->mutex);
                if (state->stopping || !state->queue.empty()) break;
            }
            std::this_thread::yield();
        }
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            if (state->stopping) return;
            work = std::move(state->queue.front());
            state->queue.pop_front();
        }
        work();
    }
}

} // namespace vantrel
