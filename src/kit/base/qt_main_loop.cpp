#include "kit/base/qt_main_loop.h"

#include <QTimer>
#include <cmath>

namespace vantrel {

QtMainLoop::QtMainLoop(QObject* parent) : QObject(parent) {}

QtMainLoop::~QtMainLoop() {
    for (auto& [id, timer] : m_timers) delete timer;
}

void QtMainLoop::post(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

TimerId QtMainLoop::after(double seconds, std::function<void()> work) {
    return schedule(seconds, false, std::move(work));
}

TimerId QtMainLoop::every(double seconds, std::function<void()> work) {
    return schedule(seconds, true, std::move(work));
}

void QtMainLoop::setTimeScale(double scale) {
    if (!(scale > 0) || scale == m_scale) return;
    m_scaled.start(scale);
    m_scale = scale;
}

void QtMainLoop::ScaledClock::start(double s) {
    m_startWall = m_base.now();
    m_startUptime = m_base.uptime();
    m_startContinuous = m_base.continuousTime();
    scale = s;
}

QDateTime QtMainLoop::ScaledClock::now() const {
    const double elapsed = double(m_startWall.msecsTo(m_base.now())) * scale;
    return m_startWall.addMSecs(qint64(elapsed));
}

double QtMainLoop::ScaledClock::uptime() const { return m_startUptime + (m_base.uptime() - m_startUptime) * scale; }

double QtMainLoop::ScaledClock::continuousTime() const {
    return m_startContinuous + (m_base.continuousTime() - m_startContinuous) * scale;
}

TimerId QtMainLoop::schedule(double seconds, bool repeating, std::function<void()> work) {
    seconds /= m_scale;
    const TimerId id = m_next++;
    auto* timer = new QTimer(this);
    const int ms = int(std::clamp(std::ceil(seconds * 1000.0), 0.0, double(INT32_MAX)));
    timer->setInterval(ms);
    timer->setSingleShot(!repeating);
    // Short intervals need precision; long ones may be coalesced to save wake-ups.
    timer->setTimerType(ms < 1000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    connect(timer, &QTimer::timeout, this, [this, id, repeating, work = std::move(work)] {
        if (!repeating) cancel(id);
        work();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtMainLoop::cancel(TimerId id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    QTimer* timer = it->second;
    m_timers.erase(it);
    timer->stop();
    timer->deleteLater();
}

} // namespace vantrel
