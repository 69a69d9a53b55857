#pragma once

// Which apps get a tap session and in which mode (pure planning), and the
// engine that keeps one session per wanted app in line with the settings.

#include "tools/audio_switcher/engine/app_audio_settings.h"
#include "tools/audio_switcher/engine/app_dsp.h"
#include "tools/audio_switcher/engine/app_tap_session.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace vantrel {

class SerialQueue;

namespace AppTapPlan {
struct Inputs {
    std::optional<AppAudioSettings> settings;
    AppAudioOptions options;
    bool isDucked = false;
    bool metersVisible = false;
    bool isPlaying = false;
    std::optional<QString> defaultOutput;
    std::set<QString> connectedOutputs;
    bool keepsTap = false;
};
struct Decision {
    AppTapSession::Mode mode = AppTapSession::Mode::process;
    QString outputUID;
    AppDSPParameters parameters; // never with a correction
    bool operator==(const Decision&) const = default;
};
std::optional<Decision> decide(const Inputs& inputs);
} // namespace AppTapPlan

class AppAudioEngine {
public:
    struct Wanted {
        QString appID;
        std::vector<AudioObjectID> processObjects; // global: the processes left out
        std::vector<QString> bundleIDs;
        AppTapPlan::Decision decision;
        bool isGlobal = false;
        bool operator==(const Wanted&) const = default;
    };
    using ProblemHandler = std::function<void(const QString& appID, const AppTapSession::Failure& failure)>;

    // `queue` runs all session work; `ownPID` is this program's process, never tapped by a global entry.
    AppAudioEngine(AudioHardware& hardware, SerialQueue& queue, std::int32_t ownPID);
    ~AppAudioEngine();

    ProblemHandler onProblem; // called on the queue

    void apply(std::vector<Wanted> wanted);
    void rebuild(std::vector<Wanted> wanted);
    // On the calling thread (the store calls it synchronously on the queue).
    void stopAll();
    // Peak of the app's DSP; none without a session that has one. Any thread.
    std::optional<float> meterLevel(const QString& appID) const;

    // On the queue (tests).
    std::size_t sessionCount() const { return m_sessions.size(); }
    const AppTapSession* session(const QString& appID) const;

private:
    void applyNow(const std::vector<Wanted>& wanted);
    // Without taps, on a backend that controls each app's stream: gain, mute and device on the stream itself.
    void applyToStreams(const std::vector<Wanted>& wanted);
    void releaseStreams(const std::vector<AudioObjectID>& processes, bool moved);
    struct StreamApp {
        std::vector<AudioObjectID> processes;
        bool moved = false;
    };
    std::map<QString, StreamApp> m_streamApps;

    AudioHardware& m_hw;
    SerialQueue& m_queue;
    std::int32_t m_ownPID;
    std::map<QString, std::unique_ptr<AppTapSession>> m_sessions;
    mutable std::mutex m_metersLock;
    std::map<QString, std::shared_ptr<AppDSP>> m_meters;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

} // namespace vantrel
