#pragma once

#include "platform/input/event_taps.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

class TapRunLoop;

// What the keystroke tap reports: a key press or release, a modifier change
// (as a press or release of the modifier key), or a mouse button.
struct InputEvent {
    enum class Kind { keyDown, keyUp, mouseDown, mouseUp };
    Kind kind = Kind::keyDown;
    // keyDown and keyUp.
    std::int64_t code = 0;
    // keyDown only.
    bool isRepeat = false;
    std::uint64_t modifiers = 0;
    // mouseDown and mouseUp: 0 left, 1 right, 2 any other button.
    int button = 0;

    static InputEvent keyDown(std::int64_t code, bool isRepeat, std::uint64_t modifiers) {
        return {Kind::keyDown, code, isRepeat, modifiers, 0};
    }
    static InputEvent keyUp(std::int64_t code) { return {Kind::keyUp, code, false, 0, 0}; }
    static InputEvent mouseDown(int button) { return {Kind::mouseDown, 0, false, 0, button}; }
    static InputEvent mouseUp(int button) { return {Kind::mouseUp, 0, false, 0, button}; }
    bool operator==(const InputEvent&) const = default;
};

// A listen-only view of the user's keyboard and mouse buttons. It runs on a
// thread of its own, so it can never delay or swallow input; the handler is
// called on that thread.
class KeystrokeTap {
public:
    // The tap thread's name, cut to fit Linux's 15 characters.
    static const QString kThreadName;

    KeystrokeTap(EventTaps& taps, std::function<void(const InputEvent&)> handler);
    // Stops the tap: its thread never outlives the object.
    ~KeystrokeTap();
    KeystrokeTap(const KeystrokeTap&) = delete;
    KeystrokeTap& operator=(const KeystrokeTap&) = delete;

    // True when the tap runs afterwards (also when it already ran); false
    // when the system refuses it (no Input Monitoring permission).
    bool start();
    void stop();
    bool isRunning() const { return m_tap.has_value(); }

    // The report for one tap event, or nothing.
    static std::optional<InputEvent> translate(EventType type, const PlatformEvent& event);

private:
    struct Shared;
    EventTaps& m_taps;
    std::shared_ptr<Shared> m_shared;
    std::optional<TapId> m_tap;
    std::unique_ptr<TapRunLoop> m_thread;
};

} // namespace vantrel
