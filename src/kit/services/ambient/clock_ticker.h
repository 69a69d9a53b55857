#pragma once

#include "kit/base/main_loop.h"

#include <QDateTime>
#include <QObject>
#include <vector>

namespace vantrel {

class SessionEvents;

// The app's one shared clock: `now` moves on whole minutes, or whole seconds
// while a user needs them, and only while someone uses it. The app makes one
// for the whole run. Main thread only.
class ClockTicker : public QObject {
    Q_OBJECT

public:
    ClockTicker(MainLoop& loop, SessionEvents& events, QObject* parent = nullptr);
    ~ClockTicker() override;

    const QDateTime& now() const { return m_now; }
    // Goes up by one on every time-zone or locale change.
    qint64 environmentRevision() const { return m_environmentRevision; }

    // Each addUser is balanced by one removeUser with the same need. A user
    // changing its need adds itself with the new need before removing the old.
    void addUser(bool needsSeconds);
    void removeUser(bool needsSeconds);

    qint64 users() const { return m_users; }
    qint64 secondUsers() const { return m_secondUsers; }
    bool isRunning() const { return !m_tokens.empty(); }

    // Seconds from `epochSeconds` (wall time since 1970) to 20 ms past the
    // next whole `period`.
    static double delayUntilNextTick(double epochSeconds, double period);

Q_SIGNALS:
    void nowChanged();
    void environmentRevisionChanged();

private:
    void scheduleNextTick();
    void setNow(const QDateTime& now);
    void installObservers();
    void removeObservers();

    MainLoop& m_loop;
    SessionEvents& m_events;
    QDateTime m_now;
    qint64 m_environmentRevision = 0;
    qint64 m_secondUsers = 0;
    qint64 m_users = 0;
    ScopedTimer m_task;
    std::vector<std::uint64_t> m_tokens;
};

} // namespace vantrel
