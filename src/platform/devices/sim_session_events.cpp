#include "platform/devices/sim_session_events.h"

namespace vantrel {

SessionObserverToken SimSessionEvents::observe(SessionEvent event, std::function<void()> handler) {
    const SessionObserverToken token = m_next++;
    m_observers.emplace(token, Observer{event, std::move(handler)});
    return token;
}

void SimSessionEvents::removeObserver(SessionObserverToken token) { m_observers.erase(token); }

void SimSessionEvents::post(SessionEvent event) {
    if (event == SessionEvent::screenLocked) m_locked = true;
    if (event == SessionEvent::screenUnlocked) m_locked = false;
    // Handlers may add or remove observers: call a snapshot of the live ones.
    std::vector<SessionObserverToken> tokens;
    for (const auto& [token, observer] : m_observers)
        if (observer.event == event) tokens.push_back(token);
    for (SessionObserverToken token : tokens) {
        auto it = m_observers.find(token);
        if (it == m_observers.end()) continue;
        auto handler = it->second.handler;
        handler();
    }
}

} // namespace vantrel
