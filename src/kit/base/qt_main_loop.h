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

    const Clock& clock() const override { return m_scale == 1.0 ? static_cast<const Clock&>(m_clock) : m_scaled; }
    // Time runs `scale` times faster from now on: the clock's readings and
    // the timers set afterwards (scripted runs of a simulated machine).
    void setTimeScale(double scale);
    void post(std::function<void()> work) override;
    TimerId after(double seconds, std::function<void()> work) override;
    TimerId every(double seconds, std::function<void()> work) override;
    void cancel(TimerId id) override;

private:
    TimerId schedule(double seconds, bool repeating, std::function<void()> work);

    class ScaledClock final : public Clock {
    public:
        QDateTime now() const override;
        double uptime() const override;
        double continuousTime() const override;
        void start(double scale);
        double scale = 1.0;

    private:
        SystemClock m_base;
        QDateTime m_startWall;
        double m_startUptime = 0;
        double m_startContinuous = 0;
    };

    SystemClock m_clock;
    ScaledClock m_scaled;
    double m_scale = 1.0;
    TimerId m_next = 1;
    std::unordered_map<TimerId, QTimer*> m_timers;
};

} // namespace vantrel
