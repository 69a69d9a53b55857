#pragma once

// Background work of the disk tools: a cancellation flag that jobs poll, a
// runner that executes jobs off the main thread (tests run them inline or
// by hand), and the bounded parallel map that measures many folders at once.

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QThreadPool;

namespace vantrel {

// Shared by a job and whoever may cancel it; copies see the same flag.
class CancelToken {
public:
    CancelToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

enum class WorkPriority { userInitiated, utility };

class BackgroundRunner {
public:
    virtual ~BackgroundRunner() = default;
    // Runs `job` on another thread (or, in tests, when the test says so).
    virtual void run(std::function<void()> job, WorkPriority priority = WorkPriority::userInitiated) = 0;
};

// A pool of worker threads; utility work yields to user-initiated work.
class ThreadPoolRunner final : public BackgroundRunner {
public:
    explicit ThreadPoolRunner(int maxThreads = 8);
    ~ThreadPoolRunner() override; // waits for the jobs that run
    void run(std::function<void()> job, WorkPriority priority) override;

private:
    std::unique_ptr<QThreadPool> m_pool;
};

// Runs every job at once, on the caller's thread.
class InlineRunner final : public BackgroundRunner {
public:
    void run(std::function<void()> job, WorkPriority) override { job(); }
};

// Runs `operation` over `items` with at most `limit` at a time, in one
// background job; every result is handed to `onResult` as soon as its
// operation finishes (on a worker thread), then `onFinish` once. Cancelling
// `cancel` stops starting new items; running operations see it too.
template <class Item, class Result>
void concurrentMapStream(BackgroundRunner& runner, WorkPriority priority, std::vector<Item> items, int limit,
                         CancelToken cancel,
                         std::function<std::optional<Result>(const Item&, const CancelToken&)> operation,
                         std::function<void(Result)> onResult, std::function<void()> onFinish) {
    struct State {
        std::vector<Item> items;
        std::atomic<std::size_t> next{0};
        std::atomic<int> running{0};
    };
    auto state = std::make_shared<State>();
    state->items = std::move(items);
    const int workers = std::max(1, std::min<int>(limit, int(state->items.size())));
    state->running = workers;
    for (int w = 0; w < workers; ++w) {
        runner.run(
            [state, cancel, operation, onResult, onFinish] {
                for (;;) {
                    if (cancel.isCancelled()) break;
                    const std::size_t i = state->next.fetch_add(1);
                    if (i >= state->items.size()) break;
                    if (std::optional<Result> r = operation(state->items[i], cancel)) onResult(std::move(*r));
                }
                if (state->running.fetch_sub(1) == 1) onFinish();
            },
            priority);
    }
}

} // namespace vantrel
