#include "kit/services/ambient/clock_ticker.h"

#include "kit/base/clock.h"
#include "platform/devices/session_events.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace vantrel {

ClockTicker::ClockTicker(MainLoop& loop, SessionEvents& events, QObject* parent)
    : QObject(parent), m_loop(loop), m_events(events), m_now(loop.clock().now()) {}

ClockTicker::~ClockTicker() { removeObservers(); }

double ClockTicker::delayUntilNextTick(double epochSeconds, double period) {
    return period - std::fmod(epochSeconds, period) + 0.02;
}

void ClockTicker::addUser(bool needsSeconds) {
    const bool wasIdle = m_users == 0;
    ++m_users;
    if (needsSeconds) ++m_secondUsers;
    if (wasIdle) installObservers();
    scheduleNextTick();
}

void ClockTicker::removeUser(bool needsSeconds) {
    m_users = std::max<qint64>(0, m_users - 1);
    if (needsSeconds) m_secondUsers = std::max<qint64>(0, m_secondUsers - 1);
    if (m_users > 0) {
        scheduleNextTick();
        return;
    }
    m_task.reset();
    removeObservers();
}

void ClockTicker::scheduleNextTick() {
    m_task.reset();
    if (m_users <= 0) return;
    const double period = m_secondUsers > 0 ? 1.0 : 60.0;
    const double epoch = double(m_loop.clock().now().toMSecsSinceEpoch()) / 1000.0;
    // Re-aligned to the wall clock every time, so ticks stay on the boundary
    // after sleeps, clock changes and drift.
    m_task.after(m_loop, delayUntilNextTick(epoch, period), [this] {
        setNow(m_loop.clock().now());
        scheduleNextTick();
    });
}

void ClockTicker::setNow(const QDateTime& now) {
    if (now == m_now) return;
    m_now = now;
    Q_EMIT nowChanged();
}

void ClockTicker::installObservers() {
    if (!m_tokens.empty()) return;
    auto refresh = [this] {
        setNow(m_loop.clock().now());
        scheduleNextTick();
    };
    auto environmentChanged = [this, refresh] {
        ::tzset(); // drop the C library's cached zone
        ++m_environmentRevision;
        Q_EMIT environmentRevisionChanged();
        refresh();
    };
    m_tokens.push_back(m_events.observe(SessionEvent::timeZoneChanged, environmentChanged));
    m_tokens.push_back(m_events.observe(SessionEvent::clockChanged, refresh));
    m_tokens.push_back(m_events.observe(SessionEvent::localeChanged, environmentChanged));
    m_tokens.push_back(m_events.observe(SessionEvent::dayChanged, refresh));
    m_tokens.push_back(m_events.observe(SessionEvent::didWake, refresh));
}

void ClockTicker::removeObservers() {
    for (auto token : m_tokens) m_events.removeObserver(token);
    m_tokens.clear();
}

} // namespace vantrel
