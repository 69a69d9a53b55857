#pragma once

#include <functional>
#include <memory>

namespace vantrel {

// Background jobs often read what their owner only lends them: platform
// facilities, the main loop. The owner closes its gate when it goes away;
// that waits for the jobs running inside, and a job that has not begun by
// then never does. So no job outlives what it reads.
//
// A job must not wait for the main thread (the owner may be closing the gate
// there), and must not close its own gate.
class WorkGate {
public:
    // Keeps close() waiting while any copy of it is alive; empty once closed.
    using Hold = std::shared_ptr<void>;

    WorkGate();
    // Closes the gate.
    ~WorkGate();
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    // Wraps `job` for another thread: it runs only while the gate is open,
    // and close() waits for it while it runs.
    std::function<void()> guard(std::function<void()> job) const;

    // A hold for work whose end is not one function call (a callback given to
    // a reader); none once the gate is closed.
    Hold hold() const;

    // Shuts the gate and waits until no job is inside. Later calls return at once.
    void close();
    bool isClosed() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace vantrel
