#pragma once

#include "platform/input/sim_cursor_control.h"
#include "platform/input/sim_event_taps.h"
#include "platform/input/sim_hot_key_service.h"
#include "platform/input/sim_input_state.h"
#include "platform/input/sim_keyboard_layouts.h"
#include "platform/input/sim_pointer_monitor.h"

#include <QRectF>
#include <functional>

namespace vantrel {

class MainLoop;
class SimMac;
class SystemPermissions;
struct Platform;

// The simulated Mac's input facilities together: hot keys, the event
// pipeline (which hands key events on to the hot keys) and the keyboard layouts.
class SimInput {
public:
    // With `permissions`, taps are allowed or refused by the live privacy
    // permissions; without, by the state's Input Monitoring and Accessibility flags.
    // `primaryBounds` gives the first display's global bounds: the pointer
    // starts at its centre unless the scenario says where, and screen
    // coordinates are flipped with its height.
    SimInput(MainLoop& loop, const SimInputState& state, const SystemPermissions* permissions = nullptr,
             std::function<QRectF()> primaryBounds = {});

    // The state of the scenario's "input" section, with the Input Monitoring
    // and Accessibility grants of its "permissions" section.
    static SimInputState stateOf(const SimMac& mac);

    SimHotKeyService& hotKeys() { return m_hotKeys; }
    SimEventTaps& eventTaps() { return m_taps; }
    SimKeyboardLayouts& keyboardLayouts() { return m_layouts; }
    SimPointerMonitor& pointer() { return m_pointer; }
    SimCursorControl& cursor() { return m_cursor; }

    // Hands the facilities to the platform bundle.
    void fill(Platform& platform);

private:
    SimHotKeyService m_hotKeys;
    SimEventTaps m_taps;
    SimKeyboardLayouts m_layouts;
    SimPointerMonitor m_pointer;
    SimCursorControl m_cursor{m_pointer};
};

} // namespace vantrel
