#pragma once

// One app's connection to the audio hardware: a process tap that captures
// its sound and, for processing and meters, a private aggregate device on
// the app's output whose I/O procedure runs the app's AppDSP.

#include "platform/audio/audio_hardware.h"
#include "tools/audio_switcher/engine/app_dsp.h"

#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace vantrel {

class AppTapSession {
public:
    enum class Mode : std::uint8_t { process, mute, meter };

    struct Configuration {
        std::vector<AudioObjectID> processObjects; // global: the processes left out
        bool isGlobal = false;
        std::vector<QString> bundleIDs;
        Mode mode = Mode::process;
        QString outputUID;
        bool operator==(const Configuration&) const = default;
    };

    struct Failure {
        enum class Kind : std::uint8_t { tap, aggregate, ioProc, start, unsupported };
        Kind kind = Kind::unsupported;
        AudioStatus status = 0;
        bool operator==(const Failure&) const = default;
    };

    static constexpr int capacity = AppDSP::maxFrames;

    AppTapSession(AudioHardware& hardware, Configuration configuration,
                  QString programID = QStringLiteral("com.vantrel.Vantrel"));
    ~AppTapSession();
    AppTapSession(const AppTapSession&) = delete;
    AppTapSession& operator=(const AppTapSession&) = delete;

    // Creates and starts everything; none on success. After a failure nothing is left behind.
    std::optional<Failure> start(const AppDSPParameters& parameters);
    // Safe to call any number of times: I/O procedure, aggregate device, tap.
    void stop();
    // The body of the I/O procedure; allocates nothing.
    void render(const AudioIOBuffer* input, std::uint32_t inputCount, AudioIOBuffer* output, std::uint32_t outputCount,
                bool isMeter);

    const Configuration& configuration() const { return m_configuration; }
    AppDSP* dsp() const { return m_dsp.get(); }
    std::shared_ptr<AppDSP> sharedDSP() const { return m_dsp; }
    AudioObjectID tapID() const { return m_tapID; }
    AudioObjectID aggregateID() const { return m_aggregateID; }
    int tapBufferIndex() const { return m_tapBufferIndex; }
    std::int64_t framesWithSound() const { return m_framesWithSound; }

private:
    AudioHardware& m_hw;
    Configuration m_configuration;
    QString m_programID;
    std::shared_ptr<AppDSP> m_dsp;
    AudioObjectID m_tapID = 0;
    AudioObjectID m_aggregateID = 0;
    std::optional<AudioIOProcID> m_procID;
    std::unique_ptr<float[]> m_left, m_right;
    int m_tapBufferIndex = 0;
    std::int64_t m_framesWithSound = 0;
};

// The default output's uid; none on an error or without one.
std::optional<QString> defaultOutputUID(AudioHardware& hardware);
// The number of input buffers of the device with `uid`; 0 when unknown or unreadable.
int inputBufferCount(AudioHardware& hardware, const QString& uid);

} // namespace vantrel
