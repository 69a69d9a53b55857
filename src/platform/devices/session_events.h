#pragma once

#include <cstdint>
#include <functional>

namespace vantrel {

// Notifications about the user's session that timed services follow: the
// screen locking and sleeping, the Mac sleeping and waking, and changes of
// the clock, time zone, locale and calendar day.
enum class SessionEvent {
    screenLocked,
    screenUnlocked,
    screensDidSleep,
    screensDidWake,
    willSleep,
    didWake,
    timeZoneChanged,
    clockChanged,
    localeChanged,
    dayChanged,
    sessionResigned,     // another user's session came to the front
    sessionBecameActive, // this user's session is in front again
};

using SessionObserverToken = std::uint64_t;

class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    // Calls `handler` on the main thread each time `event` happens. Main thread only.
    virtual SessionObserverToken observe(SessionEvent event, std::function<void()> handler) = 0;
    // Unknown or removed tokens are ignored.
    virtual void removeObserver(SessionObserverToken token) = 0;
    // Seconds since the last input event of any kind in the session.
    virtual double secondsSinceLastInput() const = 0;
    // Whether the login session reports its screen as locked.
    virtual bool isScreenLocked() const { return false; }
};

} // namespace vantrel
