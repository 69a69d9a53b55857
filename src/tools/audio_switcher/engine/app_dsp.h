#pragma once

// One app's sound processing, run on the audio thread: channel layout,
// ten-band equaliser, headphone correction, night mode, loudness matching,
// volume glide and balance, a soft limiter and level meters.

#include "tools/audio_switcher/engine/app_audio_settings.h"
#include "tools/audio_switcher/engine/device_options.h"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    bool operator==(const Biquad&) const = default;
};

struct BiquadState {
    float z1 = 0, z2 = 0;
};

// Sections of the Audio EQ Cookbook (quality-factor form), normalised to a0 = 1.
Biquad peakingSection(double frequency, double gainDB, double q, double sampleRate);
Biquad lowShelfSection(double frequency, double gainDB, double q, double sampleRate);
Biquad highShelfSection(double frequency, double gainDB, double q, double sampleRate);

struct AppDSPParameters {
    float gain = 1.0f;
    float balance = 0.0f;
    ChannelMode channels = ChannelMode::stereo;
    std::optional<std::vector<float>> eqGains; // ten bands, dB
    bool nightMode = false;
    bool loudnessMatch = false;
    double rampSeconds = 0.01;
    std::optional<HeadphoneCorrection> correction;

    bool isNeutral() const;
    bool operator==(const AppDSPParameters&) const = default;
};

class AppDSP {
public:
    static constexpr int maxFrames = 16384;
    static constexpr int maxCorrectionSections = 31;

    struct Prepared {
        AppDSPParameters parameters;
        std::optional<std::array<Biquad, 10>> coefficients;
        std::optional<std::vector<Biquad>> correction;
        float preamp = 1.0f;
    };
    static Prepared prepare(const AppDSPParameters& parameters, double sampleRate);

    explicit AppDSP(double sampleRate);
    AppDSP(const AppDSP&) = delete;
    AppDSP& operator=(const AppDSP&) = delete;

    double sampleRate() const { return m_sampleRate; }
    // Never on the audio thread.
    void setParameters(const AppDSPParameters& parameters);
    // Audio thread only; never waits and never allocates.
    void process(float* left, float* right, int frames);
    void resetFilterState();

    // Peak and RMS of the last block; readable from any thread.
    float peak() const { return (*m_meters)[0].load(std::memory_order_relaxed); }
    float rms() const { return (*m_meters)[1].load(std::memory_order_relaxed); }
    // What the audio thread uses (tests).
    const Prepared& current() const { return m_current; }
    float gainNow() const { return m_gainNow; }
    float loudnessGain() const { return m_loudnessGain; }

private:
    void takePending();

    double m_sampleRate;
    std::atomic<bool> m_lock{false};
    std::optional<Prepared> m_pending;
    // The replaced `current`, freed by the next setter instead of on the audio thread.
    std::optional<Prepared> m_retired;
    Prepared m_current;
    float m_gainNow = 1.0f;
    float m_rampTarget = 1.0f;
    float m_rampStep = 0.0f;
    std::array<BiquadState, 20> m_filterState{};
    std::array<BiquadState, 2 * maxCorrectionSections> m_correctionState{};
    float m_envelope = 0.0f;
    float m_loudnessEnvelope = 0.0f;
    float m_loudnessGain = 1.0f;
    std::unique_ptr<std::array<std::atomic<float>, 2>> m_meters;
};

} // namespace vantrel
