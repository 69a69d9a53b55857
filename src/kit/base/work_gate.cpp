#include "kit/base/work_gate.h"

#include <condition_variable>
#include <mutex>

namespace vantrel {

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
    return [state = m_state, job = std::move(job)] {
        if (!state->enter()) return;
        struct Leave {
            State& state;
            ~Leave() { state.leave(); }
        } leave{*state};
        job();
    };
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
