#pragma once

#include "platform/devices/session_events.h"

#include <map>
#include <vector>

namespace vantrel {

// Session notifications the tests (or the simulated Mac) post by hand.
// Scenario key "session"."screenLocked": the screen is locked at start.
class SimSessionEvents final : public SessionEvents {
public:
    SessionObserverToken observe(SessionEvent event, std::function<void()> handler) override;
    void removeObserver(SessionObserverToken token) override;
    double secondsSinceLastInput() const override { return m_idle; }
    bool isScreenLocked() const override { return m_locked; }
    // The session's lock as its dictionary reports it (posting a lock or
    // unlock event also sets it).
    void setScreenLocked(bool locked) { m_locked = locked; }

    // Delivers `event` to its observers now (call on the main thread).
    void post(SessionEvent event);
    void setSecondsSinceLastInput(double seconds) { m_idle = seconds; }
    std::size_t observerCount() const { return m_observers.size(); }

private:
    struct Observer {
        SessionEvent event;
        std::function<void()> handler;
    };
    std::map<SessionObserverToken, Observer> m_observers;
    SessionObserverToken m_next = 1;
    double m_idle = 0;
    bool m_locked = false;
};

} // namespace vantrel
