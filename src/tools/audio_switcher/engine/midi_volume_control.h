#pragma once

// Hardware MIDI controllers driving Audio Control: every source is listened
// to, and each control-change message reaches the owner as a binding with a
// value from 0 to 1. Main thread only; the MIDI threads only parse and hop.

#include "platform/audio/midi_service.h"
#include "tools/audio_switcher/engine/app_audio_settings.h"

#include <functional>
#include <memory>

namespace vantrel {

class MainLoop;

class MIDIVolumeControl {
public:
    struct ControlChange {
        MIDIBinding binding;
        float value = 0;
        bool operator==(const ControlChange&) const = default;
    };

    MIDIVolumeControl(MIDIService& service, MainLoop& mainLoop);
    ~MIDIVolumeControl();

    std::function<void(const MIDIBinding&, float value)> onControl;

    void start();
    void stop();
    bool isRunning() const { return m_isRunning; }
    MIDIObjectRef client() const { return m_client; }
    MIDIObjectRef port() const { return m_port; }

    // The control changes among the event list's 32-bit words.
    static std::vector<ControlChange> controlChanges(const MIDIEventList& events);

private:
    void connectAllSources();
    void deliver(const std::vector<ControlChange>& changes);

    MIDIService& m_service;
    MainLoop& m_loop;
    MIDIObjectRef m_client = 0;
    MIDIObjectRef m_port = 0;
    bool m_isRunning = false;
    // The handlers hold the control weakly through this.
    std::shared_ptr<MIDIVolumeControl*> m_self;
};

} // namespace vantrel
