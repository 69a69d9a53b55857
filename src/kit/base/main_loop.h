#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace vantrel {

class Clock;

using TimerId = std::uint64_t;

// The main thread's run loop as the app's code sees it. All timed behaviour
// goes through here: the app runs it on Qt's event loop, tests on virtual time.
class MainLoop {
public:
    virtual ~MainLoop() = default;

    virtual const Clock& clock() const = 0;

    // Runs `work` on the main thread soon. Safe to call from any thread.
    virtual void post(std::function<void()> work) = 0;

    // Runs `work` once after `seconds`. Main thread only. Returns an id for cancel().
    virtual TimerId after(double seconds, std::function<void()> work) = 0;

    // Runs `work` every `seconds` until cancelled. Main thread only.
    virtual TimerId every(double seconds, std::function<void()> work) = 0;

    // Cancels a pending after() or every(). Unknown or finished ids are ignored.
    virtual void cancel(TimerId id) = 0;
};

// Owns one timer and cancels it when replaced or destroyed, so a store's
// timers never outlive the store.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ~ScopedTimer() { reset(); }
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;

    void after(MainLoop& loop, double seconds, std::function<void()> work) {
        reset();
        m_loop = &loop;
        m_id = loop.after(seconds, [this, work = std::move(work)] {
            m_id = 0;
            work();
        });
    }
    void every(MainLoop& loop, double seconds, std::function<void()> work) {
        reset();
        m_loop = &loop;
        m_id = loop.every(seconds, std::move(work));
    }
    void reset() {
        if (m_loop && m_id) m_loop->cancel(m_id);
        m_id = 0;
    }
    bool isActive() const { return m_id != 0; }

private:
    MainLoop* m_loop = nullptr;
    TimerId m_id = 0;
};

} // namespace vantrel
