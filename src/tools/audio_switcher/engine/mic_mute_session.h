#pragma once

#include "tools/audio_switcher/engine/mic_mute_outcome.h"

#include <deque>
#include <memory>

namespace vantrel {

class MainLoop;
class SerialQueue;

// Runs Mute All Microphones on the main thread: requests run one after
// another, the device work runs on `background`, and only the newest
// request reports; results of an overtaken mute are given back by the
// next restore.
class MicMuteSession {
public:
    MicMuteSession(AudioHardware& hardware, MainLoop& loop, SerialQueue& background, Sleeper sleep);
    ~MicMuteSession();

    std::function<std::optional<MicMuteRecord>()> record = [] { return std::nullopt; };
    std::function<void(std::optional<MicMuteRecord>)> setRecord = [](std::optional<MicMuteRecord>) {};
    std::function<std::vector<MicMuteRecord::Change>()> waiting = [] { return std::vector<MicMuteRecord::Change>{}; };
    std::function<void(std::vector<MicMuteRecord::Change>)> setWaiting = [](std::vector<MicMuteRecord::Change>) {};
    std::function<void(MicMuteOutcome)> report = [](MicMuteOutcome) {};
    std::function<void()> changed = [] {};
    std::vector<double> settleWaits = {0.1, 0.2, 0.3};

    void mute(const std::vector<AudioDeviceInfo>& mics, bool isLoaded, bool mutesNew);
    void restore();
    void muteNew(const std::vector<AudioDeviceInfo>& mics, const std::vector<AudioDeviceInfo>& labelsFrom);
    void remute(const std::vector<AudioDeviceInfo>& mics, const std::vector<AudioDeviceInfo>& labelsFrom);
    void restoreWaiting(const std::vector<AudioDeviceInfo>& mics);

    struct Reconnects {
        std::vector<AudioDeviceInfo> toMute, toRemute, toRestore;
    };
    static Reconnects planReconnects(const std::optional<MicMuteRecord>& record,
                                     const std::vector<MicMuteRecord::Change>& waiting, bool mutesNew,
                                     const std::optional<std::vector<AudioDeviceInfo>>& previous,
                                     const std::vector<AudioDeviceInfo>& current);

    bool isIdle() const { return !m_running && m_ops.empty(); }

private:
    using Done = std::function<void()>;
    using Operation = std::function<void(Done)>;
    void enqueue(Operation operation);
    void runNext();
    // Runs `work` on the background queue, then `then` on the main thread (while the session lives).
    template <class T>
    void inBackground(std::function<T(const MicMuteOperations&)> work, std::function<void(T)> then);
    void applyMuteResult(const std::vector<MicMuteRecord::Change>& changes,
                         const std::vector<MicMuteRecord::Unmuted>& notMuted, std::int64_t era);
    void addWaiting(const std::vector<MicMuteRecord::Change>& changes);

    CoreAudioHardware m_hw;
    MainLoop& m_loop;
    SerialQueue& m_background;
    Sleeper m_sleep;
    std::deque<Operation> m_ops;
    bool m_running = false;
    std::int64_t m_newestRequest = 0;
    std::int64_t m_era = 0;
    std::vector<MicMuteRecord::Change> m_unrecorded;
    bool m_isMutingNew = false;
    bool m_isRestoringWaiting = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
