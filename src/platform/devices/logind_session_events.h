#pragma once

#include "platform/devices/session_events.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>

namespace vantrel {

class DbusBus;

// The login session as systemd-logind tells it on the system bus: our
// session coming to the front again or giving way to another (its Active
// property), its lock (the Lock and Unlock signals, LockedHint) and the
// machine going to sleep and waking (PrepareForSleep). Events of the session
// that logind doesn't report are never sent. Main thread only.
class LogindSessionEvents final : public QObject, public SessionEvents {
    Q_OBJECT
public:
    // `sessionID`: logind's id of our session ($XDG_SESSION_ID); empty: the
    // session of this process. Without logind or a session nothing is told.
    LogindSessionEvents(std::shared_ptr<DbusBus> systemBus, const QString& sessionID);
    ~LogindSessionEvents() override;

    SessionObserverToken observe(SessionEvent event, std::function<void()> handler) override;
    void removeObserver(SessionObserverToken token) override;
    double secondsSinceLastInput() const override { return 0; }
    bool isScreenLocked() const override { return m_locked; }

    // The session's object, empty when none was found.
    const QString& sessionPath() const { return m_path; }
    bool isActive() const { return m_active; }

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void locked();
    void unlocked();
    void prepareForSleep(bool sleeping);

private:
    void post(SessionEvent event);
    bool subscribe(bool on);

    std::shared_ptr<DbusBus> m_bus;
    QString m_path;
    bool m_active = true;
    bool m_locked = false;
    bool m_subscribed = false;
    std::map<SessionObserverToken, std::pair<SessionEvent, std::function<void()>>> m_observers;
    SessionObserverToken m_next = 1;
};

} // namespace vantrel
