#pragma once

#include "platform/input/hot_key_service.h"
#include "platform/input/sim_input_state.h"

#include <map>
#include <mutex>
#include <vector>

namespace vantrel {

class MainLoop;
struct PlatformEvent;

// The hot-key service of the simulated Mac. Combinations held by other apps
// or the system come from the scenario; key events reach it from the event
// pipeline after the taps, and matching presses and releases are reported to
// the installed handlers on the main loop.
class SimHotKeyService final : public HotKeyService {
public:
    SimHotKeyService(MainLoop& loop, const SimInputState& state = {});

    std::int32_t installHandler(std::function<std::int32_t(const HotKeyEvent&)> handler) override;
    HotKeyRegistration registerHotKey(std::uint32_t keyCode, std::uint32_t carbonModifiers, HotKeyID id) override;
    std::int32_t unregisterHotKey(HotKeyRef ref) override;
    std::optional<QVariantList> copySymbolicHotKeys() const override;

    // Called by the event pipeline for key events that passed every tap.
    // True when a hot key (the app's or another holder's) took the event.
    bool routeKeyEvent(const PlatformEvent& event);

    // Test controls.
    void holdByOtherApp(std::uint32_t keyCode, std::uint64_t modifierFlags, const QString& holder);
    void setSymbolicHotKeys(std::optional<QVariantList> list);
    // Delivers a hot-key event to the handlers on the main loop, as the system would.
    void deliver(const HotKeyEvent& event);

    struct Registration {
        std::uint32_t keyCode;
        std::uint32_t carbonModifiers;
        HotKeyID id;
    };
    std::vector<Registration> registrations() const;
    int handlerCount() const;

private:
    MainLoop& m_loop;
    mutable std::mutex m_mutex;
    std::vector<std::function<std::int32_t(const HotKeyEvent&)>> m_handlers;
    std::map<HotKeyRef, Registration> m_registrations;
    HotKeyRef m_nextRef = 1;
    struct Held {
        std::uint32_t keyCode;
        std::uint32_t carbonModifiers;
        QString holder;
    };
    std::vector<Held> m_held;
    std::optional<QVariantList> m_symbolic;
    // Key code -> the hot key its press went to, so the release follows it
    // even when the modifiers were let go first. Absent id: another holder.
    std::map<std::int64_t, std::optional<HotKeyID>> m_down;
};

} // namespace vantrel
