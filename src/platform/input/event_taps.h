#pragma once

#include "platform/input/platform_event.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace vantrel {

class TapRunLoop;

using TapId = std::uint64_t;

enum class TapPlacement { Head, Tail };

// A tap's callback: the event type and the event. An active (filtering) tap
// returns the event to pass on (possibly changed) or nothing to swallow it;
// a listen-only tap's answer is ignored.
using TapCallback = std::function<std::optional<PlatformEvent>(EventType, const PlatformEvent&)>;

struct TapSpec {
    TapPlacement placement = TapPlacement::Tail;
    bool listenOnly = true;
    EventMask mask = 0;
    TapCallback callback;
    // Where the callback runs: a dedicated tap thread, or, when null, the
    // main run loop.
    TapRunLoop* runLoop = nullptr;
};

// The session's event taps: the ordered pipeline every keyboard and mouse
// event passes through before hot keys and apps see it.
class EventTaps {
public:
    virtual ~EventTaps() = default;

    // Creates a tap, enabled. Nothing when the system refuses it: a
    // listen-only tap needs Input Monitoring (or Accessibility), an active
    // tap needs Accessibility.
    virtual std::optional<TapId> createTap(TapSpec setup) = 0;
    virtual void setTapEnabled(TapId tap, bool enabled) = 0;
    virtual bool isTapEnabled(TapId tap) const = 0;
    // Invalidates the tap: no callback starts after this returns.
    virtual void removeTap(TapId tap) = 0;

    // Posts an event as the app, at the head of the session's pipeline.
    virtual void postEvent(const PlatformEvent& event) = 0;

    // The combined session state: mouse buttons held now (bit 0 the left
    // button) and the modifier flags now. Safe on any thread.
    virtual unsigned pressedMouseButtons() const { return 0; }
    virtual std::uint64_t currentModifierFlags() const { return 0; }
    // Whether a new event (with a private source) can be made now. Posting
    // code that needs several events makes sure all can be made first.
    virtual bool canCreateEvents() const { return true; }

    // True while some app has secure text entry on (a password field):
    // keystrokes are then hidden from every tap.
    virtual bool isSecureInputEnabled() const = 0;
};

} // namespace vantrel
