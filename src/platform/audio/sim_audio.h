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
//   "defaults": {"output": uid, "input": uid, "effects": uid}.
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
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace vantrel
