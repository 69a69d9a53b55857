#pragma once

#include "platform/audio/audio_hardware.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace vantrel {

class MainLoop;

// The simulated Mac's audio hardware. The scenario's "audio" section gives
// the starting state:
//   "devices": [{"uid", "name", "manufacturer", "modelUID", "transport" (case name, e.g. "usb"),
//                "outputChannels", "inputChannels",
//                "output"/"input": {"volume", "channelVolumes": [...], "volumeControl": "virtualMain" |
//                                   "main" | "channels" | "none", "volumeSettable", "muted",
//                                   "muteControl": "main" | "channels" | "none", "muteSettable"},
//                "hidden", "alive", "canBeDefault", "canBeSystem", "sampleRate",
//                "confirmAfterMs" (a default switch to it is confirmed that late),
//                "refuseStatus" (a default switch to it is refused with that status)}],
//   "defaults": {"output": uid, "input": uid, "effects": uid},
//   "processes": [{"pid", "bundleId", "executable", "responsiblePid", "output" (playing), "input" (recording),
//                  "toneHz", "level" (the sine it plays, 0 … 1)}],
//   "recordDir": each output's mixed sound is appended to <recordDir>/<uid>.wav (16-bit PCM stereo).
// Process taps and aggregate devices exist from macOS 14.2 (setSystemVersion), process
// objects from 14.4. I/O procedures of started devices run 512 frames a cycle: on an
// I/O thread of the simulator, or by hand (renderCycle) in virtual-time tests.
// Listeners are called on a notification thread of their own (or inline,
// for tests that drive everything on one virtual-time loop).
class SimAudio final : public AudioHardware {
public:
    SimAudio(MainLoop* loop, const nlohmann::json& section);
    ~SimAudio() override;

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
    QString backendName() const override { return QStringLiteral("simulated Mac"); }

    bool supportsProcessTaps() const override;
    AudioStatus createProcessTap(const AudioTapDescription& description, AudioObjectID& tap) override;
    AudioStatus destroyProcessTap(AudioObjectID tap) override;
    AudioStatus createAggregateDevice(const AudioAggregateDescription& description, AudioObjectID& device) override;
    AudioStatus destroyAggregateDevice(AudioObjectID device) override;
    AudioStatus createIOProc(AudioObjectID device, AudioIOBlock block, AudioIOProcID& proc) override;
    AudioStatus destroyIOProc(AudioObjectID device, AudioIOProcID proc) override;
    AudioStatus startDevice(AudioObjectID device, AudioIOProcID proc) override;
    AudioStatus stopDevice(AudioObjectID device, AudioIOProcID proc) override;

    // Scripting the machine (tests and scenario runs).
    // Listener calls run at once on the calling thread instead of the notification thread.
    void setNotifyInline(bool inlineCalls);
    // Plugs a device in (a JSON device as in the scenario); returns its new object id.
    AudioObjectID plug(const nlohmann::json& device);
    bool unplug(const QString& uid);
    std::optional<AudioObjectID> objectID(const QString& uid) const;
    std::optional<QString> defaultUID(std::uint32_t selector) const;
    // Another program changes a level (fires the listeners like the system would).
    bool setLevel(const QString& uid, bool input, std::optional<float> volume, std::optional<bool> muted);
    std::vector<float> channelVolumes(const QString& uid, bool input) const;
    std::optional<float> mainVolume(const QString& uid, bool input) const;
    std::optional<bool> isMuted(const QString& uid, bool input) const;
    std::vector<bool> channelMutes(const QString& uid, bool input) const;
    // What the layer does to one property of a device: it is missing, reads fail, writes fail or it is not settable.
    enum class Fault { missing, readFails, writeFails, notSettable };
    void setFault(const QString& uid, const AudioPropertyAddress& address, Fault fault, AudioStatus status = -1);
    void clearFaults();
    // The device list read fails with this status (0: it works).
    void setDeviceListFailure(AudioStatus status);
    // The audio service restarts: every listener of the restart property hears it.
    void restartService();
    // Number of writes of one property (tests look at what was touched).
    int writeCount(std::uint32_t selector) const;
    int setDefaultCount() const;

    // The machine's macOS version ("14.1", "15.0" …).
    void setSystemVersion(const QString& version);
    // A process that uses sound (JSON as in the scenario); returns its process object.
    AudioObjectID addProcess(const nlohmann::json& process);
    bool removeProcess(std::int32_t pid);
    bool setProcessRunning(std::int32_t pid, std::optional<bool> output, std::optional<bool> input);
    std::optional<AudioObjectID> processObject(std::int32_t pid) const;
    std::optional<std::int32_t> responsiblePID(std::int32_t pid) const;
    std::optional<QString> executablePath(std::int32_t pid) const;
    // The next call of one step fails with `status` (0 clears it).
    enum class Step { tap, aggregate, ioProc, start };
    void failNext(Step step, AudioStatus status);
    // Makes the nominal sample rate of aggregate devices unreadable (or read as 0).
    void setAggregateSampleRate(std::optional<double> rate);
    struct Counts {
        int taps = 0, aggregates = 0, ioProcs = 0, started = 0;
        bool operator==(const Counts&) const = default;
    };
    Counts counts() const;
    std::vector<AudioTapDescription> taps() const;
    std::vector<AudioAggregateDescription> aggregates() const;
    // One I/O cycle: every started I/O procedure runs and each output mixes what
    // it plays (untapped processes, tap mute behaviour, procedure output).
    void renderCycle(int frames = 512);
    // The last cycle's sound of an output device, interleaved stereo.
    std::vector<float> lastMix(const QString& uid) const;
    void setRecordDir(const QString& folder);
    // Brings the machine in line with a live "audio" section (same shape as the
    // scenario's): devices and processes come and go by uid and pid, defaults
    // and levels follow, each change heard by the listeners like the system's own.
    void applyLiveState(const nlohmann::json& section);

private:
    struct Direction;
    struct Device;
    struct Listener {
        AudioObjectID object;
        AudioPropertyAddress address;
        AudioPropertyListenerProc proc;
        void* clientData;
    };
    using Call = std::function<void()>;

    const Device* findDevice(AudioObjectID object) const;
    Device* findDevice(AudioObjectID object);
    const Device* findDeviceUID(const QString& uid) const;
    std::optional<Fault> faultOf(AudioObjectID object, const AudioPropertyAddress& address) const;
    bool has(AudioObjectID object, const AudioPropertyAddress& address) const;
    std::vector<std::uint8_t> bytes(AudioObjectID object, const AudioPropertyAddress& address) const;
    bool settable(AudioObjectID object, const AudioPropertyAddress& address) const;
    AudioStatus write(AudioObjectID object, const AudioPropertyAddress& address, const std::vector<std::uint8_t>& data,
                      std::vector<Call>& calls);
    void changed(AudioObjectID object, std::uint32_t selector, std::uint32_t scope, std::uint32_t element,
                 std::vector<Call>& calls) const;
    void dispatch(std::vector<Call> calls);
    void confirmDefault(std::uint32_t selector, AudioObjectID device, std::uint64_t serial);
    AudioObjectID addDevice(const nlohmann::json& device);

    mutable std::recursive_mutex m_mutex;
    MainLoop* m_loop;
    std::vector<std::unique_ptr<Device>> m_devices;
    std::map<std::uint32_t, AudioObjectID> m_defaults; // selector → object id
    std::map<std::uint32_t, std::uint64_t> m_pendingDefault; // selector → serial of the switch waiting to land
    std::uint64_t m_serial = 0;
    AudioObjectID m_nextID = 40;
    std::vector<Listener> m_listeners;
    std::map<std::tuple<AudioObjectID, std::uint32_t, std::uint32_t, std::uint32_t>, std::pair<Fault, AudioStatus>> m_faults;
    AudioStatus m_deviceListFailure = 0;
    std::map<std::uint32_t, int> m_writes;
    int m_setDefaults = 0;
    bool m_inline = false;
    struct Notifier;
    std::unique_ptr<Notifier> m_notifier;
    struct Process;
    struct Tap;
    struct Aggregate;
    struct IOProc;
    struct IOThread;
    const Process* findProcess(AudioObjectID object) const;
    bool tapsSupported() const;
    void writeRecording(const QString& uid, const std::vector<float>& mix, double sampleRate);
    void updateIOThread();
    std::vector<std::unique_ptr<Process>> m_processes;
    std::vector<std::unique_ptr<Tap>> m_taps;
    std::vector<std::unique_ptr<Aggregate>> m_aggregates;
    std::vector<std::unique_ptr<IOProc>> m_procs;
    std::map<Step, AudioStatus> m_failNext;
    std::optional<double> m_aggregateRate = 0.0; // 0: the main device's rate
    AudioIOProcID m_nextProc = 1;
    int m_osMajor = 15, m_osMinor = 0;
    QString m_recordDir;
    std::map<QString, std::vector<float>> m_lastMix;
    std::unique_ptr<IOThread> m_ioThread;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
