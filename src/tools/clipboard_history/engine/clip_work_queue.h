#pragma once

#include <functional>
#include <memory>

namespace vantrel {

// Runs jobs one after the other, in call order, on a thread of its own; or
// at once on the caller's thread when made inline (tests). Jobs queued when
// it is destroyed still run to the end first.
class ClipWorkQueue {
public:
    enum class Mode { thread, inlined };
    explicit ClipWorkQueue(Mode mode = Mode::thread);
    ~ClipWorkQueue();
    ClipWorkQueue(const ClipWorkQueue&) = delete;
    ClipWorkQueue& operator=(const ClipWorkQueue&) = delete;

    void run(std::function<void()> job);
    // Blocks until every job queued so far has finished.
    void waitForIdle();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace vantrel
