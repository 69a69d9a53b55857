#include "kit/services/input/keystroke_tap.h"

#include "platform/input/key_codes.h"
#include "platform/input/tap_run_loop.h"

#include <atomic>
#include <map>

namespace vantrel {

const QString KeystrokeTap::kThreadName = QStringLiteral("Vantrel Keystrk");

namespace {

const std::map<std::int64_t, std::uint64_t>& modifierFlagByKeyCode() {
    static const std::map<std::int64_t, std::uint64_t> table = {
        {keycode::kCommand, modifier::kCommand},     {keycode::kRightCommand, modifier::kCommand},
        {keycode::kShift, modifier::kShift},         {keycode::kRightShift, modifier::kShift},
        {keycode::kOption, modifier::kOption},       {keycode::kRightOption, modifier::kOption},
        {keycode::kControl, modifier::kControl},     {keycode::kRightControl, modifier::kControl},
        {keycode::kCapsLock, modifier::kCapsLock},   {keycode::kFunction, modifier::kFunction},
    };
    return table;
}

constexpr EventMask kMask = eventMaskBit(EventType::LeftMouseDown) | eventMaskBit(EventType::LeftMouseUp) |
                            eventMaskBit(EventType::RightMouseDown) | eventMaskBit(EventType::RightMouseUp) |
                            eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp) |
                            eventMaskBit(EventType::FlagsChanged) | eventMaskBit(EventType::OtherMouseDown) |
                            eventMaskBit(EventType::OtherMouseUp);

} // namespace

// What the tap thread needs: shared so the thread never reaches into a gone object.
struct KeystrokeTap::Shared {
    std::function<void(const InputEvent&)> handler;
    EventTaps* taps = nullptr;
    std::atomic<TapId> tap{0};
};

KeystrokeTap::KeystrokeTap(EventTaps& taps, std::function<void(const InputEvent&)> handler)
    : m_taps(taps), m_shared(std::make_shared<Shared>()) {
    m_shared->handler = std::move(handler);
    m_shared->taps = &taps;
}

KeystrokeTap::~KeystrokeTap() { stop(); }

std::optional<InputEvent> KeystrokeTap::translate(EventType type, const PlatformEvent& event) {
    switch (type) {
    case EventType::LeftMouseDown: return InputEvent::mouseDown(0);
    case EventType::LeftMouseUp: return InputEvent::mouseUp(0);
    case EventType::RightMouseDown: return InputEvent::mouseDown(1);
    case EventType::RightMouseUp: return InputEvent::mouseUp(1);
    case EventType::OtherMouseDown: return InputEvent::mouseDown(2);
    case EventType::OtherMouseUp: return InputEvent::mouseUp(2);
    case EventType::KeyDown: return InputEvent::keyDown(event.keyCode, event.autorepeat, event.flags);
    case EventType::KeyUp: return InputEvent::keyUp(event.keyCode);
    case EventType::FlagsChanged: {
        const auto& table = modifierFlagByKeyCode();
        auto it = table.find(event.keyCode);
        if (it == table.end()) return std::nullopt;
        if (!(event.flags & it->second)) return InputEvent::keyUp(event.keyCode);
        return InputEvent::keyDown(event.keyCode, false, event.flags);
    }
    default: return std::nullopt;
    }
}

bool KeystrokeTap::start() {
    if (m_tap) return true;
    auto thread = std::make_unique<TapRunLoop>(kThreadName);
    thread->start();
    TapSpec setup;
    setup.placement = TapPlacement::Tail;
    setup.listenOnly = true;
    setup.mask = kMask;
    setup.runLoop = thread.get();
    std::weak_ptr<Shared> weak = m_shared;
    setup.callback = [weak](EventType type, const PlatformEvent& event) -> std::optional<PlatformEvent> {
        auto shared = weak.lock();
        if (!shared) return event;
        if (type == EventType::TapDisabledByTimeout || type == EventType::TapDisabledByUserInput) {
            // The system switched the tap off; switch it straight back on.
            if (const TapId tap = shared->tap.load()) shared->taps->setTapEnabled(tap, true);
            return event;
        }
        // The app's own posted events are reported like the user's.
        if (auto report = translate(type, event); report && shared->handler) shared->handler(*report);
        return event;
    };
    const auto tap = m_taps.createTap(std::move(setup));
    if (!tap) return false; // the thread object goes away with nothing stored
    m_shared->tap = *tap;
    m_tap = tap;
    m_thread = std::move(thread);
    return true;
}

void KeystrokeTap::stop() {
    if (!m_tap) return;
    m_taps.setTapEnabled(*m_tap, false);
    m_taps.removeTap(*m_tap);
    m_shared->tap = 0;
    if (m_thread) m_thread->stop();
    m_tap.reset();
    m_thread.reset();
}

} // namespace vantrel
