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
    if (m_running) return;
    if (m_thread.joinable()) m_thread.join();
    m_running = true;
    m_stopping = false;
    m_thread = std::thread([this] { run(); });
}

void TapRunLoop::stop() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) return;
        m_stopping = true;
        m_running = false;
        dropped.swap(m_queue);
    }
    m_wake.notify_all();
    // Stopped from its own work: the thread ends once that work returns.
    if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
    else if (m_thread.joinable()) m_thread.join();
}

bool TapRunLoop::isRunning() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool TapRunLoop::post(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_running) return false;
        m_queue.push_back(std::move(work));
    }
    m_wake.notify_one();
    return true;
}

bool TapRunLoop::isCurrent() const { return std::this_thread::get_id() == m_thread.get_id(); }

void TapRunLoop::run() {
    pthread_setname_np(pthread_self(), m_threadName.toUtf8().constData());
    for (;;) {
        std::function<void()> work;
        // Input comes in bursts: look again briefly before going to sleep, so
        // the next event of a burst is picked up without a wake-up.
        for (int spin = 0; spin < 200; ++spin) {
            {
                std::lock_guard lock(m_mutex);
                if (m_stopping || !m_queue.empty()) break;
            }
            std::this_thread::yield();
        }
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping) return;
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        work();
    }
}

} // namespace vantrel
