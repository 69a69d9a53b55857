#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vantrel {

// A dedicated thread with a run loop of its own, for event taps that must
// never wait on a busy main thread. Work runs in the order it was posted.
class TapRunLoop {
public:
    // Linux caps thread names at 15 characters; longer names are cut there.
    explicit TapRunLoop(QString name);
    ~TapRunLoop();
    TapRunLoop(const TapRunLoop&) = delete;
    TapRunLoop& operator=(const TapRunLoop&) = delete;

    void start();
    // Ends the thread; work not yet run is dropped. Safe to call twice.
    void stop();
    bool isRunning() const;
    // Queues work on the thread. Ignored once stopped.
    bool post(std::function<void()> work);
    // True on the loop's own thread.
    bool isCurrent() const;
    // The name the thread carries (after the cut to 15 characters).
    QString threadName() const { return m_threadName; }

    static QString shortThreadName(const QString& name);

private:
    // One run of the thread. The thread holds it, so a thread stopped from
    // its own work (and so left to end by itself) never touches this object,
    // which may be gone by then, nor a later run's queue.
    struct Run {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> queue;
        bool stopping = false;
    };
    static void run(const std::shared_ptr<Run>& state, const QString& threadName);

    QString m_threadName;
    mutable std::mutex m_mutex; // guards m_run and m_thread
    std::shared_ptr<Run> m_run;  // none while stopped
    std::thread m_thread;
};

} // namespace vantrel
