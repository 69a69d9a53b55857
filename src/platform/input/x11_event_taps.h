#pragma once

#include "platform/input/event_taps.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <map>
#include <memory>

namespace vantrel {

class X11Connection;
class X11RawInput;

// Listen-only event taps on an X11 desktop: XInput2 raw key and button
// events of every keyboard and mouse, read on the root window through the
// connection's shared raw-input reader. X offers no
// way to change or swallow other clients' input without root, so a
// filtering tap is refused, as the system refuses a tap it won't allow.
class X11EventTaps final : public EventTaps {
public:
    X11EventTaps(X11Connection& connection, X11RawInput& input);
    ~X11EventTaps() override;
    X11EventTaps(const X11EventTaps&) = delete;
    X11EventTaps& operator=(const X11EventTaps&) = delete;

    std::optional<TapId> createTap(TapSpec setup) override;
    void setTapEnabled(TapId tap, bool enabled) override;
    bool isTapEnabled(TapId tap) const override;
    void removeTap(TapId tap) override;
    // Key and button events go out through XTEST; the source-user-data mark
    // has no place in an X event and is not carried.
    void postEvent(const PlatformEvent& event) override;
    // X has no secure text entry a client could see.
    bool isSecureInputEnabled() const override { return false; }

private:
    struct Tap {
        TapSpec setup;
        std::atomic<bool> enabled{true};
        std::atomic<bool> valid{true};
        // Held while the callback runs on the tap's thread, so removal can wait it out.
        std::mutex running;
    };
    void send(EventType type, const PlatformEvent& event);

    X11Connection& m_connection;
    X11RawInput& m_input;
    std::optional<int> m_subscription;
    std::map<TapId, std::shared_ptr<Tap>> m_taps;
    TapId m_nextId = 1;
};

} // namespace vantrel
