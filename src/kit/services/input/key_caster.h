#pragma once

#include "kit/services/input/keystroke_style.h"
#include "kit/services/input/keystroke_tap.h"

#include <QString>
#include <functional>
#include <memory>

namespace vantrel {

class EventTaps;
class KeyboardLayouts;
class MainLoop;

// Turns the user's key presses into short labels ("⌘ S", "⎋") for the
// on-screen keystrokes and the recorded keystroke track. Main thread only;
// the tap thread only queues presses onto the main loop.
class KeyCaster {
public:
    KeyCaster(EventTaps& taps, MainLoop& loop, const KeyboardLayouts* layouts);
    ~KeyCaster();
    KeyCaster(const KeyCaster&) = delete;
    KeyCaster& operator=(const KeyCaster&) = delete;

    // Which presses make a label; takes effect with the next press.
    KeystrokeStyle::Filter filter = KeystrokeStyle::Filter::shortcuts;
    // Receives each label on the main thread.
    std::function<void(const QString&)> onKey;

    // The tap, made on first use. Owners start the caster with tap().start().
    KeystrokeTap& tap();
    void stop();

    // One key press on the main thread: filtered, labelled and handed to onKey.
    void receive(std::int64_t code, std::uint64_t modifiers, bool isRepeat);

    static bool isIgnored(std::int64_t code);
    static bool isStandalone(std::int64_t code);

private:
    EventTaps& m_taps;
    MainLoop& m_loop;
    const KeyboardLayouts* m_layouts;
    // Queued presses check this before touching the caster.
    std::shared_ptr<KeyCaster*> m_alive;
    std::unique_ptr<KeystrokeTap> m_tap;
};

} // namespace vantrel
