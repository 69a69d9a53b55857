#pragma once

#include "platform/audio/audio_hardware.h"

#include <memory>

namespace vantrel {

// The desktop's sound server (PulseAudio, or PipeWire's pulse server) seen
// as the audio hardware layer: sinks and the sources that are not monitors
// are devices (uid = the server's name, name = its description), the
// default sink and source are the default output and input, and volume and
// mute live on the main element and per channel. Streams are process objects. The sound-effects default
// is kept here and follows the default sink until someone sets it.
// Reads answer from a picture the server keeps current through change
// events; writes wait for the server's answer.
class PulseAudioHardware final : public AudioHardware {
public:
    // Connects to `server` (the usual one when empty); none when no server
    // answers within `timeoutSeconds`.
    static std::unique_ptr<PulseAudioHardware> connect(const QString& server = {}, double timeoutSeconds = 2.0);
    ~PulseAudioHardware() override;

    bool hasProperty(AudioObjectID object, const AudioPropertyAddress& address) const override;
    AudioStatus propertyDataSize(AudioObjectID object, const AudioPropertyAddress& address,
                                 std::uint32_t& size) const override;
    AudioStatus propertyData(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t& size,
                             void* data) const override;
    AudioStatus stringProperty(AudioObjectID object, const AudioPropertyAddress& address,
                               QString& text) const override;
    AudioStatus isPropertySettable(AudioObjectID object, const AudioPropertyAddress& address,
                                   bool& settable) const override;
    AudioStatus setPropertyData(AudioObjectID object, const AudioPropertyAddress& address, std::uint32_t size,
                                const void* data) override;
    AudioStatus addPropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                    AudioPropertyListenerProc proc, void* clientData) override;
    AudioStatus removePropertyListener(AudioObjectID object, const AudioPropertyAddress& address,
                                       AudioPropertyListenerProc proc, void* clientData) override;
    QString backendName() const override;

    // Playback streams (sink-inputs) and recording streams (source-outputs) are
    // the process objects; their volume, mute and sink are set on the stream.
    bool controlsProcessStreams() const override { return true; }
    AudioStatus setProcessStreamVolume(AudioObjectID process, float left, float right) override;
    AudioStatus setProcessStreamMute(AudioObjectID process, bool muted) override;
    AudioStatus moveProcessStream(AudioObjectID process, const QString& deviceUID) override;
    // Non-private aggregates are combined sinks (module-combine-sink); private ones,
    // taps and I/O procedures are not offered.
    AudioStatus createAggregateDevice(const AudioAggregateDescription& description, AudioObjectID& device) override;
    AudioStatus destroyAggregateDevice(AudioObjectID device) override;

    struct State;

private:
    PulseAudioHardware();
    std::unique_ptr<State> m_state;
};

} // namespace vantrel
