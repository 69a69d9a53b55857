#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class MainLoop;

// A serial queue: work runs one item at a time, in order. The engine's
// monitor, coordinator and background work run on these; the app gives each
// a thread of its own, tests run them all on the virtual-time main loop.
class SerialQueue {
public:
    virtual ~SerialQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    // Runs `work` on the queue after `seconds` (a negative delay counts as 0).
    virtual void after(double seconds, std::function<void()> work) = 0;
    // Runs `work` on the queue and returns when it has run; inline when called on the queue.
    virtual void sync(const std::function<void()>& work) = 0;
    // Monotonic seconds, the clock every deadline of the queue's work is measured on.
    virtual double now() const = 0;
};

// A queue with a thread of its own; delays are measured on the steady clock.
class ThreadQueue final : public SerialQueue {
public:
    explicit ThreadQueue(QString label);
    // Runs what is due now, drops later work and joins the thread.
    ~ThreadQueue() override;
    void async(std::function<void()> work) override;
    void after(double seconds, std::function<void()> work) override;
    void sync(const std::function<void()>& work) override;
    double now() const override;
    const QString& label() const { return m_label; }

private:
    struct State;
    QString m_label;
    std::shared_ptr<State> m_state;
};

// A queue on a main loop (the virtual-time loop in tests): work is posted,
// delays are the loop's timers, now is the loop clock's uptime.
class LoopQueue final : public SerialQueue {
public:
    explicit LoopQueue(MainLoop& loop) : m_loop(loop) {}
    void async(std::function<void()> work) override;
    void after(double seconds, std::function<void()> work) override;
    void sync(const std::function<void()>& work) override { work(); }
    double now() const override;

private:
    MainLoop& m_loop;
};

} // namespace vantrel
