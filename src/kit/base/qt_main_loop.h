#pragma once

#include "kit/base/clock.h"
#include "kit/base/main_loop.h"

#include <QObject>
#include <unordered_map>

class QTimer;

namespace vantrel {

// MainLoop on Qt's event loop. Create it on the main thread.
class QtMainLoop final : public QObject, public MainLoop {
    Q_OBJECT
public:
    explicit QtMainLoop(QObject* parent = nullptr);
    ~QtMainLoop() override;

    const Clock& clock() const override { return m_clock; }
    void post(std::function<void()> work) override;
    TimerId after(double seconds, std::function<void()> work) override;
    TimerId every(double seconds, std::function<void()> work) override;
    void cancel(TimerId id) override;

private:
    TimerId schedule(double seconds, bool repeating, std::function<void()> work);

    SystemClock m_clock;
    TimerId m_next = 1;
    std::unordered_map<TimerId, QTimer*> m_timers;
};

} // namespace vantrel
