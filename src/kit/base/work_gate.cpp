#include "kit/base/work_gate.h"

#include <condition_variable>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace vantrel {

namespace {

// A thread pool takes a job off its queue under its own lock. Qt's is not
// built for ThreadSanitizer, so that hand-over is invisible to it and every
// capture of a guarded job would look written on one thread and read on
// another unordered. One address stands for the pool's queue lock.
[[maybe_unused]] char handOver;

void released() {
#if defined(__SANITIZE_THREAD__)
    __tsan_release(&handOver);
#endif
}

void acquired() {
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&handOver);
#endif
}

} // namespace

struct WorkGate::State {
    std::mutex mutex;
    std::condition_variable left;
    int inside = 0;
    bool closed = false;

    // Enters unless closed.
    bool enter() {
        std::lock_guard lock(mutex);
        if (closed) return false;
        ++inside;
        return true;
    }
    void leave() {
        std::lock_guard lock(mutex);
        --inside;
        left.notify_all();
    }
};

WorkGate::WorkGate() : m_state(std::make_shared<State>()) {}

WorkGate::~WorkGate() { close(); }

std::function<void()> WorkGate::guard(std::function<void()> job) const {
    std::function<void()> guarded = [state = m_state, job = std::move(job)] {
        acquired();
        if (!state->enter()) return;
        struct Leave {
            State& state;
            ~Leave() { state.leave(); }
        } leave{*state};
        job();
    };
    released();
    return guarded;
}

WorkGate::Hold WorkGate::hold() const {
    if (!m_state->enter()) return {};
    // The hold owns the state, so the last copy can leave even after the gate is gone.
    std::shared_ptr<State> state = m_state;
    return Hold(state.get(), [state](void*) { state->leave(); });
}

void WorkGate::close() {
    std::unique_lock lock(m_state->mutex);
    m_state->closed = true;
    m_state->left.wait(lock, [this] { return m_state->inside == 0; });
}

bool WorkGate::isClosed() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->closed;
}

} // namespace vantrel
