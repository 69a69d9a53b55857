#pragma once

#include "platform/input/platform_event.h"

#include <QPointF>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vantrel {

class MainLoop;
class X11Connection;

// The session's input as XInput2 raw events on the root window: every
// keyboard's keys and every mouse's buttons, wheel and motion, whichever
// window they go to. One reader per connection, shared by the event taps
// and the pointer monitor, so the root's XInput2 selection is the union of
// what they ask for. Main thread only.
class X11RawInput {
public:
    enum Stream : unsigned { keys = 1u << 0, buttons = 1u << 1, motion = 1u << 2 };
    // Called on the main thread as the events are read.
    using Sink = std::function<void(EventType type, const PlatformEvent& event)>;

    // With a loop, motion is read once per turn of the loop however many
    // raw motions arrive meanwhile; without one, at each.
    explicit X11RawInput(X11Connection& connection, MainLoop* loop = nullptr);
    ~X11RawInput();
    X11RawInput(const X11RawInput&) = delete;
    X11RawInput& operator=(const X11RawInput&) = delete;

    // False when the server lacks XInput2.
    bool available() const;
    // Nothing when unavailable.
    std::optional<int> subscribe(unsigned streams, Sink sink);
    void unsubscribe(int token);

    // The pointer now in global coordinates (origin top-left of the primary
    // monitor, y downward) and the buttons held (bit 0 left, 1 right, 2 middle).
    struct Pointer {
        QPointF location;
        unsigned buttons = 0;
    };
    std::optional<Pointer> queryPointer() const;

private:
    void onEvent(const void* event);
    void select();
    void flushMotion();
    void send(unsigned stream, EventType type, const PlatformEvent& event);

    X11Connection& m_connection;
    MainLoop* m_loop;
    int m_handlerToken = 0;
    std::map<int, std::pair<unsigned, std::shared_ptr<Sink>>> m_sinks;
    int m_nextToken = 1;
    unsigned m_selected = 0;
    std::set<std::uint8_t> m_modifiersDown;
    bool m_capsLock = false;
    bool m_motionPending = false;
    bool m_motionPosted = false;
    std::optional<QPointF> m_lastMotion;
    // Buttons held as the raw events tell it: a drag's last motion is read
    // after its release may already have reached the server.
    unsigned m_buttonsDown = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
